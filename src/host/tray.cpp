#include "tray.h"

#include "appwindows.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace vantrel {

Tray::Tray(AppWindows &windows, std::function<void()> quit, QObject *parent)
    : QObject(parent), m_windows(windows), m_quit(std::move(quit)) {}

Tray::~Tray() = default;

QMenu *Tray::createMenu() {
    if (m_menu) return m_menu.get();
    m_menu = std::make_unique<QMenu>();
    const auto addItem = [this](const QString &id, const QString &text) {
        QAction *action = m_menu->addAction(text);
        action->setObjectName(id);
        connect(action, &QAction::triggered, this, [this, id] { activate(id); });
    };
    addItem(QStringLiteral("open-main"), QStringLiteral("Apri Vantrel"));
    addItem(QStringLiteral("quick-add"), QStringLiteral("Aggiungi Task..."));
    m_menu->addSeparator();
    addItem(QStringLiteral("quit"), QStringLiteral("Esci"));
    return m_menu.get();
}

bool Tray::create(const QIcon &icon) {
    createMenu();
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setContextMenu(m_menu.get());
    // The right button opens the context menu by itself; the left one opens
    // the same menu, which is the icon's only click action.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && m_menu && !m_menu->isVisible())
                    m_menu->popup(QCursor::pos());
            });
    m_available = QSystemTrayIcon::isSystemTrayAvailable();
    m_icon->show();
    // Trays come and go with the panel that hosts them; the check is a cheap
    // property read on the X server.
    m_watch = new QTimer(this);
    m_watch->setInterval(2000);
    connect(m_watch, &QTimer::timeout, this, &Tray::checkAvailable);
    m_watch->start();
    return m_available;
}

void Tray::checkAvailable() {
    const bool now = QSystemTrayIcon::isSystemTrayAvailable();
    if (now == m_available) return;
    m_available = now;
    if (now && m_icon) {
        // Shown again, so the new tray embeds it.
        m_icon->hide();
        m_icon->show();
    }
    Q_EMIT availableChanged(now);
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
