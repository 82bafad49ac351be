#pragma once

#include "records.h"
#include "result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vantrel {

class RecordStore;

// The five record lists of a backup file, checked.
struct BackupContents {
    QString exportedAt;
    QList<Project> projects;
    QList<Tag> tags;
    QList<Task> tasks;
    QList<Subtask> subtasks;
    QList<Attachment> attachments;
};

// Reads a backup file and checks all of it before anything is used: the JSON
// itself (a syntax error names its line and column), the app and version, the
// five lists, every record's members and their types, ids unique per list,
// and the references between records (a task's project, a subtask's or an
// attachment's task). `known` holds records the references may also name (the
// local data, for a merge). The error names the record and member at fault.
struct BackupReferences {
    QStringList projectIds;
    QStringList taskIds;
};
Result<BackupContents> readBackup(const QByteArray &bytes, const BackupReferences &known = {});

enum class ImportMode {
    Merge,    // adds the records whose ids are not present; keeps the rest as it is
    Replace,  // the local data becomes exactly the file's
};

// What an import changed.
struct ImportSummary {
    int added = 0;    // records that were not present before
    int updated = 0;  // records present before and overwritten (replace)
    int removed = 0;  // local records the file does not hold (replace), each with a tombstone
    int skipped = 0;  // records of the file already present (merge)
};

// Writes checked contents in one transaction: either all of it or nothing.
// Records keep the file's `created_at`, so the lists come back in the file's
// order. Replace writes a tombstone for every record it removes, so the next
// synchronisation removes them in the cloud too; a tombstone left for a
// record that the import brings back is dropped, so the synchronisation does
// not delete it again.
Result<ImportSummary> importBackup(RecordStore &records, const BackupContents &contents, ImportMode mode);

// Writes records back as they are given (an undo): each one saved with its
// `created_at`, its tombstone dropped, all in one transaction. Nothing is
// removed.
Status restoreRecords(RecordStore &records, const BackupContents &contents);

}  // namespace vantrel
