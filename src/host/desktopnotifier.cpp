/*
 * Delivers desktop notifications by two routes with the same three calls: a D-Bus message to the
 * session's notification service, or a message from the tray icon. Each route treats permission as
 * a question of reach, so requestPermission asks nobody and just puts the current
 * isPermissionGranted answer into words. Neither notify checks permission first.
 */
#include "desktopnotifier.h"

#include "hostconfig.h"
#include "tray.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcNotify, "vantrel.notify")

namespace vantrel {

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

bool DBusNotifier::isPermissionGranted() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusConnectionInterface *iface = bus.interface();
    if (!iface) return false;
    // A running daemon settles the question with one bus call. If that query fails, value() is
    // false and the activatable names are still tried.
    if (iface->isServiceRegistered(Service).value()) return true;
    // A daemon that the bus starts on first use is reachable as well.
    const QDBusReply<QStringList> activatable = iface->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(Service);
}

QString DBusNotifier::requestPermission() {
    return isPermissionGranted() ? QStringLiteral("granted") : QStringLiteral("denied");
}

void DBusNotifier::notify(const QString &title, const QString &body) {
    // The interface has the same name as the service, hence Service twice. The arguments below
    // must keep the order and types of the standard Notify call.
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(appconfig::Identifier));
    call << QString::fromLatin1(appconfig::ProductName)          // app_name
         << uint(0)                                              // replaces_id
         << QString::fromLatin1(appconfig::Identifier)           // app_icon
         << title << body << QStringList() << hints << int(-1);  // the daemon's default timeout
    // send() only queues the message: false means it never left, while an error the daemon answers
    // with goes unseen here.
    if (!QDBusConnection::sessionBus().send(call))
        qCWarning(lcNotify) << "Could not send the notification:"
                            << QDBusConnection::sessionBus().lastError().message();
}

void TrayNotifier::setTray(Tray *tray) {
    m_tray = tray;
}

bool TrayNotifier::isPermissionGranted() {
    // The QPointer turns null when the tray is destroyed, so this answers false before setTray and
    // after the tray is gone.
    return m_tray && m_tray->supportsMessages();
}

QString TrayNotifier::requestPermission() {
    return isPermissionGranted() ? QStringLiteral("granted") : QStringLiteral("denied");
}

void TrayNotifier::notify(const QString &title, const QString &body) {
    if (m_tray) m_tray->showMessage(title, body);
}

}  // namespace vantrel
