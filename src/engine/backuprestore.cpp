/*
 * Connects backup files to the live store: contents are checked against its in-memory lists, then
 * imported straight into storage, past the record actions.
 */
#include "backuprestore.h"

#include "appstore.h"
#include "recordstore.h"

namespace vantrel {

Result<BackupContents> readBackupFor(const AppStore &store, const QByteArray &bytes, ImportMode mode) {
    BackupReferences known;
    if (mode == ImportMode::Merge) {
        for (const Project &p : store.projects()) known.projectIds << p.id;
        for (const Task &t : store.tasks()) known.taskIds << t.id;
    }
    return readBackup(bytes, known);
}

Result<ImportSummary> restoreBackup(AppStore &store, const BackupContents &contents, ImportMode mode) {
    auto summary = importBackup(store.recordStore(), contents, mode);
    // A failed import leaves here, so neither the reload nor the sync runs.
    if (!summary) return summary;
    (void)store.loadAllData();
    store.applySyncRule();
    return summary;
}

}  // namespace vantrel
