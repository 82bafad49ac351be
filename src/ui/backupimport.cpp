/*
 * Takes a backup file through two steps, check and restore, as a small state machine whose texts
 * the interface shows. chooseFile() reads the file into memory and checks it, which leads to
 * "choosing" or "failed"; run() works only from "choosing" and ends in "done" or "failed". The
 * bytes read in the first step are the ones restored in the second, so a change to the file in
 * between has no effect.
 */
#include "backupimport.h"

#include "backuprestore.h"
#include "extratexts.h"
#include "rebind.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace vantrel {

namespace {
Q_LOGGING_CATEGORY(lcImport, "vantrel.backup.import")
}

void BackupImport::setStore(AppStore *store) {
    if (!rebind(m_store, store, this)) return;
    Q_EMIT storeChanged();
}

// Name, count, state and detail share the one signal sent here, so callers set m_fileName and
// m_recordCount before calling this.
void BackupImport::setState(const QString &state, const QString &detail) {
    m_state = state;
    m_detail = detail;
    Q_EMIT stateChanged();
}

void BackupImport::chooseFile(const QString &path) {
    m_path = path;
    m_fileName = QFileInfo(path).fileName();
    m_bytes.clear();
    m_recordCount = 0;
    if (!m_store) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setState(QStringLiteral("failed"), file.errorString());
        return;
    }
    m_bytes = file.readAll();
    // A merge accepts every file a replace accepts, and more.
    const auto contents = readBackupFor(*m_store, m_bytes, ImportMode::Merge);
    if (!contents) {
        qCWarning(lcImport).noquote() << "Backup refused:" << m_fileName << contents.error();
        setState(QStringLiteral("failed"), contents.error());
        return;
    }
    const BackupContents &c = contents.value();
    m_recordCount = static_cast<int>(c.projects.size() + c.tags.size() + c.tasks.size() + c.subtasks.size() +
                                     c.attachments.size());
    setState(QStringLiteral("choosing"), QString());
}

void BackupImport::run(bool replace) {
    if (!m_store || m_state != QLatin1String("choosing")) return;
    const ImportMode mode = replace ? ImportMode::Replace : ImportMode::Merge;
    // Checked again because chooseFile() checked for a merge only: a file that passed there can
    // still be refused for a replace. The refusal leaves "choosing", so the file has to be chosen
    // again before another run().
    const auto contents = readBackupFor(*m_store, m_bytes, mode);
    if (!contents) {
        setState(QStringLiteral("failed"), contents.error());
        return;
    }
    const auto summary = restoreBackup(*m_store, contents.value(), mode);
    if (!summary) {
        qCWarning(lcImport).noquote() << "Import failed:" << summary.error();
        setState(QStringLiteral("failed"), summary.error());
        return;
    }
    const ImportSummary &s = summary.value();
    qCInfo(lcImport) << "Backup imported:" << s.added << "added," << s.updated << "updated," << s.removed
                     << "removed," << s.skipped << "kept";
    // Counts what was written, not what was in the file: 3 added, 2 updated and 4 kept shows 5.
    setState(QStringLiteral("done"), extraText(QStringLiteral("import_records"), m_store->language()) +
                                         QString::number(s.added + s.updated));
}

void BackupImport::reset() {
    m_bytes.clear();
    m_path.clear();
    m_fileName.clear();
    m_recordCount = 0;
    setState(QStringLiteral("idle"), QString());
}

}  // namespace vantrel
