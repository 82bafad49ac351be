#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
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

    // Creates the menu and shows the icon. false when the desktop has no
    // system tray at all.
    bool create(const QIcon &icon);
    // The menu alone, in its order: "open-main", "quick-add", a separator,
    // "quit" (each action's objectName is its id).
    QMenu *createMenu();

    // The menu handler, by item id: "open-main" (shows the main window,
    // building it again after the user closed it), "quick-add", "quit"; any
    // other id does nothing.
    void activate(const QString &itemId);

    [[nodiscard]] QMenu *menu() const { return m_menu.get(); }
    [[nodiscard]] QSystemTrayIcon *icon() const { return m_icon.get(); }

private:
    AppWindows &m_windows;
    std::function<void()> m_quit;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

}  // namespace vantrel
