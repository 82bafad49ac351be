#pragma once

#include "records.h"
#include "result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace vantrel {

class PageStorage;
class RecordStore;

// The backup document as text: members exportedAt, app, version, projects,
// tags, tasks, subtasks, attachments; two-space indentation, "[]" for an
// empty list, characters outside ASCII as they are, no final line break.
// Each record's members are in the column order of its table.
QString backupText(const QList<Project> &projects, const QList<Tag> &tags, const QList<Task> &tasks,
                   const QList<Subtask> &subtasks, const QList<Attachment> &attachments,
                   const QDateTime &exportedAtUtc);

// The same document, written piece by piece to `write` (a few dozen KiB at a
// time) while the records are read from `records` one at a time. A failed
// read ends it early with the error; what was written stays incomplete.
Status writeBackup(RecordStore &records, const QDateTime &exportedAtUtc,
                   const std::function<void(const QString &)> &write);

// "vantrel_backup_" + the UTC date of `nowUtc` + ".json".
QString backupFileName(const QDateTime &nowUtc);

// Replaces all local records with the sample set of the current language.
// With a database path: opens a second handle on that file and seeds it
// (the caller's own handle is untouched); a file that cannot be opened is
// logged and left as it was. With an empty path: removes the six record keys
// of page storage and seeds them anew.
void resetLocalData(const QString &dbPath, PageStorage &pages, const QDateTime &now);

}  // namespace vantrel
