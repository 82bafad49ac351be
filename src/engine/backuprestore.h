#pragma once

#include "recordimport.h"

namespace vantrel {

class AppStore;

// Reads and checks a backup file for an import into `store`: a merge may
// refer to projects and tasks the store already holds, a replace only to the
// file's own.
Result<BackupContents> readBackupFor(const AppStore &store, const QByteArray &bytes, ImportMode mode);

// Imports checked contents into the store's storage in one transaction,
// reloads the store and applies the sync rule. A failure changes nothing.
Result<ImportSummary> restoreBackup(AppStore &store, const BackupContents &contents, ImportMode mode);

}  // namespace vantrel
