#pragma once

#include "records.h"
#include "result.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace vantrel {

class Database;     // SQLite connection (database.h)
class PageStorage;  // persistent key-value store (pagestorage.h)

// What changed in the stored records, for whoever keeps them in memory: the
// records written (as stored), the ids removed, and the tasks whose project
// a removal cleared. A delete answers everything it took along, so the rule
// of what a deletion takes lives in the record store alone.
struct RecordChanges {
    QList<Project> projects;
    QList<Tag> tags;
    QList<Task> tasks;
    QList<Subtask> subtasks;
    QList<Attachment> attachments;
    QSet<QString> removedProjects;
    QSet<QString> removedTags;
    QSet<QString> removedTasks;
    QSet<QString> removedSubtasks;
    QSet<QString> removedAttachments;
    // Tasks that lost their project because it was removed; they keep their
    // places in the lists.
    QSet<QString> unprojectedTasks;

    [[nodiscard]] bool isEmpty() const;
    // Adds the removals of `other` (what a later delete took) to these.
    void addRemovals(const RecordChanges &other);
};

// The ids of one kind a change set removes.
template <typename T>
QSet<QString> &removedIds(RecordChanges &c) {
    if constexpr (std::is_same_v<T, Project>) return c.removedProjects;
    if constexpr (std::is_same_v<T, Tag>) return c.removedTags;
    if constexpr (std::is_same_v<T, Task>) return c.removedTasks;
    if constexpr (std::is_same_v<T, Subtask>) return c.removedSubtasks;
    if constexpr (std::is_same_v<T, Attachment>) return c.removedAttachments;
}

// The one way the rest of the program reads, writes and deletes records.
// Two implementations: SqliteRecordStore on the database, and PageRecordStore
// on the record keys of PageStorage for when the database cannot be opened.
// Calls are synchronous: local storage answers in microseconds to
// milliseconds on the UI thread.
//
// A delete writes a tombstone for the record and for every dependant it
// takes along (unless `fromSync`: the other side deleted it already), and
// tombstones and removed rows land together or not at all. It answers the
// change set of everything it removed or changed.
class RecordStore {
public:
    virtual ~RecordStore() = default;

    virtual Result<QList<Project>> getProjects() = 0;
    virtual Status saveProject(const Project &p) = 0;
    // Takes the sub-projects along; the project's tasks lose their project.
    virtual Result<RecordChanges> deleteProject(const QString &id, bool fromSync = false) = 0;

    virtual Result<QList<Tag>> getTags() = 0;
    virtual Status saveTag(const Tag &t) = 0;
    virtual Result<RecordChanges> deleteTag(const QString &id, bool fromSync = false) = 0;

    virtual Result<QList<Task>> getTasks() = 0;
    virtual Status saveTask(const Task &t) = 0;
    // Takes the task's subtasks and attachments along.
    virtual Result<RecordChanges> deleteTask(const QString &id, bool fromSync = false) = 0;

    // Every subtask, or those of `taskId`.
    virtual Result<QList<Subtask>> getSubtasks(const QString &taskId = {}) = 0;
    virtual Status saveSubtask(const Subtask &s) = 0;
    virtual Result<RecordChanges> deleteSubtask(const QString &id, bool fromSync = false) = 0;

    // Every attachment, or those of `taskId`.
    virtual Result<QList<Attachment>> getAttachments(const QString &taskId = {}) = 0;
    virtual Status saveAttachment(const Attachment &a) = 0;
    virtual Result<RecordChanges> deleteAttachment(const QString &id, bool fromSync = false) = 0;
    // Every attachment without its content (the data URL): names, types and
    // sizes, which is all the interface keeps in memory. The content is read
    // with getAttachments or findAttachment when it is needed.
    virtual Result<QList<Attachment>> getAttachmentsWithoutContent();

    // One record by its id, or none. Here by reading the whole list; the
    // database looks it up by its key.
    virtual Result<std::optional<Project>> findProject(const QString &id);
    virtual Result<std::optional<Tag>> findTag(const QString &id);
    virtual Result<std::optional<Task>> findTask(const QString &id);
    virtual Result<std::optional<Subtask>> findSubtask(const QString &id);
    virtual Result<std::optional<Attachment>> findAttachment(const QString &id);

    // Up to `limit` records of a kind whose ids sort after `afterId`, in the
    // order of their ids: a long list read a page at a time, each page a short
    // read. A page shorter than `limit` is the last. Here by reading the whole
    // list; the database reads the page by its key.
    virtual Result<QList<Project>> getProjectsAfter(const QString &afterId, int limit);
    virtual Result<QList<Tag>> getTagsAfter(const QString &afterId, int limit);
    virtual Result<QList<Task>> getTasksAfter(const QString &afterId, int limit);
    virtual Result<QList<Subtask>> getSubtasksAfter(const QString &afterId, int limit);
    virtual Result<QList<Attachment>> getAttachmentsAfter(const QString &afterId, int limit);

    virtual Status trackDeletion(const QString &tableName, const QString &recordId) = 0;
    virtual Result<QList<DeletedRecord>> getDeletedRecords() = 0;
    virtual Status clearDeletedRecords() = 0;
    // Removes exactly these tombstones (by id; without one, the first entry
    // with the same table and record), leaving any written since.
    virtual Status removeDeletedRecords(const QList<DeletedRecord> &records) = 0;

    // Runs `body` so that no other writer comes between its reads and its
    // writes (one write transaction on the database); a failure undoes what
    // it wrote where the store can.
    virtual Status writeTogether(const std::function<Status()> &body) = 0;

    // Every record of a kind, in the order of its get function, handed over
    // one at a time: a store that can read row by row never holds them all.
    virtual Status visitProjects(const std::function<void(const Project &)> &onRecord);
    virtual Status visitTags(const std::function<void(const Tag &)> &onRecord);
    virtual Status visitTasks(const std::function<void(const Task &)> &onRecord);
    virtual Status visitSubtasks(const std::function<void(const Subtask &)> &onRecord);
    virtual Status visitAttachments(const std::function<void(const Attachment &)> &onRecord);

    // Sets a record's `created_at`, which every save renews: the lists are
    // ordered by it, so a record brought back (a backup import, an undo)
    // keeps its place. Page storage keeps the value the record was saved with.
    virtual Status setCreatedAt(const QString &tableName, const QString &id, const QString &createdAt) = 0;

protected:
    RecordStore() = default;
    RecordStore(const RecordStore &) = default;
    RecordStore &operator=(const RecordStore &) = default;
};

// The store for what start-up opened: the database, or page storage when
// `db` is null.
std::unique_ptr<RecordStore> makeRecordStore(std::shared_ptr<Database> db, PageStorage &pages);

}  // namespace vantrel
