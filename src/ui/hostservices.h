#pragma once

#include "notifier.h"
#include "result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantrel {

// What the desktop host offers the interface, and nothing more. The host
// implements it in src/host; the interface also runs without one (tests,
// screenshots), where the callers take their fallbacks.
class HostServices : public QObject, public Notifier {
    Q_OBJECT
    // false for the stand-in used without the desktop host (tests,
    // screenshots); QML takes its fallback branches then.
    Q_PROPERTY(bool available READ available CONSTANT)
    // "Start at login": the desktop program starts hidden in the tray with
    // the session. Off by default; a change that cannot be made leaves it as
    // it was (and says so again through the signal).
    Q_PROPERTY(bool startAtLogin READ startAtLogin WRITE setStartAtLogin NOTIFY startAtLoginChanged)
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool available() const { return true; }

    // Without the desktop host the choice is only kept in memory.
    [[nodiscard]] virtual bool startAtLogin() const { return m_startAtLogin; }
    virtual void setStartAtLogin(bool on) {
        if (on == m_startAtLogin) return;
        m_startAtLogin = on;
        Q_EMIT startAtLoginChanged();
    }

    // How a save ended: true: written; false: the user cancelled; error: the
    // system's text.
    using SaveDone = std::function<void(Result<bool>)>;
    // Asks the user for a place with the save dialog (proposing
    // `defaultFilename`, one "JSON" filter) and writes `content` there as
    // UTF-8. Returns at once; `done` is called once the user answered (at
    // once where there is no dialog to show).
    virtual void saveBackupFile(const QString &content, const QString &defaultFilename, SaveDone done) = 0;
    // Asks the user for a backup to open with the open dialog (one "JSON"
    // filter). Returns at once; backupFileChosen follows with its path, or
    // with an empty one when cancelled or there is no dialog.
    Q_INVOKABLE virtual void chooseBackupFile() { Q_EMIT backupFileChosen(QString()); }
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
    // A message to the user (the program's "alert"), modal to its window.
    // Returns at once, without waiting for the user to close it.
    Q_INVOKABLE virtual void showMessage(const QString &title, const QString &text) = 0;

Q_SIGNALS:
    // New "korvel://" addresses handed to the running program.
    void deepLinkReceived(const QStringList &urls);
    // The answer to chooseBackupFile: the chosen file's path, empty for none.
    void backupFileChosen(const QString &path);
    void startAtLoginChanged();

private:
    bool m_startAtLogin = false;
};

// Whether the address may be handed to the system: http and https with a
// host, mailto and tel only. The error names what was refused.
Status checkOpenableUrl(const QString &url);

// How the interface opens an address (a link in a task's notes, the
// sidebar's footer): through the host's openUrl, so the one rule above
// applies. A refusal or failure is logged; without a host nothing opens.
bool openExternalUrl(HostServices *host, const QString &url);

}  // namespace vantrel
