#pragma once

// .ics files: every task (and subtask) as a VTODO out, VTODOs and dated
// VEVENTs in, through the one mapping of icalmapping.h.

#include "recordimport.h"
#include "records.h"
#include "result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>

namespace vantrel {

class RecordStore;

// A file read and checked, ready to be written.
struct IcsContents {
    QList<Task> tasks;
    QList<Subtask> subtasks;
    QList<Tag> newTags;  // categories no tag here has yet
};

// What the file may refer to besides itself: tags and projects here, and
// for a merge the tasks here (a subtask may belong to one).
struct IcsReferences {
    QList<Tag> tags;
    QSet<QString> projectIds;
    QSet<QString> taskIds;
};

// Reads and checks the whole file before anything is used. An error names
// the component (its UID, else its SUMMARY) and the property at fault.
Result<IcsContents> readIcs(const QByteArray &bytes, const IcsReferences &known);

// Every task and subtask as a VTODO, a subtask with RELATED-TO its task.
QByteArray writeIcs(const QList<Task> &tasks, const QList<Subtask> &subtasks, const QList<Tag> &tags,
                    const QDateTime &now);

// Writes checked contents in one transaction. Merge adds the tasks and
// subtasks whose ids are not here; replace makes the tasks and subtasks here
// exactly the file's (removals leave tombstones, as a user's deletion does).
// Projects and tags stay; missing tags are added.
Result<ImportSummary> importIcs(RecordStore &records, const IcsContents &contents, ImportMode mode);

}  // namespace vantrel
