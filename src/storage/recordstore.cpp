#include "recordstore.h"

#include "database.h"
#include "pagestorage.h"
#include "storagelog.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vantrel {

namespace {

// ---- Write conversions ----

// Missing, null and empty text are all written as NULL.
QVariant textOrNull(const OptText &v) {
    return hasValue(v) ? QVariant(*v) : QVariant();
}
// Written unchanged; absent is NULL.
QVariant intOrNull(const OptInt &v) {
    return v ? QVariant(*v) : QVariant();
}

// "INSERT ... ON CONFLICT(id) DO UPDATE": one row per id, the listed columns
// overwritten and created_at renewed. Unlike INSERT OR REPLACE it never
// deletes the old row, so ON DELETE CASCADE leaves a task's subtasks and
// attachments alone.
QString upsertSql(const char *table, const QStringList &columns) {
    QStringList params;
    QStringList updates;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        params << QStringLiteral("$%1").arg(i + 1);
        if (columns.at(i) != QLatin1String("id"))
            updates << QStringLiteral("%1 = excluded.%1").arg(columns.at(i));
    }
    updates << QStringLiteral("created_at = CURRENT_TIMESTAMP");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT(id) DO UPDATE SET %4")
        .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")),
             updates.join(QStringLiteral(", ")));
}

QStringList writtenColumns(const QStringList &all) {
    return all.mid(0, all.size() - 1);
}  // all but created_at

// ---- Per-type knowledge ----

template <typename T>
struct Kind;

template <>
struct Kind<Project> {
    static constexpr const char *table = "projects";
    static constexpr const char *key = "korvel_projects";
    static Project fromJson(const QJsonObject &o) { return projectFromJson(o); }
    static const QString &upsert() {
        static const QString sql = upsertSql(table, writtenColumns(projectColumns()));
        return sql;
    }
    static QVariantList values(const Project &p) {
        return {p.id, p.name, textOrNull(p.color), textOrNull(p.icon), textOrNull(p.parent_id)};
    }
    struct Reader {
        int id, name, color, icon, parent, created;
        explicit Reader(const Row &r)
            : id(r.indexOf("id")),
              name(r.indexOf("name")),
              color(r.indexOf("color")),
              icon(r.indexOf("icon")),
              parent(r.indexOf("parent_id")),
              created(r.indexOf("created_at")) {}
        Project read(const Row &r) const {
            return Project{r.text(id),      r.text(name),      r.optText(color),
                           r.optText(icon), r.optText(parent), r.optText(created)};
        }
    };
};

template <>
struct Kind<Tag> {
    static constexpr const char *table = "tags";
    static constexpr const char *key = "korvel_tags";
    static Tag fromJson(const QJsonObject &o) { return tagFromJson(o); }
    static const QString &upsert() {
        static const QString sql = upsertSql(table, writtenColumns(tagColumns()));
        return sql;
    }
    static QVariantList values(const Tag &t) { return {t.id, t.name, textOrNull(t.color)}; }
    struct Reader {
        int id, name, color, created;
        explicit Reader(const Row &r)
            : id(r.indexOf("id")),
              name(r.indexOf("name")),
              color(r.indexOf("color")),
              created(r.indexOf("created_at")) {}
        Tag read(const Row &r) const {
            return Tag{r.text(id), r.text(name), r.optText(color), r.optText(created)};
        }
    };
};

template <>
struct Kind<Task> {
    static constexpr const char *table = "tasks";
    static constexpr const char *key = "korvel_tasks";
    static Task fromJson(const QJsonObject &o) { return taskFromJson(o); }
    static const QString &upsert() {
        static const QString sql = upsertSql(table, writtenColumns(taskColumns()));
        return sql;
    }
    static QVariantList values(const Task &t) {
        return {t.id,
                t.title,
                textOrNull(t.description),
                textOrNull(t.due_date),
                textOrNull(t.due_time),
                t.priority,
                t.status,
                textOrNull(t.project_id),
                t.pomodoro_count,
                t.recurrence.isEmpty() ? QStringLiteral("none") : t.recurrence,
                t.recurrence_interval == 0 ? qint64(1) : t.recurrence_interval,
                textOrNull(t.recurrence_end_date),
                intOrNull(t.reminder_1),  // 0 is a value and stays 0
                intOrNull(t.reminder_2)};
    }
    struct Reader {
        int id, title, description, dueDate, dueTime, priority, status, project, pomodoro, recurrence,
            interval, endDate, reminder1, reminder2, created;
        explicit Reader(const Row &r)
            : id(r.indexOf("id")),
              title(r.indexOf("title")),
              description(r.indexOf("description")),
              dueDate(r.indexOf("due_date")),
              dueTime(r.indexOf("due_time")),
              priority(r.indexOf("priority")),
              status(r.indexOf("status")),
              project(r.indexOf("project_id")),
              pomodoro(r.indexOf("pomodoro_count")),
              recurrence(r.indexOf("recurrence")),
              interval(r.indexOf("recurrence_interval")),
              endDate(r.indexOf("recurrence_end_date")),
              reminder1(r.indexOf("reminder_1")),
              reminder2(r.indexOf("reminder_2")),
              created(r.indexOf("created_at")) {}
        Task read(const Row &r) const {
            Task t;
            t.id = r.text(id);
            t.title = r.text(title);
            t.description = r.optText(description);
            t.due_date = r.optText(dueDate);
            t.due_time = r.optText(dueTime);
            t.priority = r.integer(priority, 0);
            t.status = r.integer(status, 0);
            t.project_id = r.optText(project);
            t.pomodoro_count = r.integer(pomodoro, 0);
            t.recurrence = r.isNull(recurrence) ? QStringLiteral("none") : r.text(recurrence);
            t.recurrence_interval = r.integer(interval, 1);
            t.recurrence_end_date = r.optText(endDate);
            t.reminder_1 = r.optInteger(reminder1);
            t.reminder_2 = r.optInteger(reminder2);
            t.created_at = r.optText(created);
            return t;
        }
    };
};

template <>
struct Kind<Subtask> {
    static constexpr const char *table = "subtasks";
    static constexpr const char *key = "korvel_subtasks";
    static Subtask fromJson(const QJsonObject &o) { return subtaskFromJson(o); }
    static const QString &upsert() {
        static const QString sql = upsertSql(table, writtenColumns(subtaskColumns()));
        return sql;
    }
    static QVariantList values(const Subtask &s) { return {s.id, s.task_id, s.title, s.status}; }
    struct Reader {
        int id, task, title, status, created;
        explicit Reader(const Row &r)
            : id(r.indexOf("id")),
              task(r.indexOf("task_id")),
              title(r.indexOf("title")),
              status(r.indexOf("status")),
              created(r.indexOf("created_at")) {}
        Subtask read(const Row &r) const {
            return Subtask{r.text(id), r.text(task), r.text(title), r.integer(status, 0), r.optText(created)};
        }
    };
};

template <>
struct Kind<Attachment> {
    static constexpr const char *table = "attachments";
    static constexpr const char *key = "korvel_attachments";
    static Attachment fromJson(const QJsonObject &o) { return attachmentFromJson(o); }
    static const QString &upsert() {
        static const QString sql = upsertSql(table, writtenColumns(attachmentColumns()));
        return sql;
    }
    static QVariantList values(const Attachment &a) {
        // An empty file has no size: 0 is written as NULL.
        return {a.id,
                a.task_id,
                a.name,
                textOrNull(a.type),
                (a.size && *a.size != 0) ? QVariant(*a.size) : QVariant(),
                a.content ? QVariant(*a.content) : QVariant()};
    }
    struct Reader {
        int id, task, name, type, size, content, created;
        explicit Reader(const Row &r)
            : id(r.indexOf("id")),
              task(r.indexOf("task_id")),
              name(r.indexOf("name")),
              type(r.indexOf("type")),
              size(r.indexOf("size")),
              content(r.indexOf("content")),
              created(r.indexOf("created_at")) {}
        Attachment read(const Row &r) const {
            return Attachment{r.text(id),         r.text(task),       r.text(name),      r.optText(type),
                              r.optInteger(size), r.optText(content), r.optText(created)};
        }
    };
};

template <>
struct Kind<DeletedRecord> {
    static constexpr const char *key = "korvel_deleted_records";
    static DeletedRecord fromJson(const QJsonObject &o) { return deletedRecordFromJson(o); }
    struct Reader {
        int id, table, record, deleted;
        explicit Reader(const Row &r)
            : id(r.indexOf("id")),
              table(r.indexOf("table_name")),
              record(r.indexOf("record_id")),
              deleted(r.indexOf("deleted_at")) {}
        DeletedRecord read(const Row &r) const {
            return DeletedRecord{r.optInteger(id), r.text(table), r.text(record), r.optText(deleted)};
        }
    };
};

// ---- Database branch ----

template <typename T>
Result<QList<T>> selectAll(Database &db, const QString &sql, const QVariantList &values = {}) {
    QList<T> out;
    std::optional<typename Kind<T>::Reader> reader;
    auto st = db.forEach(sql, values, [&](const Row &row) {
        if (!reader) reader.emplace(row);
        out.append(reader->read(row));
    });
    if (!st) return failure(st.error());
    return out;
}

template <typename T>
Status upsert(Database &db, const T &record) {
    if (auto r = db.exec(Kind<T>::upsert(), Kind<T>::values(record)); !r) return failure(r.error());
    return success();
}

Status run(Database &db, const QString &sql, const QVariantList &values) {
    if (auto r = db.exec(sql, values); !r) return failure(r.error());
    return success();
}

// ---- Page-storage branch ----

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
        if (!taskId.isEmpty() && o.value(QLatin1String("task_id")).toString() != taskId) continue;
        out.append(Kind<T>::fromJson(o));
    }
    return out;
}

// Replaces the record with the same id where it stands, or appends it.
template <typename T>
Status storeRecord(PageStorage &pages, const T &record) {
    const QString key = QLatin1String(Kind<T>::key);
    auto arr = pages.getArray(key);
    if (!arr) return failure(arr.error());
    QJsonArray list = std::move(arr).value();
    const QJsonObject json = toJson(record);
    bool replaced = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(QLatin1String("id")).toString() == record.id) {
            list.replace(i, json);
            replaced = true;
            break;
        }
    }
    if (!replaced) list.append(json);
    return pages.setArray(key, list);
}

// Removes every record of `key` for which `match` holds.
Status removeWhere(PageStorage &pages, const QString &key,
                   const std::function<bool(const QJsonObject &)> &match) {
    auto arr = pages.getArray(key);
    if (!arr) return failure(arr.error());
    QJsonArray kept;
    for (const QJsonValue &v : std::as_const(arr.value())) {
        if (!match(v.toObject())) kept.append(v);
    }
    return pages.setArray(key, kept);
}

Status removeById(PageStorage &pages, const char *key, const QString &id) {
    return removeWhere(pages, QLatin1String(key),
                       [&](const QJsonObject &o) { return o.value(QLatin1String("id")).toString() == id; });
}

Status removeByTask(PageStorage &pages, const char *key, const QString &taskId) {
    return removeWhere(pages, QLatin1String(key), [&](const QJsonObject &o) {
        return o.value(QLatin1String("task_id")).toString() == taskId;
    });
}

}  // namespace

RecordStore::RecordStore(std::shared_ptr<Database> db, PageStorage &pages)
    : m_db(std::move(db)), m_pages(pages) {}

// A record without dependants: its tombstone (unless the sync asked), then the row.
template <typename T>
Status RecordStore::deleteOne(const QString &id, bool fromSync) {
    const QString table = QLatin1String(Kind<T>::table);
    if (!fromSync) {
        if (auto st = trackDeletion(table, id); !st) return st;
    }
    if (m_db) return run(*m_db, QStringLiteral("DELETE FROM %1 WHERE id = $1").arg(table), {id});
    return removeById(m_pages, Kind<T>::key, id);
}

// ---- Projects ----

Result<QList<Project>> RecordStore::getProjects() {
    if (m_db)
        return selectAll<Project>(*m_db, QStringLiteral("SELECT * FROM projects ORDER BY created_at ASC"));
    return readAll<Project>(m_pages);
}

Status RecordStore::saveProject(const Project &p) {
    return m_db ? upsert(*m_db, p) : storeRecord(m_pages, p);
}

Status RecordStore::deleteProject(const QString &id, bool fromSync) {
    // The project's own tombstone must be written; those of its sub-projects
    // are best effort, so a failure there never keeps the user's delete from
    // happening.
    if (!fromSync) {
        if (auto st = trackDeletion(QStringLiteral("projects"), id); !st) return st;
        auto all = getProjects();
        Status children = all ? success() : Status(failure(all.error()));
        if (all) {
            for (const Project &p : std::as_const(all.value())) {
                if (p.parent_id == id &&
                    (children = trackDeletion(QStringLiteral("projects"), p.id), !children))
                    break;
            }
        }
        if (!children)
            qCWarning(lcStorage).noquote() << "Error tracking child projects deletions:" << children.error();
    }

    if (m_db) {
        if (auto st = run(*m_db, QStringLiteral("DELETE FROM projects WHERE parent_id = $1"), {id}); !st)
            return st;
        if (auto st = run(*m_db, QStringLiteral("DELETE FROM projects WHERE id = $1"), {id}); !st) return st;
        return run(*m_db, QStringLiteral("UPDATE tasks SET project_id = NULL WHERE project_id = $1"), {id});
    }

    auto arr = m_pages.getArray(QLatin1String(Kind<Project>::key));
    if (!arr) return failure(arr.error());
    QSet<QString> removed{id};
    for (const QJsonValue &v : std::as_const(arr.value())) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("parent_id")).toString() == id)
            removed.insert(o.value(QLatin1String("id")).toString());
    }
    if (auto st = removeWhere(m_pages, QLatin1String(Kind<Project>::key),
                              [&](const QJsonObject &o) {
                                  return o.value(QLatin1String("id")).toString() == id ||
                                         o.value(QLatin1String("parent_id")).toString() == id;
                              });
        !st)
        return st;

    auto tasks = m_pages.getArray(QLatin1String(Kind<Task>::key));
    if (!tasks) return failure(tasks.error());
    QJsonArray list = std::move(tasks).value();
    bool changed = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject o = list.at(i).toObject();
        const QJsonValue pid = o.value(QLatin1String("project_id"));
        if (pid.isString() && removed.contains(pid.toString())) {
            o.remove(QLatin1String("project_id"));
            list.replace(i, o);
            changed = true;
        }
    }
    return changed ? m_pages.setArray(QLatin1String(Kind<Task>::key), list) : success();
}

// ---- Tags ----

Result<QList<Tag>> RecordStore::getTags() {
    if (m_db) return selectAll<Tag>(*m_db, QStringLiteral("SELECT * FROM tags ORDER BY created_at ASC"));
    return readAll<Tag>(m_pages);
}

Status RecordStore::saveTag(const Tag &t) {
    return m_db ? upsert(*m_db, t) : storeRecord(m_pages, t);
}

Status RecordStore::deleteTag(const QString &id, bool fromSync) {
    return deleteOne<Tag>(id, fromSync);
}

// ---- Tasks ----

Result<QList<Task>> RecordStore::getTasks() {
    if (m_db)
        return selectAll<Task>(*m_db,
                               QStringLiteral("SELECT * FROM tasks ORDER BY priority DESC, created_at DESC"));
    return readAll<Task>(m_pages);
}

Status RecordStore::saveTask(const Task &t) {
    if (!m_db) return storeRecord(m_pages, t);
    Status st = upsert(*m_db, t);
    if (!st) qCWarning(lcStorage).noquote() << "SQL Error inside saveTask query:" << st.error();
    return st;
}

Status RecordStore::deleteTask(const QString &id, bool fromSync) {
    if (!fromSync) {
        if (auto st = trackDeletion(QStringLiteral("tasks"), id); !st) return st;
        Status related = success();
        if (auto subs = getSubtasks(id); !subs) {
            related = failure(subs.error());
        } else {
            for (const Subtask &s : std::as_const(subs.value())) {
                if (related = trackDeletion(QStringLiteral("subtasks"), s.id); !related) break;
            }
        }
        if (related) {
            if (auto atts = getAttachments(id); !atts) {
                related = failure(atts.error());
            } else {
                for (const Attachment &a : std::as_const(atts.value())) {
                    if (related = trackDeletion(QStringLiteral("attachments"), a.id); !related) break;
                }
            }
        }
        if (!related)
            qCWarning(lcStorage).noquote() << "Error tracking related deletions:" << related.error();
    }

    if (m_db) {
        if (auto st = run(*m_db, QStringLiteral("DELETE FROM tasks WHERE id = $1"), {id}); !st) return st;
        if (auto st = run(*m_db, QStringLiteral("DELETE FROM subtasks WHERE task_id = $1"), {id}); !st)
            return st;
        return run(*m_db, QStringLiteral("DELETE FROM attachments WHERE task_id = $1"), {id});
    }
    if (auto st = removeById(m_pages, Kind<Task>::key, id); !st) return st;
    if (auto st = removeByTask(m_pages, Kind<Subtask>::key, id); !st) return st;
    return removeByTask(m_pages, Kind<Attachment>::key, id);
}

// ---- Subtasks ----

Result<QList<Subtask>> RecordStore::getSubtasks(const QString &taskId) {
    if (!m_db) return readAll<Subtask>(m_pages, taskId);
    if (taskId.isEmpty())
        return selectAll<Subtask>(*m_db, QStringLiteral("SELECT * FROM subtasks ORDER BY created_at ASC"));
    return selectAll<Subtask>(
        *m_db, QStringLiteral("SELECT * FROM subtasks WHERE task_id = $1 ORDER BY created_at ASC"), {taskId});
}

Status RecordStore::saveSubtask(const Subtask &s) {
    return m_db ? upsert(*m_db, s) : storeRecord(m_pages, s);
}

Status RecordStore::deleteSubtask(const QString &id, bool fromSync) {
    return deleteOne<Subtask>(id, fromSync);
}

// ---- Attachments ----

Result<QList<Attachment>> RecordStore::getAttachments(const QString &taskId) {
    if (!m_db) return readAll<Attachment>(m_pages, taskId);
    if (taskId.isEmpty())
        return selectAll<Attachment>(*m_db,
                                     QStringLiteral("SELECT * FROM attachments ORDER BY created_at ASC"));
    return selectAll<Attachment>(
        *m_db, QStringLiteral("SELECT * FROM attachments WHERE task_id = $1 ORDER BY created_at ASC"),
        {taskId});
}

Status RecordStore::saveAttachment(const Attachment &a) {
    return m_db ? upsert(*m_db, a) : storeRecord(m_pages, a);
}

Status RecordStore::deleteAttachment(const QString &id, bool fromSync) {
    return deleteOne<Attachment>(id, fromSync);
}

// ---- Tombstones ----

Status RecordStore::trackDeletion(const QString &tableName, const QString &recordId) {
    if (m_db)
        return run(*m_db,
                   QStringLiteral("INSERT INTO deleted_records (table_name, record_id) VALUES ($1, $2)"),
                   {tableName, recordId});
    const QString key = QLatin1String(Kind<DeletedRecord>::key);
    auto arr = m_pages.getArray(key);
    if (!arr) return failure(arr.error());
    QJsonArray list = std::move(arr).value();
    list.append(toJson(DeletedRecord{std::nullopt, tableName, recordId, std::nullopt}));
    return m_pages.setArray(key, list);
}

Result<QList<DeletedRecord>> RecordStore::getDeletedRecords() {
    if (m_db) return selectAll<DeletedRecord>(*m_db, QStringLiteral("SELECT * FROM deleted_records"));
    return readAll<DeletedRecord>(m_pages);
}

Status RecordStore::clearDeletedRecords() {
    if (m_db) return run(*m_db, QStringLiteral("DELETE FROM deleted_records"), {});
    return m_pages.setArray(QLatin1String(Kind<DeletedRecord>::key), QJsonArray());
}

}  // namespace vantrel
