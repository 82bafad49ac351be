/*
 * Picks a fixed message key for each kind of undoable change.
 */
#include "undo.h"

namespace vantrel {

QString undoNoticeKey(UndoSnapshot::Kind kind) {
    switch (kind) {
        case UndoSnapshot::Kind::TaskCompleted:
            return QStringLiteral("undo_task_completed");
        case UndoSnapshot::Kind::TaskDeleted:
            return QStringLiteral("undo_task_deleted");
        case UndoSnapshot::Kind::SubtaskDeleted:
            return QStringLiteral("undo_subtask_deleted");
        case UndoSnapshot::Kind::ProjectDeleted:
            return QStringLiteral("undo_project_deleted");
        case UndoSnapshot::Kind::TagDeleted:
            return QStringLiteral("undo_tag_deleted");
        case UndoSnapshot::Kind::TaskMoved:
            return QStringLiteral("undo_task_moved");
    }
    // Reached only by a value outside the enum; with no default case above, a compiler can warn
    // when a new kind lacks its key.
    return {};
}

}  // namespace vantrel
