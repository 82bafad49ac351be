#include "recordstore.h"

#include "pagerecordstore.h"
#include "sqliterecordstore.h"

namespace vantrel {

namespace {

template <typename T>
Result<std::optional<T>> findIn(const Result<QList<T>> &all, const QString &id) {
    if (!all) return failure(all.error());
    for (const T &r : all.value()) {
        if (r.id == id) return std::optional<T>(r);
    }
    return std::optional<T>();
}

}  // namespace

Result<std::optional<Project>> RecordStore::findProject(const QString &id) {
    return findIn(getProjects(), id);
}
Result<std::optional<Tag>> RecordStore::findTag(const QString &id) {
    return findIn(getTags(), id);
}
Result<std::optional<Task>> RecordStore::findTask(const QString &id) {
    return findIn(getTasks(), id);
}
Result<std::optional<Subtask>> RecordStore::findSubtask(const QString &id) {
    return findIn(getSubtasks(), id);
}
Result<std::optional<Attachment>> RecordStore::findAttachment(const QString &id) {
    return findIn(getAttachments(), id);
}

std::unique_ptr<RecordStore> makeRecordStore(std::shared_ptr<Database> db, PageStorage &pages) {
    if (db) return std::make_unique<SqliteRecordStore>(std::move(db));
    return std::make_unique<PageRecordStore>(pages);
}

}  // namespace vantrel
