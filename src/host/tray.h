#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace vantrel {

class AppWindows;

// The tray icon and its menu: Qt's own tray icon, which is a status notifier
// item where the desktop hosts those (KDE, GNOME with the AppIndicator
// extension) and an icon embedded in an X11 tray elsewhere. The items and
// their texts are fixed and are not translated with the interface language.
class Tray : public QObject {
    Q_OBJECT
public:
    // `quit` ends the program; it is called for the "quit" item.
    Tray(AppWindows &windows, std::function<void()> quit, QObject *parent = nullptr);
    ~Tray() override;

    // Creates the icon and shows it; answers whether a tray holds it now.
    // Without one the icon is asked for again every few seconds: a tray that
    // appears later (a panel started after the program) gets it, and
    // availableChanged says so.
    bool create(const QIcon &icon);
    [[nodiscard]] bool available() const { return m_available; }

    // The menu handler, by item id: "open-main" (shows the main window,
    // building it again after the user closed it), "quick-add", "quit"; any
    // other id does nothing.
    void activate(const QString &itemId);

    // The menu, once the icon is created.
    [[nodiscard]] QMenu *menu() const { return m_menu.get(); }
    // The menu is shown.
    [[nodiscard]] bool menuOpen() const;
    // Where the icon is on the screen; empty while no tray holds it.
    [[nodiscard]] QRect iconGeometry() const;

    // Balloon messages beside the icon, where the platform's tray has them.
    [[nodiscard]] bool supportsMessages() const;
    void showMessage(const QString &title, const QString &body);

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
