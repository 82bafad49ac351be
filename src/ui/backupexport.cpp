/*
 * Turns the store's records into one backup text and gets it to disk, through the host's save
 * dialog when a host is available and otherwise straight into a folder. exportBackup() gathers the
 * text first and then picks the branch; a host call that fails comes back to the same download
 * step. How it ended is handed to the `done` callback as a BackupExportOutcome, so failures travel
 * as values and as messages to the user, not as a return value. BackupExport is the QML-facing
 * object in front of it: it holds store and host and turns the outcome into finished().
 */
#include "backupexport.h"

#include "appstore.h"
#include "backup.h"
#include "clock.h"
#include "hostservices.h"
#include "rebind.h"
#include "recordstore.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

namespace vantrel {

namespace {

Q_LOGGING_CATEGORY(lcBackup, "vantrel.backup")

// A free name in `folder`: `fileName` itself, else "stem (1).json", "stem (2).json", ...
// as browsers do, so an earlier backup is never overwritten.
QString freePath(const QString &folder, const QString &fileName) {
    const QDir dir(folder);
    QString candidate = dir.filePath(fileName);
    const QFileInfo info(fileName);
    // completeBaseName() cuts at the last dot only, so "a.b.json" gives the stem "a.b" and the
    // suffix ".json", and the second candidate is "a.b (1).json". A name without a suffix gets no
    // trailing dot.
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
    return candidate;
}

// QSaveFile writes to a temporary file and moves it to `path` in commit(). Each early return
// leaves before the commit, so a failed or short write leaves no half-written backup under the
// final name.
Status writeNewFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failure(file.errorString());
    if (file.write(bytes) != bytes.size()) return failure(file.errorString());
    if (!file.commit()) return failure(file.errorString());
    return success();
}

// What the user is told after the download branch, in the interface's language.
QString downloadedMessage(const QString &language, const QString &path) {
    const QString native = QDir::toNativeSeparators(path);
    if (language == QLatin1String("en"))
        return QStringLiteral("Backup saved to your Downloads folder:\n%1").arg(native);
    if (language == QLatin1String("es"))
        return QStringLiteral("Copia de seguridad guardada en la carpeta Descargas:\n%1").arg(native);
    if (language == QLatin1String("fr"))
        return QStringLiteral("Sauvegarde enregistrée dans le dossier Téléchargements :\n%1").arg(native);
    if (language == QLatin1String("de"))
        return QStringLiteral("Sicherung im Download-Ordner gespeichert:\n%1").arg(native);
    // Italian is the fallback for each language code not matched above, not just for "it".
    // failedMessage() follows the same rule.
    return QStringLiteral("Backup salvato nella cartella Download:\n%1").arg(native);
}

QString failedMessage(const QString &language, const QString &error) {
    if (language == QLatin1String("en"))
        return QStringLiteral("The backup could not be saved: %1").arg(error);
    if (language == QLatin1String("es"))
        return QStringLiteral("No se pudo guardar la copia de seguridad: %1").arg(error);
    if (language == QLatin1String("fr"))
        return QStringLiteral("La sauvegarde n'a pas pu être enregistrée : %1").arg(error);
    if (language == QLatin1String("de"))
        return QStringLiteral("Die Sicherung konnte nicht gespeichert werden: %1").arg(error);
    return QStringLiteral("Impossibile salvare il backup: %1").arg(error);
}

}  // namespace

QString downloadsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The platform may know no download location; the home folder then takes its place, so the
    // result is not an empty path.
    if (folder.isEmpty()) folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

namespace {

// The download branch: into `folder` under a free name, and the user is told where.
BackupExportOutcome download(const QString &text, const QString &fileName, const QString &folder,
                             const QString &language, HostServices *host, BackupExportOutcome outcome) {
    const QString path = freePath(folder, fileName);
    const Status written = writeNewFile(path, text.toUtf8());
    if (!written) {
        qCWarning(lcBackup).noquote() << "Backup download failed:" << written.error();
        // `outcome` may arrive with the error of a failed host call. A failure here replaces it,
        // so the user and the caller get the reason the folder could not take the file.
        outcome.kind = BackupExportOutcome::Kind::Failed;
        outcome.error = written.error();
        if (host) host->showMessage(QStringLiteral("Vantrel"), failedMessage(language, written.error()));
        return outcome;
    }
    qCInfo(lcBackup).noquote() << "Backup written to" << path;
    outcome.kind = BackupExportOutcome::Kind::Downloaded;
    outcome.path = path;
    if (host) host->showMessage(QStringLiteral("Vantrel"), downloadedMessage(language, path));
    return outcome;
}

}  // namespace

void exportBackup(const AppStore &store, HostServices *host, const QString &downloadsFolder,
                  std::function<void(const BackupExportOutcome &)> done) {
    // The moment is taken once, first, for both the document and its name.
    const QDateTime nowUtc = store.clock().now().toUTC();
    const QString language = store.language();
    QString text;
    {
        // The store keeps attachments without their content; the files come
        // from the record store, for this export only.
        const auto attachments = store.recordStore().getAttachments();
        if (!attachments) {
            qCWarning(lcBackup).noquote()
                << "Backup failed: the attachments could not be read:" << attachments.error();
            // A fresh outcome already has the kind Failed, so only the error is filled in.
            // Stopping here means that no backup without its attachments is ever written.
            BackupExportOutcome outcome;
            outcome.error = attachments.error();
            if (host) host->showMessage(QStringLiteral("Vantrel"), failedMessage(language, outcome.error));
            done(outcome);
            return;
        }
        text = backupText(store.projects(), store.tags(), store.tasks(), store.subtasks(),
                          attachments.value(), nowUtc);
    }
    const QString fileName = backupFileName(nowUtc);

    // A host that exists but is not available still goes along to download(), which tests only the
    // pointer before it shows its message.
    if (!host || !host->available()) {
        done(download(text, fileName, downloadsFolder, language, host, {}));
        return;
    }
    // The answer to the dialog may come after the host is gone. The guard then yields null, and
    // the download still runs, just without a message.
    const QPointer<HostServices> guard(host);
    // The callback holds its own copies of the text, the names and `done`, because the references
    // passed to this function may be dead by the time the user answers.
    host->saveBackupFile(
        text, fileName, [guard, text, fileName, downloadsFolder, language, done](const Result<bool> &saved) {
            BackupExportOutcome outcome;
            if (saved.ok()) {
                if (saved.value()) {
                    qCInfo(lcBackup, "Backup saved successfully via native dialog.");
                    outcome.kind = BackupExportOutcome::Kind::Saved;
                } else {
                    qCInfo(lcBackup, "Backup save cancelled by user.");
                    // A cancelled dialog counts as a successful call with the value false. It must
                    // not reach the download below, or a file would appear that the user just
                    // declined.
                    outcome.kind = BackupExportOutcome::Kind::Cancelled;
                }
                done(outcome);
                return;
            }
            qCWarning(lcBackup).noquote()
                << "Failed to save natively, falling back to browser download:" << saved.error();
            // Kept even when the download then succeeds: an outcome of kind Downloaded with a
            // non-empty error means that the host call failed first.
            outcome.error = saved.error();
            done(download(text, fileName, downloadsFolder, language, guard.data(), outcome));
        });
}

void BackupExport::setStore(AppStore *store) {
    if (!rebind(m_store, store, this)) return;
    Q_EMIT storeChanged();
}

void BackupExport::setHost(HostServices *host) {
    if (!rebind(m_host, host, this)) return;
    Q_EMIT hostChanged();
}

void BackupExport::run() {
    if (!m_store) return;
    // The export can outlast this object while the dialog is open, so the callback looks it up
    // through a weak pointer and drops the signal if it is gone.
    const QPointer<BackupExport> self(this);
    // Only a download passes a path on. Saved, Cancelled and Failed all reach finished() as an
    // empty string, so a listener cannot tell them apart there.
    exportBackup(*m_store, m_host, downloadsFolder(), [self](const BackupExportOutcome &outcome) {
        if (self)
            Q_EMIT self->finished(outcome.kind == BackupExportOutcome::Kind::Downloaded ? outcome.path
                                                                                        : QString());
    });
}

}  // namespace vantrel
