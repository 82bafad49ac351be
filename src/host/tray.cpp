#include "tray.h"

#include "appwindows.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace vantrel {

namespace {

// Balloon messages stay this long unless the platform decides otherwise.
constexpr int MessageMs = 10000;
// How often a missing tray is looked for again. Trays come and go with the
// panel that hosts them; the check is a cheap read on the display server.
constexpr int WatchMs = 2000;

}  // namespace

Tray::Tray(AppWindows &windows, std::function<void()> quit, QObject *parent)
    : QObject(parent), m_windows(windows), m_quit(std::move(quit)) {}

Tray::~Tray() = default;

bool Tray::create(const QIcon &icon) {
    m_menu = std::make_unique<QMenu>();
    const auto addItem = [this](const QString &text, const QString &id) {
        connect(m_menu->addAction(text), &QAction::triggered, this, [this, id] { activate(id); });
    };
    addItem(QStringLiteral("Apri Vantrel"), QStringLiteral("open-main"));
    addItem(QStringLiteral("Aggiungi Task..."), QStringLiteral("quick-add"));
    m_menu->addSeparator();
    addItem(QStringLiteral("Esci"), QStringLiteral("quit"));

    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setToolTip(QStringLiteral("Vantrel"));
    m_icon->setContextMenu(m_menu.get());
    // A left click opens the menu too, as the right one does.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && !m_menu->isVisible()) m_menu->popup(QCursor::pos());
            });
    m_icon->show();
    m_available = QSystemTrayIcon::isSystemTrayAvailable();

    m_watch = new QTimer(this);
    m_watch->setInterval(WatchMs);
    connect(m_watch, &QTimer::timeout, this, &Tray::checkAvailable);
    m_watch->start();
    return m_available;
}

void Tray::checkAvailable() {
    const bool now = QSystemTrayIcon::isSystemTrayAvailable();
    if (now == m_available) return;
    m_available = now;
    // A tray that has just appeared gets the icon shown again.
    if (now) {
        m_icon->hide();
        m_icon->show();
    }
    Q_EMIT availableChanged(now);
}

bool Tray::menuOpen() const {
    return m_menu && m_menu->isVisible();
}

QRect Tray::iconGeometry() const {
    return m_icon && m_available ? m_icon->geometry() : QRect();
}

bool Tray::supportsMessages() const {
    return QSystemTrayIcon::supportsMessages();
}

void Tray::showMessage(const QString &title, const QString &body) {
    if (m_icon) m_icon->showMessage(title, body, QSystemTrayIcon::Information, MessageMs);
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
