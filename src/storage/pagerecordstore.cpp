/*
 * Keeps records as JSON arrays in page storage, each under the key that Kind gives for its type.
 * Reads decode a whole array through readAll, and saves replace or append one entry through
 * storeRecord. Deletes work inside a single editArrays call, so a record, its dependants and its
 * tombstones change in the same edit. They do by hand what foreign keys do for the SQLite tables:
 * a task takes its subtasks and attachments with it, and a removed project is taken off its tasks.
 * The RecordChanges they return name the affected ids.
 */
#include "pagerecordstore.h"

#include "pagestorage.h"
#include "recordkinds.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace vantrel {

namespace {

using recordkind::Kind;

// Gives "" for an entry that is no object, a missing field and a value that is not a string, so an
// id stored as a number does not match its text form.
QString textOf(const QJsonValue &v, const char *field) {
    return v.toObject().value(QLatin1String(field)).toString();
}

// Decodes in stored order. A single entry that is no object fails the whole read, so callers do
// not get a partial list.
template <typename T>
Result<QList<T>> readAll(PageStorage &pages, const QString &taskId = {}) {
    auto arr = pages.getArray(QLatin1String(Kind<T>::key));
    if (!arr) return failure(arr.error());
    QList<T> out;
    out.reserve(arr.value().size());
    for (const QJsonValue &v : std::as_const(arr.value())) {
        if (!v.isObject())
            return failure(QStringLiteral("\"%1\" holds an entry that is not a record")
                               .arg(QLatin1String(Kind<T>::key)));
        const QJsonObject o = v.toObject();
        // An empty taskId switches the filter off and returns the records of every task.
        if (!taskId.isEmpty() && o.value(QLatin1String("task_id")).toString() != taskId) continue;
        out.append(Kind<T>::fromJson(o));
    }
    return out;
}

template <typename T>
Result<QJsonArray *> arrayOf(ArrayEdit &edit) {
    // Callers change the array in place through this pointer and do not hand it back.
    return edit.array(QLatin1String(Kind<T>::key));
}

// Replaces the record with the same id where it stands, or appends it.
template <typename T>
Status storeRecord(PageStorage &pages, const T &record) {
    return pages.editArrays([&](ArrayEdit &edit) -> Status {
        auto list = arrayOf<T>(edit);
        if (!list) return failure(list.error());
        QJsonArray &records = *list.value();
        const QJsonObject json = toJson(record);
        for (qsizetype i = 0; i < records.size(); ++i) {
            // Replacing at the same index keeps the stored order. The search stops at the first
            // match, and an unknown id falls through to the append below.
            if (textOf(records.at(i), "id") == record.id) {
                records.replace(i, json);
                return success();
            }
        }
        records.append(json);
        return success();
    });
}

// Removes every record of the array for which `match` holds; answers the removed ones.
template <typename Match>
QJsonArray removeWhere(QJsonArray &records, Match match) {
    QJsonArray kept;
    QJsonArray removed;
    // The condition picks the target array, and both keep their order: removing b from a, b, c
    // leaves a, c and returns b.
    for (const QJsonValue &v : std::as_const(records)) (match(v) ? removed : kept).append(v);
    records = kept;
    return removed;
}

// Reads only "id" from each entry, so callers may pass a bare object with just that field. An
// empty array adds no tombstones.
Status addTombstones(ArrayEdit &edit, const char *table, const QJsonArray &removed) {
    auto list = arrayOf<DeletedRecord>(edit);
    if (!list) return failure(list.error());
    for (const QJsonValue &v : removed)
        list.value()->append(
            toJson(DeletedRecord{std::nullopt, QLatin1String(table), textOf(v, "id"), std::nullopt}));
    return success();
}

}  // namespace

PageRecordStore::PageRecordStore(PageStorage &pages) : m_pages(pages) {}

// A record without dependants: the row goes and, unless the sync asked, its tombstone comes.
template <typename T>
Result<RecordChanges> PageRecordStore::deleteOne(const QString &id, bool fromSync) {
    // The tombstone and the reported change are built from the id, not from what was found, so
    // deleting an id that is not stored still leaves a tombstone.
    Status st = m_pages.editArrays([&](ArrayEdit &edit) -> Status {
        auto list = arrayOf<T>(edit);
        if (!list) return failure(list.error());
        removeWhere(*list.value(), [&](const QJsonValue &v) { return textOf(v, "id") == id; });
        if (fromSync) return success();
        return addTombstones(edit, Kind<T>::table, QJsonArray{QJsonObject{{QStringLiteral("id"), id}}});
    });
    if (!st) return failure(st.error());
    RecordChanges changes;
    removedIds<T>(changes).insert(id);
    return changes;
}

// ---- Projects ----

Result<QList<Project>> PageRecordStore::getProjects() {
    return readAll<Project>(m_pages);
}

Status PageRecordStore::saveProject(const Project &p) {
    return storeRecord(m_pages, p);
}

Result<RecordChanges> PageRecordStore::deleteProject(const QString &id, bool fromSync) {
    RecordChanges changes;
    Status done = m_pages.editArrays([&](ArrayEdit &edit) -> Status {
        auto projects = arrayOf<Project>(edit);
        if (!projects) return failure(projects.error());
        // The project first, then its sub-projects, as their tombstones are written.
        QJsonArray removed =
            removeWhere(*projects.value(), [&](const QJsonValue &v) { return textOf(v, "id") == id; });
        // If the project is not stored, a bare id takes its place: tasks that still point to it
        // are released, and it gets a tombstone all the same.
        if (removed.isEmpty()) removed.append(QJsonObject{{QStringLiteral("id"), id}});
        // Runs on what the first pass left and matches direct children of id only.
        const QJsonArray children =
            removeWhere(*projects.value(), [&](const QJsonValue &v) { return textOf(v, "parent_id") == id; });
        for (const QJsonValue &v : children) removed.append(v);

        // Holds the project and its removed children, so a task in either is released below.
        QSet<QString> gone;
        for (const QJsonValue &v : std::as_const(removed)) gone.insert(textOf(v, "id"));
        auto tasks = arrayOf<Task>(edit);
        if (!tasks) return failure(tasks.error());
        QJsonArray &list = *tasks.value();
        for (qsizetype i = 0; i < list.size(); ++i) {
            QJsonObject o = list.at(i).toObject();
            const QJsonValue pid = o.value(QLatin1String("project_id"));
            // The type check leaves out tasks without a project, whose missing field would
            // otherwise read as "".
            if (pid.isString() && gone.contains(pid.toString())) {
                changes.unprojectedTasks.insert(textOf(o, "id"));
                o.remove(QLatin1String("project_id"));
                // o is a copy of the entry, so the change takes effect only once it is written
                // back. The task itself stays, without the field, and gets no tombstone.
                list.replace(i, o);
            }
        }
        changes.removedProjects = gone;
        // Tombstones follow the order of removed: with project P and children C1 and C2 they are
        // written as P, C1, C2.
        return fromSync ? success() : addTombstones(edit, Kind<Project>::table, removed);
    });
    // changes is filled while the edit runs, so it is handed out only after the edit has
    // succeeded.
    if (!done) return failure(done.error());
    return changes;
}

// ---- Tags ----

Result<QList<Tag>> PageRecordStore::getTags() {
    return readAll<Tag>(m_pages);
}

Status PageRecordStore::saveTag(const Tag &t) {
    return storeRecord(m_pages, t);
}

Result<RecordChanges> PageRecordStore::deleteTag(const QString &id, bool fromSync) {
    return deleteOne<Tag>(id, fromSync);
}

// ---- Tasks ----

Result<QList<Task>> PageRecordStore::getTasks() {
    return readAll<Task>(m_pages);
}

Status PageRecordStore::saveTask(const Task &t) {
    return storeRecord(m_pages, t);
}

Result<RecordChanges> PageRecordStore::deleteTask(const QString &id, bool fromSync) {
    RecordChanges changes;
    Status done = m_pages.editArrays([&](ArrayEdit &edit) -> Status {
        auto tasks = arrayOf<Task>(edit);
        if (!tasks) return failure(tasks.error());
        removeWhere(*tasks.value(), [&](const QJsonValue &v) { return textOf(v, "id") == id; });
        auto subtasks = arrayOf<Subtask>(edit);
        if (!subtasks) return failure(subtasks.error());
        auto attachments = arrayOf<Attachment>(edit);
        if (!attachments) return failure(attachments.error());
        // One test serves both arrays, as subtasks and attachments name their task in the same
        // field.
        auto ofTask = [&](const QJsonValue &v) { return textOf(v, "task_id") == id; };
        const QJsonArray removedSubtasks = removeWhere(*subtasks.value(), ofTask);
        const QJsonArray removedAttachments = removeWhere(*attachments.value(), ofTask);
        // The task's id is reported even when no entry matched, whereas subtasks and attachments
        // are reported only if they were found and removed.
        changes.removedTasks.insert(id);
        for (const QJsonValue &v : removedSubtasks) changes.removedSubtasks.insert(textOf(v, "id"));
        for (const QJsonValue &v : removedAttachments) changes.removedAttachments.insert(textOf(v, "id"));
        if (fromSync) return success();
        // A task with subtasks s1 and s2 and attachment a1 leaves four tombstones: its own first,
        // then s1, s2 and a1.
        if (auto st =
                addTombstones(edit, Kind<Task>::table, QJsonArray{QJsonObject{{QStringLiteral("id"), id}}});
            !st)
            return st;
        if (auto st = addTombstones(edit, Kind<Subtask>::table, removedSubtasks); !st) return st;
        return addTombstones(edit, Kind<Attachment>::table, removedAttachments);
    });
    if (!done) return failure(done.error());
    return changes;
}

// ---- Subtasks ----

Result<QList<Subtask>> PageRecordStore::getSubtasks(const QString &taskId) {
    return readAll<Subtask>(m_pages, taskId);
}

Status PageRecordStore::saveSubtask(const Subtask &s) {
    return storeRecord(m_pages, s);
}

Result<RecordChanges> PageRecordStore::deleteSubtask(const QString &id, bool fromSync) {
    return deleteOne<Subtask>(id, fromSync);
}

// ---- Attachments ----

Result<QList<Attachment>> PageRecordStore::getAttachments(const QString &taskId) {
    return readAll<Attachment>(m_pages, taskId);
}

Status PageRecordStore::saveAttachment(const Attachment &a) {
    return storeRecord(m_pages, a);
}

Result<RecordChanges> PageRecordStore::deleteAttachment(const QString &id, bool fromSync) {
    return deleteOne<Attachment>(id, fromSync);
}

// ---- Tombstones ----

Status PageRecordStore::trackDeletion(const QString &tableName, const QString &recordId) {
    // Appends without looking for an earlier entry, so tracking the same record twice stores two
    // tombstones.
    return m_pages.editArrays([&](ArrayEdit &edit) -> Status {
        auto list = arrayOf<DeletedRecord>(edit);
        if (!list) return failure(list.error());
        list.value()->append(toJson(DeletedRecord{std::nullopt, tableName, recordId, std::nullopt}));
        return success();
    });
}

Result<QList<DeletedRecord>> PageRecordStore::getDeletedRecords() {
    return readAll<DeletedRecord>(m_pages);
}

Status PageRecordStore::clearDeletedRecords() {
    // Replaces the whole array, including tombstones added since the caller last read it;
    // removeDeletedRecords takes out just the ones it is given.
    return m_pages.setArray(QLatin1String(Kind<DeletedRecord>::key), QJsonArray());
}

Status PageRecordStore::removeDeletedRecords(const QList<DeletedRecord> &records) {
    // Nothing to remove, so no edit is started.
    if (records.isEmpty()) return success();
    return m_pages.editArrays([&](ArrayEdit &edit) -> Status {
        auto list = edit.array(QLatin1String(Kind<DeletedRecord>::key));
        if (!list) return failure(list.error());
        QJsonArray &stored = *list.value();
        for (const DeletedRecord &r : records) {
            for (qsizetype i = 0; i < stored.size(); ++i) {
                // Entries are matched by table and record id together, since the tombstones
                // written here carry no number of their own.
                if (textOf(stored.at(i), "table_name") == r.table_name &&
                    textOf(stored.at(i), "record_id") == r.record_id) {
                    stored.removeAt(i);
                    // Each given record removes at most one entry: if (tasks, t1) is stored twice
                    // and listed once, one stays. Stopping here also avoids going on with an index
                    // that the removal has shifted.
                    break;
                }
            }
        }
        return success();
    });
}

// Page storage has no transaction across keys; each change is atomic on its own.
Status PageRecordStore::writeTogether(const std::function<Status()> &body) {
    // If a later change in body fails, the ones before it stay written; only the failure is passed
    // on.
    return body();
}

// Writes nothing and answers success even for an id that is not stored.
Status PageRecordStore::setCreatedAt(const QString &, const QString &, const QString &) {
    return success();  // a save here keeps the record's own created_at
}

}  // namespace vantrel
