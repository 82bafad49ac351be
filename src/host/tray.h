#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

class QPlatformMenu;
class QPlatformMenuItem;
class QPlatformSystemTrayIcon;
class QTimer;

namespace vantrel {

class AppWindows;
class TrayMenu;
class XEmbedTrayIcon;

// The tray icon and its menu. The items and their texts are fixed and are
// not translated with the interface language.
//
// Where the desktop hosts status notifier items (KDE, GNOME with the
// AppIndicator extension, Windows' notification area) the icon is the
// platform's own and so is its menu. On other X11 desktops the icon is a
// small window that the tray embeds (the freedesktop system tray protocol)
// and the menu is the program's own pop-up window, built the first time it
// opens.
class Tray : public QObject {
    Q_OBJECT
public:
    // `quit` ends the program; it is called for the "quit" item.
    Tray(AppWindows &windows, std::function<void()> quit, QObject *parent = nullptr);
    ~Tray() override;

    // Creates the icon and shows it; answers whether a tray holds it now.
    // Without one the icon waits: a tray that appears later (a panel started
    // after the program) gets it, and availableChanged says so.
    bool create(const QIcon &icon);
    [[nodiscard]] bool available() const { return m_available; }

    // The menu handler, by item id: "open-main" (shows the main window,
    // building it again after the user closed it), "quick-add", "quit"; any
    // other id does nothing.
    void activate(const QString &itemId);

    // The pop-up menu, built on first use: "open-main", "quick-add", a
    // separator, "quit".
    TrayMenu *menu();
    // Opens the pop-up menu at a point on the screen.
    void openMenu(const QPoint &globalPos);
    // The pop-up menu is shown and has the keyboard.
    [[nodiscard]] bool menuOpen() const;
    // Where the icon is on the screen; empty while no tray holds it.
    [[nodiscard]] QRect iconGeometry() const;

    // Balloon messages beside the icon, where the platform's tray has them.
    [[nodiscard]] bool supportsMessages() const;
    void showMessage(const QString &title, const QString &body);

Q_SIGNALS:
    void availableChanged(bool available);

private Q_SLOTS:
    void checkAvailable();

private:
    bool createPlatformIcon();
    void createPlatformMenu();
    [[nodiscard]] bool embeddingTrayPresent() const;
    void dock();

    AppWindows &m_windows;
    std::function<void()> m_quit;
    QIcon m_iconImage;
    std::unique_ptr<TrayMenu> m_menu;
    // The platform's own icon and menu (status notifier items).
    std::unique_ptr<QPlatformSystemTrayIcon> m_platformIcon;
    std::unique_ptr<QPlatformMenu> m_platformMenu;
    std::vector<std::unique_ptr<QPlatformMenuItem>> m_platformItems;
    // The embedded icon, while an X11 tray is there to hold it.
    std::unique_ptr<XEmbedTrayIcon> m_embedded;
    QTimer *m_watch = nullptr;
    bool m_available = false;
};

}  // namespace vantrel
