/*
 * Carries out what the interface asks of the desktop, mostly by handing each request to the
 * notifier, the save dialog, the autostart functions or the windows. Results come back as a
 * Status, a signal or a callback. The windows may not exist yet, so the methods that use them
 * check m_windows first, and messages then go to the log instead of a dialog.
 */
#include "desktophost.h"

#include "appwindows.h"
#include "autostart.h"
#include "hostcommands.h"
#include "quickdialog.h"
#include "savedialog.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPointer>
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

void DesktopHost::saveBackupFile(const QString &content, const QString &defaultFilename, SaveDone done) {
    vantrel::saveBackupFile(*m_dialog, content, defaultFilename, std::move(done));
}

void DesktopHost::chooseBackupFile() {
    // The answer may come after this object is gone; the guarded pointer then turns it into
    // nothing.
    const QPointer<DesktopHost> self(this);
    m_dialog->askOpenPath([self](const std::optional<QString> &path) {
        // A dialog that yields no path is reported as an empty string, so listeners still get
        // their answer.
        if (self) Q_EMIT self->backupFileChosen(path.value_or(QString()));
    });
}

bool DesktopHost::startAtLogin() const {
    return autostartEnabled();
}

void DesktopHost::setStartAtLogin(bool on) {
    if (Status set = setAutostart(on); !set)
        qCWarning(lcHost).noquote() << "Start at login could not be changed:" << set.error();
    // Emitted after a failure too, so that a switch already flipped in the interface can read the
    // real state again.
    Q_EMIT startAtLoginChanged();
}

QString DesktopHost::greet(const QString &name) {
    return greetText(name);
}

Status DesktopHost::openUrl(const QString &url) {
    // The check comes before the system sees the address, and its refusal goes back to the caller
    // unchanged.
    if (Status allowed = checkOpenableUrl(url); !allowed) return allowed;
    if (!QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode))) {
        // Only the scheme is logged; the full address goes just into the returned error.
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
    showMessage(title, text, {});
}

void DesktopHost::showMessage(const QString &title, const QString &text,
                              const std::function<void()> &closed) {
    // A sink takes the place of the dialog, and `closed` runs at once because there is nothing to
    // wait for.
    if (m_messageSink) {
        m_messageSink(title, text);
        if (closed) closed();
        return;
    }
    QQuickWindow *owner = dialogOwner();
    if (!owner) {
        qCWarning(lcHost).noquote() << "A message before the windows exist:" << text;
        // Callers may wait for `closed` before going on, so it runs even though no dialog was
        // shown.
        if (closed) closed();
        return;
    }
    openMessage(m_windows->engine(), owner, title, text, false, [closed](bool) {
        if (closed) closed();
    });
}

QQuickWindow *DesktopHost::dialogOwner() const {
    if (!m_windows) return nullptr;
    QQuickView *main = m_windows->window(QStringLiteral("main"));
    if (!main || !main->isVisible()) {
        // A dialog needs a visible owner, so a hidden main window is shown and a closed one built
        // again. The pointer is fetched anew because the window may be a new one, or still null if
        // building it failed.
        m_windows->reopenMain();
        main = m_windows->window(QStringLiteral("main"));
    }
    return main;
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
