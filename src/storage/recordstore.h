#pragma once

#include "records.h"
#include "result.h"

#include <QList>
#include <QString>

#include <memory>

namespace vantrel {

class Database;     // SQLite connection (database.h)
class PageStorage;  // persistent key-value store (pagestorage.h)

// The one way the rest of the program reads, writes and deletes records.
// With a database it works on SQLite; without one (the database could not be
// opened) on the record keys of PageStorage. Calls are synchronous: local
// storage answers in microseconds to milliseconds on the UI thread.
class RecordStore {
public:
    // `db` may be null: then every operation works on `pages`.
    RecordStore(std::shared_ptr<Database> db, PageStorage &pages);

    [[nodiscard]] bool usesDatabase() const { return m_db != nullptr; }
    [[nodiscard]] Database *database() const { return m_db.get(); }
    void setDatabase(std::shared_ptr<Database> db) { m_db = std::move(db); }

    Result<QList<Project>> getProjects();
    Status saveProject(const Project &p);
    Status deleteProject(const QString &id, bool fromSync = false);

    Result<QList<Tag>> getTags();
    Status saveTag(const Tag &t);
    Status deleteTag(const QString &id, bool fromSync = false);

    Result<QList<Task>> getTasks();
    Status saveTask(const Task &t);
    Status deleteTask(const QString &id, bool fromSync = false);

    Result<QList<Subtask>> getSubtasks(const QString &taskId = {});
    Status saveSubtask(const Subtask &s);
    Status deleteSubtask(const QString &id, bool fromSync = false);

    Result<QList<Attachment>> getAttachments(const QString &taskId = {});
    Status saveAttachment(const Attachment &a);
    Status deleteAttachment(const QString &id, bool fromSync = false);

    Status trackDeletion(const QString &tableName, const QString &recordId);
    Result<QList<DeletedRecord>> getDeletedRecords();
    Status clearDeletedRecords();

private:
    template <typename T>
    Status deleteOne(const QString &id, bool fromSync);

    std::shared_ptr<Database> m_db;
    PageStorage &m_pages;
};

}  // namespace vantrel
