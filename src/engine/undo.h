#pragma once

#include "records.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace vantrel {

// A record as it was before a change, with its place in its AppStore list.
template <typename T>
struct Placed {
    qsizetype index = 0;
    T record;
};

// What an undoable action changed, as it was before: enough to put every
// record back with its id, its fields, its `created_at` and its place.
struct UndoSnapshot {
    enum class Kind { TaskCompleted, TaskDeleted, SubtaskDeleted, ProjectDeleted, TagDeleted, TaskMoved };
    Kind kind = Kind::TaskCompleted;
    QList<Placed<Project>> projects;
    QList<Placed<Tag>> tags;
    QList<Placed<Task>> tasks;
    QList<Placed<Subtask>> subtasks;
    QList<Placed<Attachment>> attachments;
};

// The message key of the notice that offers to undo the change.
[[nodiscard]] QString undoNoticeKey(UndoSnapshot::Kind kind);

}  // namespace vantrel

Q_DECLARE_METATYPE(vantrel::UndoSnapshot)
