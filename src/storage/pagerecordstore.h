#pragma once

#include "recordstore.h"

namespace vantrel {

// Records on the six record keys of PageStorage, for when the database cannot
// be opened. Every change reads, edits and writes its keys under the store's
// lock in one atomic replace of the file, so two processes never lose each
// other's records and a delete never lands half.
class PageRecordStore final : public RecordStore {
public:
    explicit PageRecordStore(PageStorage &pages);

    Result<QList<Project>> getProjects() override;
    Status saveProject(const Project &p) override;
    Result<RecordChanges> deleteProject(const QString &id, bool fromSync = false) override;

    Result<QList<Tag>> getTags() override;
    Status saveTag(const Tag &t) override;
    Result<RecordChanges> deleteTag(const QString &id, bool fromSync = false) override;

    Result<QList<Task>> getTasks() override;
    Status saveTask(const Task &t) override;
    Result<RecordChanges> deleteTask(const QString &id, bool fromSync = false) override;

    Result<QList<Subtask>> getSubtasks(const QString &taskId = {}) override;
    Status saveSubtask(const Subtask &s) override;
    Result<RecordChanges> deleteSubtask(const QString &id, bool fromSync = false) override;

    Result<QList<Attachment>> getAttachments(const QString &taskId = {}) override;
    Status saveAttachment(const Attachment &a) override;
    Result<RecordChanges> deleteAttachment(const QString &id, bool fromSync = false) override;

    Status trackDeletion(const QString &tableName, const QString &recordId) override;
    Result<QList<DeletedRecord>> getDeletedRecords() override;
    Status clearDeletedRecords() override;
    Status removeDeletedRecords(const QList<DeletedRecord> &records) override;
    Status writeTogether(const std::function<Status()> &body) override;

    Status setCreatedAt(const QString &tableName, const QString &id, const QString &createdAt) override;

private:
    template <typename T>
    Result<RecordChanges> deleteOne(const QString &id, bool fromSync);

    PageStorage &m_pages;
};

}  // namespace vantrel
