#pragma once

#include "hostservices.h"

#include <QStringList>

namespace vantrel {

// The Host singleton when the interface runs without the desktop host (tests,
// the screenshot tool). Every operation takes the fallback branch: nothing
// reaches the desktop, and what was asked is recorded so tests can check it.
class FallbackHost final : public HostServices {
    Q_OBJECT
    Q_PROPERTY(QStringList hiddenWindows READ hiddenWindows NOTIFY recorded)
    Q_PROPERTY(QStringList openedUrls READ openedUrls NOTIFY recorded)
    Q_PROPERTY(int notificationCount READ notificationCount NOTIFY recorded)

public:
    struct Notification {
        QString title;
        QString body;
    };

    using HostServices::HostServices;

    [[nodiscard]] bool available() const override { return false; }

    void saveBackupFile(const QString &content, const QString &defaultFilename, SaveDone done) override;
    QString greet(const QString &name) override;
    Status openUrl(const QString &url) override;
    [[nodiscard]] QStringList currentDeepLinks() const override { return {}; }
    void hideWindow(const QString &label) override;
    void showMessage(const QString &title, const QString &text) override;

    // Notifications: without a host there is no notification service, so
    // permission is never granted and nothing is shown (only recorded).
    [[nodiscard]] bool isPermissionGranted() override { return false; }
    QString requestPermission() override { return QStringLiteral("denied"); }
    void notify(const QString &title, const QString &body) override;

    // No open dialog to show: the file "picked" is the one set here, none
    // by default (as if the user cancelled).
    void chooseBackupFile() override { Q_EMIT backupFileChosen(m_backupFile); }
    void setBackupFile(const QString &path) { m_backupFile = path; }

    [[nodiscard]] QStringList hiddenWindows() const { return m_hiddenWindows; }
    [[nodiscard]] QStringList openedUrls() const { return m_openedUrls; }
    [[nodiscard]] int notificationCount() const { return int(m_notifications.size()); }
    [[nodiscard]] const QList<Notification> &notifications() const { return m_notifications; }
    [[nodiscard]] const QStringList &messages() const { return m_messages; }
    Q_INVOKABLE void clearRecords();

Q_SIGNALS:
    void recorded();

private:
    QString m_backupFile;
    QStringList m_hiddenWindows;
    QStringList m_openedUrls;
    QStringList m_messages;
    QList<Notification> m_notifications;
};

}  // namespace vantrel
