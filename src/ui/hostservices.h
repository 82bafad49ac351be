#pragma once

#include "notifier.h"
#include "result.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

// What the desktop host offers the interface, and nothing more. The host
// implements it in src/host; the interface also runs without one (tests,
// screenshots), where the callers take their fallbacks.
class HostServices : public QObject, public Notifier {
    Q_OBJECT
    // false for the stand-in used without the desktop host (tests,
    // screenshots); QML takes its fallback branches then.
    Q_PROPERTY(bool available READ available CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool available() const { return true; }

    // Asks the user for a place with the system's save dialog (proposing
    // `defaultFilename`, one "JSON" filter) and writes `content` there as UTF-8.
    // true: written; false: the user cancelled; error: the system's text.
    virtual Result<bool> saveBackupFile(const QString &content, const QString &defaultFilename) = 0;
    // Asks the user for a backup to open with the system's open dialog (one
    // "JSON" filter): its path, or empty when cancelled or there is no dialog.
    Q_INVOKABLE virtual QString chooseBackupFile() { return {}; }
    // The host's greeting command.
    Q_INVOKABLE virtual QString greet(const QString &name) = 0;
    // Opens an address that checkOpenableUrl allows with the system's
    // handler; any other is refused with that error. The interface opens
    // addresses through openExternalUrl below.
    virtual Status openUrl(const QString &url) = 0;
    // The "korvel://" addresses found on the command line, or none.
    Q_INVOKABLE virtual QStringList currentDeepLinks() const = 0;
    // Hides the window with this label ("main" or "quick-add"); it keeps its content.
    Q_INVOKABLE virtual void hideWindow(const QString &label) = 0;
    // A modal message to the user (the program's "alert").
    Q_INVOKABLE virtual void showMessage(const QString &title, const QString &text) = 0;

Q_SIGNALS:
    // New "korvel://" addresses handed to the running program.
    void deepLinkReceived(const QStringList &urls);
};

// Whether the address may be handed to the system: http and https with a
// host, mailto and tel only. The error names what was refused.
Status checkOpenableUrl(const QString &url);

// How the interface opens an address (a link in a task's notes, the
// sidebar's footer): through the host's openUrl, so the one rule above
// applies. A refusal or failure is logged; without a host nothing opens.
bool openExternalUrl(HostServices *host, const QString &url);

}  // namespace vantrel
