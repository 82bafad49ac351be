#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class QTimer;
class QSystemTrayIcon;

namespace vantrel {

class AppWindows;

// The tray icon and its menu. The items and their texts are fixed and are
// not translated with the interface language.
class Tray : public QObject {
    Q_OBJECT
public:
    // `quit` ends the program; it is called for the "quit" item.
    Tray(AppWindows &windows, std::function<void()> quit, QObject *parent = nullptr);
    ~Tray() override;

    // Creates the menu and the icon and shows it; answers whether a tray
    // holds it now. Without one the icon waits: a tray that appears later
    // (a panel started after the program) gets it, and availableChanged says so.
    bool create(const QIcon &icon);
    [[nodiscard]] bool available() const { return m_available; }
    // The menu alone, in its order: "open-main", "quick-add", a separator,
    // "quit" (each action's objectName is its id).
    QMenu *createMenu();

    // The menu handler, by item id: "open-main" (shows the main window,
    // building it again after the user closed it), "quick-add", "quit"; any
    // other id does nothing.
    void activate(const QString &itemId);

    [[nodiscard]] QMenu *menu() const { return m_menu.get(); }
    [[nodiscard]] QSystemTrayIcon *icon() const { return m_icon.get(); }

Q_SIGNALS:
    void availableChanged(bool available);

private:
    void checkAvailable();

    AppWindows &m_windows;
    std::function<void()> m_quit;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QTimer *m_watch = nullptr;
    bool m_available = false;
};

}  // namespace vantrel
