#pragma once

#include "appstore.h"
#include "hostservices.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

namespace vantrel {

// How a backup export ended.
struct BackupExportOutcome {
    enum class Kind {
        Saved,       // written where the user chose in the save dialog
        Cancelled,   // the user closed the dialog: nothing written
        Downloaded,  // written to the Downloads folder (no host, or the host failed)
        Failed,      // not even the Downloads folder could take it
    };
    Kind kind = Kind::Failed;
    QString path;   // the file written (Downloaded)
    QString error;  // why the host call or the download failed
};

// Writes every record the store holds into one JSON backup. With a host
// (`host` available) the user picks the place in the save dialog; without
// one, or when the host call fails, the file goes to `downloadsFolder` under
// the same name ("name (1).json" and so on when that name is taken) and the
// user is told where it went. Never fails towards its caller. The records
// are read at once; `done` follows once the user answered the dialog (at
// once without one).
void exportBackup(const AppStore &store, HostServices *host, const QString &downloadsFolder,
                  std::function<void(const BackupExportOutcome &)> done);

// The user's Downloads folder (created when missing), else their home folder.
QString downloadsFolder();

// The Sidebar's export button: `BackupExport { store: Store; host: Host }`
// and `run()` on a click.
class BackupExport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(vantrel::HostServices *host READ host WRITE setHost NOTIFY hostChanged)
public:
    using QObject::QObject;

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    [[nodiscard]] HostServices *host() const { return m_host; }
    void setHost(HostServices *host);

    Q_INVOKABLE void run();

Q_SIGNALS:
    void storeChanged();
    void hostChanged();
    // The export ended; `downloadedTo` is the file in Downloads, if that branch ran.
    void finished(const QString &downloadedTo);

private:
    QPointer<AppStore> m_store;
    QPointer<HostServices> m_host;
};

}  // namespace vantrel
