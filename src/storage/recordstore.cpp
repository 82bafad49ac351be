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

template <typename T>
Status visitAll(Result<QList<T>> records, const std::function<void(const T &)> &onRecord) {
    if (!records) return failure(records.error());
    for (const T &r : std::as_const(records.value())) onRecord(r);
    return success();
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
Result<QList<Attachment>> RecordStore::getAttachmentsWithoutContent() {
    auto all = getAttachments();
    if (!all) return all;
    QList<Attachment> out = std::move(all).value();
    for (Attachment &a : out) a.content.reset();
    return out;
}
Status RecordStore::visitProjects(const std::function<void(const Project &)> &onRecord) {
    return visitAll(getProjects(), onRecord);
}
Status RecordStore::visitTags(const std::function<void(const Tag &)> &onRecord) {
    return visitAll(getTags(), onRecord);
}
Status RecordStore::visitTasks(const std::function<void(const Task &)> &onRecord) {
    return visitAll(getTasks(), onRecord);
}
Status RecordStore::visitSubtasks(const std::function<void(const Subtask &)> &onRecord) {
    return visitAll(getSubtasks(), onRecord);
}
Status RecordStore::visitAttachments(const std::function<void(const Attachment &)> &onRecord) {
    return visitAll(getAttachments(), onRecord);
}

std::unique_ptr<RecordStore> makeRecordStore(std::shared_ptr<Database> db, PageStorage &pages) {
    if (db) return std::make_unique<SqliteRecordStore>(std::move(db));
    return std::make_unique<PageRecordStore>(pages);
}

}  // namespace vantrel
