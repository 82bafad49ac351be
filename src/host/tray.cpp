#include "tray.h"

#include "appwindows.h"
#include "traymenu.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformmenu.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformsystemtrayicon.h>
#include <qpa/qplatformtheme.h>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>

namespace vantrel {

namespace {

// Balloon messages stay this long unless the platform decides otherwise.
constexpr int MessageMs = 10000;
// The size trays of the freedesktop protocol start an icon at; the tray
// resizes it to its own.
constexpr int EmbeddedIconSize = 22;

// The menu, in its order; an empty id is a separator.
QList<TrayMenu::Item> menuItems() {
    return {
        {QStringLiteral("open-main"), QStringLiteral("Apri Vantrel")},
        {QStringLiteral("quick-add"), QStringLiteral("Aggiungi Task...")},
        {QString(), QString()},
        {QStringLiteral("quit"), QStringLiteral("Esci")},
    };
}

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Qt's X11 platform plugin does the protocol's work for a window of this
// name: it creates it with the tray's visual, sets its _XEMBED_INFO, sends
// SYSTEM_TRAY_REQUEST_DOCK to the owner of _NET_SYSTEM_TRAY_S<screen>, maps
// it when the tray reports the embedding, and composes what it paints over
// the tray's background when that visual has no alpha channel.
const char *const EmbeddedWindowName = "QSystemTrayIconSysWindow";

}  // namespace

// The icon as a window embedded in an X11 tray. It paints the application
// icon over the tray's own background and opens the menu on a left or a
// right click (on release).
class XEmbedTrayIcon final : public QRasterWindow {
public:
    XEmbedTrayIcon(QIcon icon, std::function<void(const QPoint &)> clicked)
        : m_icon(std::move(icon)), m_clicked(std::move(clicked)) {
        setObjectName(QLatin1String(EmbeddedWindowName));
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        QSurfaceFormat format = requestedFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
        // Trays size their icons from the window's size hints.
        setMinimumSize(QSize(EmbeddedIconSize, EmbeddedIconSize));
        resize(EmbeddedIconSize, EmbeddedIconSize);
    }

    // Once embedded, the window's position is the platform's to translate
    // through the tray's windows.
    [[nodiscard]] QRect globalGeometry() const { return {mapToGlobal(QPoint()), size()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        const QRect r(QPoint(), size());
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(r, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_icon.paint(&p, r);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            m_clicked(event->globalPosition().toPoint());
    }

private:
    QIcon m_icon;
    std::function<void(const QPoint &)> m_clicked;
};

Tray::Tray(AppWindows &windows, std::function<void()> quit, QObject *parent)
    : QObject(parent), m_windows(windows), m_quit(std::move(quit)) {}

Tray::~Tray() {
    if (m_platformIcon) m_platformIcon->cleanup();
    m_platformIcon.reset();
    m_platformMenu.reset();
}

TrayMenu *Tray::menu() {
    if (!m_menu) {
        m_menu = std::make_unique<TrayMenu>(menuItems());
        connect(m_menu.get(), &TrayMenu::triggered, this, &Tray::activate);
    }
    return m_menu.get();
}

void Tray::openMenu(const QPoint &globalPos) {
    TrayMenu *m = menu();
    if (!m->isVisible()) m->popup(globalPos);
}

bool Tray::menuOpen() const {
    return m_menu && m_menu->isOpen();
}

QRect Tray::iconGeometry() const {
    if (m_platformIcon) return m_platformIcon->geometry();
    return m_embedded ? m_embedded->globalGeometry() : QRect();
}

bool Tray::create(const QIcon &icon) {
    m_iconImage = icon;
    if (!createPlatformIcon() && onX11()) {
        // The platform plugin reports a tray that goes away or replaces
        // another at once; the watch below catches the rest.
        connect(QGuiApplication::platformNativeInterface(), SIGNAL(systemTrayWindowChanged(QScreen *)), this,
                SLOT(checkAvailable()));
        if (embeddingTrayPresent()) dock();
    }
    m_available = m_platformIcon || m_embedded;
    // Trays come and go with the panel that hosts them; the check is a cheap
    // property read on the X server.
    m_watch = new QTimer(this);
    m_watch->setInterval(2000);
    connect(m_watch, &QTimer::timeout, this, &Tray::checkAvailable);
    m_watch->start();
    return m_available;
}

bool Tray::createPlatformIcon() {
    QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    std::unique_ptr<QPlatformSystemTrayIcon> icon(theme ? theme->createPlatformSystemTrayIcon() : nullptr);
    if (!icon || !icon->isSystemTrayAvailable()) return false;
    m_platformIcon = std::move(icon);
    m_platformIcon->init();
    // A left click opens the menu, as the right one does.
    connect(m_platformIcon.get(), &QPlatformSystemTrayIcon::activated, this,
            [this](QPlatformSystemTrayIcon::ActivationReason reason) {
                if (reason == QPlatformSystemTrayIcon::Trigger) openMenu(QCursor::pos());
            });
    // Platforms without menus of their own ask for ours.
    connect(m_platformIcon.get(), &QPlatformSystemTrayIcon::contextMenuRequested, this,
            [this](QPoint globalPos) { openMenu(globalPos); });
    createPlatformMenu();
    if (m_platformMenu) m_platformIcon->updateMenu(m_platformMenu.get());
    m_platformIcon->updateIcon(m_iconImage);
    return true;
}

void Tray::createPlatformMenu() {
    m_platformMenu.reset(m_platformIcon->createMenu());
    if (!m_platformMenu) return;
    for (const TrayMenu::Item &entry : menuItems()) {
        std::unique_ptr<QPlatformMenuItem> item(m_platformMenu->createMenuItem());
        if (!item) return;
        item->setTag(quintptr(m_platformItems.size()) + 1);
        item->setText(entry.text);
        item->setIsSeparator(entry.id.isEmpty());
        item->setEnabled(true);
        item->setVisible(true);
        if (!entry.id.isEmpty())
            connect(item.get(), &QPlatformMenuItem::activated, this, [this, id = entry.id] { activate(id); });
        m_platformMenu->insertMenuItem(item.get(), nullptr);
        m_platformItems.push_back(std::move(item));
    }
}

bool Tray::embeddingTrayPresent() const {
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QScreen *screen = QGuiApplication::primaryScreen();
    return onX11() && native && screen && native->nativeResourceForScreen("traywindow", screen);
}

void Tray::dock() {
    // A new window each time: the one a tray that went away held is gone
    // with it.
    m_embedded = std::make_unique<XEmbedTrayIcon>(m_iconImage, [this](const QPoint &at) { openMenu(at); });
    m_embedded->show();  // creating the window asks the tray to embed it
}

void Tray::checkAvailable() {
    bool now = false;
    if (m_platformIcon) {
        now = m_platformIcon->isSystemTrayAvailable();
    } else {
        now = embeddingTrayPresent();
        if (now && (!m_available || !m_embedded))
            dock();
        else if (!now)
            m_embedded.reset();
    }
    if (now == m_available) return;
    m_available = now;
    Q_EMIT availableChanged(now);
}

bool Tray::supportsMessages() const {
    return m_platformIcon && m_platformIcon->supportsMessages();
}

void Tray::showMessage(const QString &title, const QString &body) {
    if (m_platformIcon)
        m_platformIcon->showMessage(title, body, QIcon(), QPlatformSystemTrayIcon::Information, MessageMs);
}

void Tray::activate(const QString &itemId) {
    if (itemId == QLatin1String("quit"))
        m_quit();
    else if (itemId == QLatin1String("open-main"))
        m_windows.reopenMain();  // builds the window again when the user had closed it
    else if (itemId == QLatin1String("quick-add"))
        m_windows.showQuickAdd();
}

}  // namespace vantrel
