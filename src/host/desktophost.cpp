#include "desktophost.h"

#include "appwindows.h"
#include "hostcommands.h"
#include "modalwindow.h"
#include "savedialog.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickView>
#include <QUrl>

Q_LOGGING_CATEGORY(lcHost, "vantrel.host")

namespace vantrel {

DesktopHost::DesktopHost(std::unique_ptr<Notifier> notifier, std::unique_ptr<SaveDialog> dialog,
                         QStringList deepLinks, QObject *parent)
    : HostServices(parent),
      m_notifier(std::move(notifier)),
      m_dialog(std::move(dialog)),
      m_deepLinks(std::move(deepLinks)) {}

DesktopHost::~DesktopHost() = default;

Result<bool> DesktopHost::saveBackupFile(const QString &content, const QString &defaultFilename) {
    return vantrel::saveBackupFile(*m_dialog, content, defaultFilename);
}

QString DesktopHost::chooseBackupFile() {
    return m_dialog->askOpenPath().value_or(QString());
}

QString DesktopHost::greet(const QString &name) {
    return greetText(name);
}

Status DesktopHost::openUrl(const QString &url) {
    if (Status allowed = checkOpenableUrl(url); !allowed) return allowed;
    if (!QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode))) {
        qCWarning(lcHost) << "The system could not open" << QUrl(url).scheme() << "address";
        return failure(QStringLiteral("The system could not open %1").arg(url));
    }
    return success();
}

QStringList DesktopHost::currentDeepLinks() const {
    return m_deepLinks;
}

void DesktopHost::hideWindow(const QString &label) {
    if (m_windows) m_windows->hide(label);
}

void DesktopHost::showMessage(const QString &title, const QString &text) {
    if (m_messageSink) {
        m_messageSink(title, text);
        return;
    }
    if (!m_windows) {
        qCWarning(lcHost).noquote() << "A message before the windows exist:" << text;
        return;
    }
    // Over the window the user is in (the quick-add window may be the one),
    // else over the main window.
    QWindow *owner = QGuiApplication::focusWindow();
    if (!owner) owner = m_windows->window(QStringLiteral("main"));
    execAlert(m_windows->engine(), owner, title, text);
}

bool DesktopHost::isPermissionGranted() {
    return m_notifier->isPermissionGranted();
}

QString DesktopHost::requestPermission() {
    return m_notifier->requestPermission();
}

void DesktopHost::notify(const QString &title, const QString &body) {
    m_notifier->notify(title, body);
}

void DesktopHost::receiveDeepLinks(const QStringList &urls) {
    if (!urls.isEmpty()) Q_EMIT deepLinkReceived(urls);
}

}  // namespace vantrel
