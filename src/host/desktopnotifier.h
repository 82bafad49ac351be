#pragma once

#include "notifier.h"

#include <QPointer>
#include <QString>

namespace vantrel {

class Tray;

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). Notifications count as
// permitted while a notification service is reachable: the desktop, not the
// program, decides what the user sees.
class DBusNotifier final : public Notifier {
public:
    [[nodiscard]] bool isPermissionGranted() override;
    QString requestPermission() override;
    // Sent without waiting for the answer, so a slow daemon never holds the UI.
    void notify(const QString &title, const QString &body) override;
};

// Windows: the tray icon's balloon messages are the notifications.
class TrayNotifier final : public Notifier {
public:
    void setTray(Tray *tray);
    [[nodiscard]] bool isPermissionGranted() override;
    QString requestPermission() override;
    void notify(const QString &title, const QString &body) override;

private:
    QPointer<Tray> m_tray;
};

}  // namespace vantrel
