/*
 * Answers the `RecordStore` calls with statements on one shared SQLite database. Records can be
 * fetched as full lists, singly by id, in pages that follow the id, or one at a time through a
 * callback. Deletes return the ids they affected, so that callers can update what they hold, and
 * write tombstones unless `fromSync` is set.
 */
#pragma once

#include "recordstore.h"

#include <memory>

namespace vantrel {

// Records in the SQLite database. A delete that writes tombstones and removes
// rows in several statements runs them in one transaction.
class SqliteRecordStore final : public RecordStore {
public:
    // `db` must not be null: the methods dereference it without a check.
    explicit SqliteRecordStore(std::shared_ptr<Database> db);

    // The reference is valid while this store or another shared owner keeps the database alive.
    [[nodiscard]] Database &database() const { return *m_db; }

    Result<QList<Project>> getProjects() override;
    Status saveProject(const Project &p) override;
    Result<RecordChanges> deleteProject(const QString &id, bool fromSync = false) override;

    Result<QList<Tag>> getTags() override;
    Status saveTag(const Tag &t) override;
    Result<RecordChanges> deleteTag(const QString &id, bool fromSync = false) override;

    Result<QList<Task>> getTasks() override;
    Status saveTask(const Task &t) override;
    Result<RecordChanges> deleteTask(const QString &id, bool fromSync = false) override;

    // An empty `taskId` means the subtasks of all tasks; `getAttachments` follows the same rule.
    Result<QList<Subtask>> getSubtasks(const QString &taskId = {}) override;
    Status saveSubtask(const Subtask &s) override;
    Result<RecordChanges> deleteSubtask(const QString &id, bool fromSync = false) override;

    Result<QList<Attachment>> getAttachments(const QString &taskId = {}) override;
    Result<QList<Attachment>> getAttachmentsWithoutContent() override;
    Status saveAttachment(const Attachment &a) override;
    Result<RecordChanges> deleteAttachment(const QString &id, bool fromSync = false) override;

    // An unknown id gives a success with an empty optional, not a failure.
    Result<std::optional<Project>> findProject(const QString &id) override;
    Result<std::optional<Tag>> findTag(const QString &id) override;
    Result<std::optional<Task>> findTask(const QString &id) override;
    Result<std::optional<Subtask>> findSubtask(const QString &id) override;
    Result<std::optional<Attachment>> findAttachment(const QString &id) override;
    // Pass the last id of one page to get the next; an empty page means the end.
    Result<QList<Project>> getProjectsAfter(const QString &afterId, int limit) override;
    Result<QList<Tag>> getTagsAfter(const QString &afterId, int limit) override;
    Result<QList<Task>> getTasksAfter(const QString &afterId, int limit) override;
    Result<QList<Subtask>> getSubtasksAfter(const QString &afterId, int limit) override;
    Result<QList<Attachment>> getAttachmentsAfter(const QString &afterId, int limit) override;

    Status trackDeletion(const QString &tableName, const QString &recordId) override;
    Result<QList<DeletedRecord>> getDeletedRecords() override;
    Status clearDeletedRecords() override;
    Status removeDeletedRecords(const QList<DeletedRecord> &records) override;
    // Returns the body's failure if it has one.
    Status writeTogether(const std::function<Status()> &body) override;

    Status visitProjects(const std::function<void(const Project &)> &onRecord) override;
    Status visitTags(const std::function<void(const Tag &)> &onRecord) override;
    Status visitTasks(const std::function<void(const Task &)> &onRecord) override;
    Status visitSubtasks(const std::function<void(const Subtask &)> &onRecord) override;
    Status visitAttachments(const std::function<void(const Attachment &)> &onRecord) override;
    Status setCreatedAt(const QString &tableName, const QString &id, const QString &createdAt) override;

private:
    // Defined in the source file, so it can be used only there; it serves tags, subtasks and
    // attachments, which need no further rows removed.
    template <typename T>
    Result<RecordChanges> deleteOne(const QString &id, bool fromSync);

    std::shared_ptr<Database> m_db;
};

}  // namespace vantrel
