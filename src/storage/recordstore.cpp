/*
 * Supplies the record store's fallback reads and picks its implementation. Lookups, pages and
 * visits each call a virtual get function for the whole list and pass it to one of three shared
 * templates, so a store overrides them only where it can do better. A failed read returns its
 * error text unchanged, before anything is searched, paged or visited.
 */
#include "recordstore.h"

#include "pagerecordstore.h"
#include "sqliterecordstore.h"

#include <algorithm>

namespace vantrel {

// Clearing a task's project counts as a change, so a set holding nothing but unprojectedTasks is
// not empty. A field added to the struct has to be tested here too.
bool RecordChanges::isEmpty() const {
    return projects.isEmpty() && tags.isEmpty() && tasks.isEmpty() && subtasks.isEmpty() &&
           attachments.isEmpty() && removedProjects.isEmpty() && removedTags.isEmpty() &&
           removedTasks.isEmpty() && removedSubtasks.isEmpty() && removedAttachments.isEmpty() &&
           unprojectedTasks.isEmpty();
}

// The written records of `other` are not taken over, and a record listed here as written stays
// listed even when its id is now removed too.
void RecordChanges::addRemovals(const RecordChanges &other) {
    removedProjects.unite(other.removedProjects);
    removedTags.unite(other.removedTags);
    removedTasks.unite(other.removedTasks);
    removedSubtasks.unite(other.removedSubtasks);
    removedAttachments.unite(other.removedAttachments);
    unprojectedTasks.unite(other.unprojectedTasks);
}

namespace {

// Keeps three outcomes apart: a failed read is an error, an unknown id is a success holding an
// empty optional, and a match is a copy of the first record with that id.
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

template <typename T>
Result<QList<T>> pageOf(Result<QList<T>> all, const QString &afterId, int limit) {
    if (!all) return failure(all.error());
    QList<T> records = std::move(all).value();
    // The binary search below needs the list sorted by the same id comparison. With ids a, b, c,
    // d, `afterId` b and limit 1, it lands on c and the page is [c]; asking again after c gives
    // [d]. `afterId` need not exist, and a limit of 0 or less gives an empty page.
    std::sort(records.begin(), records.end(), [](const T &a, const T &b) { return a.id < b.id; });
    auto from = std::upper_bound(records.cbegin(), records.cend(), afterId,
                                 [](const QString &id, const T &r) { return id < r.id; });
    QList<T> page;
    for (; from != records.cend() && page.size() < limit; ++from) page.append(*from);
    return page;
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
    // The contents have been read by now; this keeps them from reaching the caller.
    for (Attachment &a : out) a.content.reset();
    return out;
}
Result<QList<Project>> RecordStore::getProjectsAfter(const QString &afterId, int limit) {
    return pageOf(getProjects(), afterId, limit);
}
Result<QList<Tag>> RecordStore::getTagsAfter(const QString &afterId, int limit) {
    return pageOf(getTags(), afterId, limit);
}
Result<QList<Task>> RecordStore::getTasksAfter(const QString &afterId, int limit) {
    return pageOf(getTasks(), afterId, limit);
}
Result<QList<Subtask>> RecordStore::getSubtasksAfter(const QString &afterId, int limit) {
    return pageOf(getSubtasks(), afterId, limit);
}
Result<QList<Attachment>> RecordStore::getAttachmentsAfter(const QString &afterId, int limit) {
    return pageOf(getAttachments(), afterId, limit);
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
