/*
 * Turns records into SQLite rows and back, with one generic set of statements and a `Sql<T>`
 * specialisation that holds what differs between the types. A save passes the specialisation's
 * `values()` to its upsert statement. A read builds the specialisation's `Reader` from the first
 * row, which fixes the column positions, and then converts row after row with it. The full task
 * and subtask lists are sorted in memory, with SQLite's own ORDER BY as the fallback. Deletes
 * write their tombstones and remove the rows inside one transaction, and answer with the ids that
 * were affected.
 */
#include "sqliterecordstore.h"

#include "database.h"
#include "recordkinds.h"
#include "storagelog.h"

#include <algorithm>

namespace vantrel {

namespace {

using recordkind::Kind;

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
    // For a table `tags` with the columns id, name and color this gives "INSERT INTO tags (id,
    // name, color) VALUES ($1, $2, $3) ON CONFLICT(id) DO UPDATE SET name = excluded.name, color =
    // excluded.color, created_at = CURRENT_TIMESTAMP". Value number i of a type's `values()` is
    // therefore bound to column number i, by position alone.
    QStringList params;
    QStringList updates;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        params << QStringLiteral("$%1").arg(i + 1);
        // The id is the conflict key, so it is equal in the old and the new row and needs no
        // update.
        if (columns.at(i) != QLatin1String("id"))
            updates << QStringLiteral("%1 = excluded.%1").arg(columns.at(i));
    }
    // The column list comes without created_at, so it is set separately here. Saving over an
    // existing row thus changes its place in the lists ordered by creation time; `setCreatedAt`
    // can write a chosen time afterwards.
    updates << QStringLiteral("created_at = CURRENT_TIMESTAMP");
    // The call with several arguments replaces all the markers in one pass, so inserted text is
    // not searched for markers again.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT(id) DO UPDATE SET %4")
        .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")),
             updates.join(QStringLiteral(", ")));
}

// Drops the last entry by position, not by name: created_at has to stay the last column in every
// list passed in here. A column added behind it would be left out of the upsert in its place.
QStringList writtenColumns(const QStringList &all) {
    return all.mid(0, all.size() - 1);
}  // all but created_at

// ---- Per-type knowledge ----

template <typename T>
struct Sql;

// `values()` has to keep the order of `projectColumns()` without its last entry, as the upsert
// binds by position. `Reader` looks its columns up by name, so it does not depend on the order in
// which a SELECT returns them.
template <>
struct Sql<Project> {
    static constexpr const char *table = Kind<Project>::table;
    static const QString &upsert() {
        // Built at the first call and reused by later saves; C++ runs the initialisation of a
        // local static once, even with several threads.
        static const QString sql = upsertSql(table, writtenColumns(projectColumns()));
        return sql;
    }
    static QVariantList values(const Project &p) {
        return {p.id, p.name, textOrNull(p.color), textOrNull(p.icon), textOrNull(p.parent_id)};
    }
    // Holds column positions taken from one row, so it fits only rows of the same statement.
    // Looking the names up once spares a search by name for each field of each row.
    struct Reader {
        int id, name, color, icon, parent, created;
        explicit Reader(const Row &r)
            : id(r.indexOf("id")),
              name(r.indexOf("name")),
              color(r.indexOf("color")),
              icon(r.indexOf("icon")),
              parent(r.indexOf("parent_id")),
              created(r.indexOf("created_at")) {}
        // Mutable because `read()` is const and yet fills these caches. A reader therefore belongs
        // to a single running read.
        mutable TextCache colors, icons, parents, createdAt;
        Project read(const Row &r) const {
            // The values follow the field order of `Project`. Color, icon and parent have the same
            // type, so swapping two of them would still compile and would put the texts in the
            // wrong fields.
            return Project{r.text(id),
                           r.text(name),
                           colors.optText(r, color),
                           icons.optText(r, icon),
                           parents.optText(r, parent),
                           createdAt.optText(r, created)};
        }
    };
};

template <>
struct Sql<Tag> {
    static constexpr const char *table = Kind<Tag>::table;
    static const QString &upsert() {
        static const QString sql = upsertSql(table, writtenColumns(tagColumns()));
        return sql;
    }
    // The id and name are written as they stand, while an empty color becomes NULL. A tag with an
    // empty color thus reads back without one.
    static QVariantList values(const Tag &t) { return {t.id, t.name, textOrNull(t.color)}; }
    struct Reader {
        int id, name, color, created;
        explicit Reader(const Row &r)
            : id(r.indexOf("id")),
              name(r.indexOf("name")),
              color(r.indexOf("color")),
              created(r.indexOf("created_at")) {}
        mutable TextCache colors, createdAt;
        Tag read(const Row &r) const {
            return Tag{r.text(id), r.text(name), colors.optText(r, color), createdAt.optText(r, created)};
        }
    };
};

template <>
struct Sql<Task> {
    static constexpr const char *table = Kind<Task>::table;
    static const QString &upsert() {
        static const QString sql = upsertSql(table, writtenColumns(taskColumns()));
        return sql;
    }
    // Fourteen values, in the order of `taskColumns()` without created_at. An empty recurrence is
    // written as "none" and an interval of 0 as 1, so a task saved with both reads back as "none"
    // and 1. Any other interval, a negative one too, is written unchanged.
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
        // Dates, times, projects and rules repeat from task to task: each
        // distinct text is held once.
        mutable TextCache dueDates, dueTimes, projects, recurrences, endDates, createdAt;
        // Serves the reads that need a task by value; `selectAllSorted` calls `readInto` directly
        // on the list element and so spares the move.
        Task read(const Row &r) const {
            Task t;
            readInto(r, t);
            return t;
        }
        // Fills a default-constructed task (one already in its list).
        void readInto(const Row &r, Task &t) const {
            t.id = r.text(id);
            t.title = r.text(title);
            t.description = r.optText(description);
            t.due_date = dueDates.optText(r, dueDate);
            t.due_time = dueTimes.optText(r, dueTime);
            t.priority = r.integer(priority, 0);
            t.status = r.integer(status, 0);
            t.project_id = projects.optText(r, project);
            t.pomodoro_count = r.integer(pomodoro, 0);
            // With NULL the field keeps the value a new `Task` starts with. This is why the task
            // passed in must be fresh: a reused one would keep the rule of the row before.
            if (!r.isNull(recurrence)) t.recurrence = recurrences.text(r, recurrence);
            t.recurrence_interval = r.integer(interval, 1);
            t.recurrence_end_date = endDates.optText(r, endDate);
            t.reminder_1 = r.optInteger(reminder1);
            t.reminder_2 = r.optInteger(reminder2);
            t.created_at = createdAt.optText(r, created);
        }
    };
};

template <>
struct Sql<Subtask> {
    static constexpr const char *table = Kind<Subtask>::table;
    static const QString &upsert() {
        static const QString sql = upsertSql(table, writtenColumns(subtaskColumns()));
        return sql;
    }
    // Nothing is converted here, unlike the optional texts of the other types: task_id, title and
    // status go to the statement as they are.
    static QVariantList values(const Subtask &s) { return {s.id, s.task_id, s.title, s.status}; }
    struct Reader {
        int id, task, title, status, created;
        explicit Reader(const Row &r)
            : id(r.indexOf("id")),
              task(r.indexOf("task_id")),
              title(r.indexOf("title")),
              status(r.indexOf("status")),
              created(r.indexOf("created_at")) {}
        mutable TextCache tasks, createdAt;
        Subtask read(const Row &r) const {
            Subtask s;
            readInto(r, s);
            return s;
        }
        // `selectAllSorted` needs this form next to `read()`. Of the specialisations only those of
        // `Task` and `Subtask` have it, so another type needs a `readInto` before it can be read
        // that way.
        void readInto(const Row &r, Subtask &s) const {
            s.id = r.text(id);
            s.task_id = tasks.text(r, task);
            s.title = r.text(title);
            s.status = r.integer(status, 0);
            s.created_at = createdAt.optText(r, created);
        }
    };
};

template <>
struct Sql<Attachment> {
    static constexpr const char *table = Kind<Attachment>::table;
    static const QString &upsert() {
        static const QString sql = upsertSql(table, writtenColumns(attachmentColumns()));
        return sql;
    }
    // Content is tested for presence only, so content that is present but empty is passed on as it
    // is, whereas an empty type becomes NULL. The order must match `attachmentColumns()` without
    // created_at.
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
        mutable TextCache tasks, types, createdAt;
        Attachment read(const Row &r) const {
            // Filled by position in the field order of `Attachment`. The content is read directly
            // and not through a cache.
            return Attachment{r.text(id),
                              tasks.text(r, task),
                              r.text(name),
                              types.optText(r, type),
                              r.optInteger(size),
                              r.optText(content),
                              createdAt.optText(r, created)};
        }
    };
};

// Only a reader: without `table`, `upsert()` and `values()` this type cannot be used with the
// generic save and delete. Tombstones are written by `trackDeletion` with its own statement.
template <>
struct Sql<DeletedRecord> {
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

// ---- Reads and writes ----

template <typename T>
Status visitRows(Database &db, const QString &sql, const QVariantList &values,
                 const std::function<void(const T &)> &onRecord) {
    // The reader can be built only when a row is there to give the column positions; an empty
    // result builds none and makes no callback. The record passed to `onRecord` is a temporary, so
    // the callback must copy what it wants to keep.
    std::optional<typename Sql<T>::Reader> reader;
    return db.forEach(sql, values, [&](const Row &row) {
        if (!reader) reader.emplace(row);
        onRecord(reader->read(row));
    });
}

template <typename T>
Result<QList<T>> selectAll(Database &db, const QString &sql, const QVariantList &values = {}) {
    QList<T> out;
    std::optional<typename Sql<T>::Reader> reader;
    auto st = db.forEach(sql, values, [&](const Row &row) {
        if (!reader) reader.emplace(row);
        out.append(reader->read(row));
    });
    // A failure halfway drops the rows gathered so far, so callers get either the complete list or
    // an error. A query without matches is a success with an empty list.
    if (!st) return failure(st.error());
    return out;
}

// ---- The full task and subtask reads ----
//
// With a long table SQLite's sorter costs about as much as the read itself.
// These reads take the rows in rowid order and sort them here, into exactly
// the order the ORDER BY gives: NULL before every number and every text,
// texts by their bytes, and rows with equal keys in rowid order (SQLite's
// sorter hands them out in the order it read them). A key this sort does
// not model (a priority stored as a real or as text, a creation time that
// is not ASCII text) sends the read back to SQLite's ORDER BY.

// The columns of an ORDER BY: an optional integer column, then the creation time.
struct SortOrder {
    const char *number;  // nullptr: none
    bool numberDescending;
    bool createdDescending;
};

// Sorted in place of the records, which are much larger. `row` is the record's position in the
// list as scanned, and leads to the creation time as well. `number` stays 0 for NULL, so
// `hasNumber` must be compared too, or NULL and a real 0 would count as equal.
struct SortKey {
    qint64 number = 0;
    qsizetype row = 0;
    bool hasNumber = false;  // false for NULL
    bool hasText = false;    // false for NULL
};

// For ASCII, comparing QStrings gives the same order as comparing bytes. Beyond it the two can
// differ: U+1F600 sorts after U+FFFD by its UTF-8 bytes but before it in UTF-16, where it starts
// with the surrogate D83D. Empty text passes.
bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Fills `key` from the row; false when the sort here cannot model a value.
bool readSortKey(const Row &row, int numberColumn, int textColumn, SortKey &key) {
    // A negative column means that the order has no number; the key then keeps `hasNumber` false
    // in all rows, and the creation time alone decides.
    if (numberColumn >= 0) {
        switch (row.type(numberColumn)) {
            case Row::Type::Null:
                break;
            case Row::Type::Integer:
                key.hasNumber = true;
                key.number = row.integer(numberColumn);
                break;
            default:
                return false;
        }
    }
    // NULL is a valid key and leaves `hasText` false. Numbers and blobs, which SQLite can store in
    // a text column too, are refused, and so is text outside ASCII.
    switch (row.type(textColumn)) {
        case Row::Type::Null:
            return true;
        case Row::Type::Text:
            key.hasText = true;
            return isAscii(row.bytes(textColumn));
        default:
            return false;
    }
}

// Rearranges the records so that position i holds the one that was at
// `keys[i].row`, moving each record once along the permutation's cycles
// (no second list of 100 000 records).
template <typename T>
void permute(QList<T> &records, QList<SortKey> &keys) {
    // Requires two lists of equal length in which the `row` values hold each index from 0 up
    // exactly once. With records A, B, C and rows 2, 0, 1, A is held, C moves to 0, B moves to 2,
    // and A goes to 1, giving C, A, B.
    T *data = records.data();
    SortKey *order = keys.data();
    for (qsizetype start = 0; start < keys.size(); ++start) {
        // Either the record is already in place or an earlier cycle has dealt with it, since
        // finished positions get their own index as `row`.
        if (order[start].row == start) continue;
        T held = std::move(data[start]);
        qsizetype at = start;
        while (order[at].row != start) {
            // Has to be read before `order[at].row` is overwritten two lines below, or the way to
            // the next position in the cycle would be lost.
            const qsizetype from = order[at].row;
            data[at] = std::move(data[from]);
            order[at].row = at;
            at = from;
        }
        // Closes the cycle with the record taken out at its start, whose place was the first to be
        // overwritten.
        data[at] = std::move(held);
        order[at].row = at;
    }
}

template <typename T>
Result<QList<T>> selectAllSorted(Database &db, const QString &orderedSql, const SortOrder &order) {
    QList<T> records;
    QList<SortKey> keys;  // grows by realloc, without copying
    std::optional<typename Sql<T>::Reader> reader;
    int numberColumn = -1;
    int textColumn = -1;
    bool modelled = true;
    // The explicit order matters: the stable sort below leaves equal keys as they were scanned,
    // and without an ORDER BY SQLite may deliver rows in another order.
    const QString scan = QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(Sql<T>::table));
    auto st = db.forEach(scan, {}, [&](const Row &row) {
        // The callback has no return value with which to stop the scan, so once a value has been
        // refused the remaining rows are skipped here without being converted.
        if (!modelled) return;
        if (!reader) {
            reader.emplace(row);
            numberColumn = order.number ? row.indexOf(order.number) : -1;
            textColumn = row.indexOf("created_at");
        }
        SortKey key;
        // Taken before the record is appended, so it is the index that record will get. A refused
        // key appends to neither list, which keeps records and keys in step.
        key.row = records.size();
        if (!readSortKey(row, numberColumn, textColumn, key)) {
            modelled = false;
            return;
        }
        reader->readInto(row, records.emplaceBack());
        keys.append(key);
    });
    // A failed scan is reported as it is. Only a value the sort cannot model leads to the second
    // read, which discards the records gathered here.
    if (!st) return failure(st.error());
    if (!modelled) return selectAll<T>(db, orderedSql);

    // Fetched after the last append, because growing the list may move its memory. The sort
    // rearranges only the keys, so the pointer stays valid throughout. `textOf` dereferences the
    // creation time and may be called only for keys with `hasText`.
    const T *data = records.constData();
    const auto textOf = [data](const SortKey &k) -> const QString & { return *data[k.row].created_at; };
    std::stable_sort(keys.begin(), keys.end(), [&](const SortKey &a, const SortKey &b) {
        // Entered only when the numbers differ, so `!less` is a proper reversal and equal keys
        // never count as smaller. For NULL against 3 in descending order, `less` is true and the
        // answer false, so NULL goes behind 3. Two NULLs both carry 0 and fall through to the
        // creation time.
        if (order.number && (a.hasNumber != b.hasNumber || a.number != b.number)) {
            const bool less = a.hasNumber != b.hasNumber ? !a.hasNumber : a.number < b.number;
            return order.numberDescending ? !less : less;
        }
        // Ascending order puts a missing creation time first and descending order puts it last, as
        // SQLite does.
        if (a.hasText != b.hasText) return order.createdDescending ? a.hasText : b.hasText;
        // Two missing times are equal. This must come before `textOf`, which needs a text on both
        // sides.
        if (!a.hasText) return false;
        // Equal times mostly share one text (see TextCache): no need to compare them.
        const QString &x = textOf(a);
        const QString &y = textOf(b);
        if (x.constData() == y.constData() && x.size() == y.size()) return false;
        const int c = x.compare(y);
        return order.createdDescending ? c > 0 : c < 0;
    });
    // Uses the keys up: afterwards each `row` is just its own index.
    permute(records, keys);
    return records;
}

// The full reads, in the order the get functions answer.
const QString AllProjects = QStringLiteral("SELECT * FROM projects ORDER BY created_at ASC");
const QString AllTags = QStringLiteral("SELECT * FROM tags ORDER BY created_at ASC");
// Used by `visitTasks` and as the fallback of `getTasks`. The `SortOrder` in `getTasks` repeats
// this ORDER BY, so the two must be changed together; the same goes for `AllSubtasks` and
// `getSubtasks`.
const QString AllTasks = QStringLiteral("SELECT * FROM tasks ORDER BY priority DESC, created_at DESC");
const QString AllSubtasks = QStringLiteral("SELECT * FROM subtasks ORDER BY created_at ASC");
const QString AllAttachments = QStringLiteral("SELECT * FROM attachments ORDER BY created_at ASC");

template <typename T>
Status upsert(Database &db, const T &record) {
    if (auto r = db.exec(Sql<T>::upsert(), Sql<T>::values(record)); !r) return failure(r.error());
    return success();
}

// In SQLite a DELETE or UPDATE that matches no row is not an error, so the deletes below do not
// depend on the row being there.
Status run(Database &db, const QString &sql, const QVariantList &values) {
    if (auto r = db.exec(sql, values); !r) return failure(r.error());
    return success();
}

}  // namespace

SqliteRecordStore::SqliteRecordStore(std::shared_ptr<Database> db) : m_db(std::move(db)) {}

// A record without dependants: its tombstone (unless the sync asked), then the row.
template <typename T>
Result<RecordChanges> SqliteRecordStore::deleteOne(const QString &id, bool fromSync) {
    // A table name cannot be a bound parameter, so it is put into the statement text. It comes
    // from the type's constant; the id is bound.
    const QString table = QLatin1String(Sql<T>::table);
    Status st = m_db->transaction([&]() -> Status {
        if (!fromSync) {
            if (auto st = trackDeletion(table, id); !st) return st;
        }
        return run(*m_db, QStringLiteral("DELETE FROM %1 WHERE id = $1").arg(table), {id});
    });
    if (!st) return failure(st.error());
    // Filled in only after the transaction has succeeded. The id is reported without asking
    // whether a row had it.
    RecordChanges changes;
    removedIds<T>(changes).insert(id);
    return changes;
}

namespace {

// What a delete of `id` takes along, read before its statements run: the
// ids each query answers (bound to `id`) go to the set beside it.
Status readTakenAlong(Database &db, const QString &id,
                      std::initializer_list<std::pair<const char *, QSet<QString> *>> queries) {
    for (const auto &query : queries) {
        QSet<QString> *into = query.second;
        Status st = db.forEach(QString::fromLatin1(query.first), {id},
                               [into](const Row &row) { into->insert(row.text(0)); });
        // Sets filled by earlier queries keep their ids on a failure; the callers return the error
        // and drop the whole `RecordChanges`.
        if (!st) return st;
    }
    return success();
}

}  // namespace

// ---- Projects ----

template <typename T>
Result<std::optional<T>> selectOne(Database &db, const char *table, const QString &id) {
    auto rows =
        selectAll<T>(db, QStringLiteral("SELECT * FROM %1 WHERE id = $1").arg(QLatin1String(table)), {id});
    if (!rows) return failure(rows.error());
    // An unknown id is a success with an empty optional, which callers can tell from a failed
    // read. More than one row cannot come back, since ON CONFLICT(id) in the upsert requires id to
    // be unique.
    if (rows.value().isEmpty()) return std::optional<T>();
    return std::optional<T>(rows.value().first());
}

// The table is named separately from the record type here and in the paged reads below. Nothing
// checks that the two belong together, so they must be changed as a pair.
Result<std::optional<Project>> SqliteRecordStore::findProject(const QString &id) {
    return selectOne<Project>(*m_db, "projects", id);
}
Result<std::optional<Tag>> SqliteRecordStore::findTag(const QString &id) {
    return selectOne<Tag>(*m_db, "tags", id);
}
Result<std::optional<Task>> SqliteRecordStore::findTask(const QString &id) {
    return selectOne<Task>(*m_db, "tasks", id);
}
Result<std::optional<Subtask>> SqliteRecordStore::findSubtask(const QString &id) {
    return selectOne<Subtask>(*m_db, "subtasks", id);
}
Result<std::optional<Attachment>> SqliteRecordStore::findAttachment(const QString &id) {
    return selectOne<Attachment>(*m_db, "attachments", id);
}

// A page by the primary key's index: as quick at the end of a long table as
// at its start.
template <typename T>
Result<QList<T>> selectAfter(Database &db, const char *table, const QString &afterId, int limit) {
    // The caller passes the last id of the page before. With ids a, b, c and a limit of 2, a call
    // after "a" gives b and c, and a call after "c" gives an empty list, the end. SQLite takes a
    // negative LIMIT as no limit.
    return selectAll<T>(
        db, QStringLiteral("SELECT * FROM %1 WHERE id > $1 ORDER BY id LIMIT $2").arg(QLatin1String(table)),
        {afterId, limit});
}

// Pages follow the id, not the creation time as `getProjects` does, so pages joined together give
// a different order from the full list.
Result<QList<Project>> SqliteRecordStore::getProjectsAfter(const QString &afterId, int limit) {
    return selectAfter<Project>(*m_db, "projects", afterId, limit);
}
Result<QList<Tag>> SqliteRecordStore::getTagsAfter(const QString &afterId, int limit) {
    return selectAfter<Tag>(*m_db, "tags", afterId, limit);
}
Result<QList<Task>> SqliteRecordStore::getTasksAfter(const QString &afterId, int limit) {
    return selectAfter<Task>(*m_db, "tasks", afterId, limit);
}
Result<QList<Subtask>> SqliteRecordStore::getSubtasksAfter(const QString &afterId, int limit) {
    return selectAfter<Subtask>(*m_db, "subtasks", afterId, limit);
}
Result<QList<Attachment>> SqliteRecordStore::getAttachmentsAfter(const QString &afterId, int limit) {
    return selectAfter<Attachment>(*m_db, "attachments", afterId, limit);
}

Result<QList<Project>> SqliteRecordStore::getProjects() {
    return selectAll<Project>(*m_db, AllProjects);
}

Status SqliteRecordStore::saveProject(const Project &p) {
    return upsert(*m_db, p);
}

// Removes the project and its sub-projects but keeps their tasks, which only lose their project.
// For project A with sub-project B, task t1 in A and t2 in B, the answer holds A and B as removed
// and t1 and t2 as unprojected.
Result<RecordChanges> SqliteRecordStore::deleteProject(const QString &id, bool fromSync) {
    RecordChanges changes;
    Status done = m_db->transaction([&]() -> Status {
        // What the delete takes along, as the statements below and the
        // foreign keys will: the direct sub-projects, and the project of
        // the tasks of all of them.
        changes.removedProjects.insert(id);
        Status read =
            readTakenAlong(*m_db, id,
                           {{"SELECT id FROM projects WHERE parent_id = $1", &changes.removedProjects},
                            {"SELECT id FROM tasks WHERE project_id = $1 OR project_id IN "
                             "(SELECT id FROM projects WHERE parent_id = $1)",
                             &changes.unprojectedTasks}});
        if (!read) return read;
        // The project's own tombstone must be written; those of its
        // sub-projects are best effort, so a failure there never keeps the
        // user's delete from happening.
        if (!fromSync) {
            if (auto st = trackDeletion(QStringLiteral("projects"), id); !st) return st;
            auto all = getProjects();
            Status children = all ? success() : Status(failure(all.error()));
            if (all) {
                for (const Project &p : std::as_const(all.value())) {
                    // The comma expression writes the tombstone only for a sub-project, stores its
                    // status in `children` and then tests it. The first failure ends the loop and
                    // stays in `children` for the warning below.
                    if (p.parent_id == id &&
                        (children = trackDeletion(QStringLiteral("projects"), p.id), !children))
                        break;
                }
            }
            if (!children)
                qCWarning(lcStorage).noquote()
                    << "Error tracking child projects deletions:" << children.error();
        }
        // Runs while the parent row still exists, so parent_id still points to it and this
        // condition finds the sub-projects whatever the foreign key does when the parent goes.
        if (auto st = run(*m_db, QStringLiteral("DELETE FROM projects WHERE parent_id = $1"), {id}); !st)
            return st;
        if (auto st = run(*m_db, QStringLiteral("DELETE FROM projects WHERE id = $1"), {id}); !st) return st;
        // Names the deleted project alone; for the tasks of its sub-projects the foreign keys have
        // to clear project_id.
        return run(*m_db, QStringLiteral("UPDATE tasks SET project_id = NULL WHERE project_id = $1"), {id});
    });
    // `changes` was filled before the statements ran, so after a failure it describes a delete
    // that did not take place and is not handed out.
    if (!done) return failure(done.error());
    return changes;
}

// ---- Tags ----

Result<QList<Tag>> SqliteRecordStore::getTags() {
    return selectAll<Tag>(*m_db, AllTags);
}

Status SqliteRecordStore::saveTag(const Tag &t) {
    return upsert(*m_db, t);
}

Result<RecordChanges> SqliteRecordStore::deleteTag(const QString &id, bool fromSync) {
    return deleteOne<Tag>(id, fromSync);
}

// ---- Tasks ----

Result<QList<Task>> SqliteRecordStore::getTasks() {
    // Restates the ORDER BY of `AllTasks`: priority descending, then creation time descending.
    return selectAllSorted<Task>(*m_db, AllTasks, {"priority", true, true});
}

// The failure is logged and still returned, so the caller has to handle it as with the other
// saves.
Status SqliteRecordStore::saveTask(const Task &t) {
    Status st = upsert(*m_db, t);
    if (!st) qCWarning(lcStorage).noquote() << "SQL Error inside saveTask query:" << st.error();
    return st;
}

Result<RecordChanges> SqliteRecordStore::deleteTask(const QString &id, bool fromSync) {
    RecordChanges changes;
    Status done = m_db->transaction([&]() -> Status {
        // The task takes its subtasks and attachments along.
        changes.removedTasks.insert(id);
        Status read =
            readTakenAlong(*m_db, id,
                           {{"SELECT id FROM subtasks WHERE task_id = $1", &changes.removedSubtasks},
                            {"SELECT id FROM attachments WHERE task_id = $1", &changes.removedAttachments}});
        if (!read) return read;
        if (!fromSync) {
            // Without the task's own tombstone the delete is given up, before any row has been
            // removed.
            if (auto st = trackDeletion(QStringLiteral("tasks"), id); !st) return st;
            // The dependants' tombstones are best effort, as a sub-project's.
            Status related = success();
            // The dependants must be read before the DELETE statements, which leave nothing to
            // list. If the tombstone for the first of two subtasks fails, the second subtask and
            // all attachments get none, yet the delete goes on and `changes` still names them all.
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
        if (auto st = run(*m_db, QStringLiteral("DELETE FROM tasks WHERE id = $1"), {id}); !st) return st;
        // Where a foreign key has already removed the dependants along with the task, this and the
        // next statement simply match nothing.
        if (auto st = run(*m_db, QStringLiteral("DELETE FROM subtasks WHERE task_id = $1"), {id}); !st)
            return st;
        return run(*m_db, QStringLiteral("DELETE FROM attachments WHERE task_id = $1"), {id});
    });
    if (!done) return failure(done.error());
    return changes;
}

// ---- Subtasks ----

Result<QList<Subtask>> SqliteRecordStore::getSubtasks(const QString &taskId) {
    // An empty task id asks for the subtasks of all tasks, the long read that is sorted in memory.
    // The list of one task is left to SQLite's ORDER BY; both give creation time ascending.
    if (taskId.isEmpty()) return selectAllSorted<Subtask>(*m_db, AllSubtasks, {nullptr, false, false});
    return selectAll<Subtask>(
        *m_db, QStringLiteral("SELECT * FROM subtasks WHERE task_id = $1 ORDER BY created_at ASC"), {taskId});
}

Status SqliteRecordStore::saveSubtask(const Subtask &s) {
    return upsert(*m_db, s);
}

Result<RecordChanges> SqliteRecordStore::deleteSubtask(const QString &id, bool fromSync) {
    return deleteOne<Subtask>(id, fromSync);
}

// ---- Attachments ----

Result<QList<Attachment>> SqliteRecordStore::getAttachments(const QString &taskId) {
    // An empty task id selects the attachments of all tasks, with their contents loaded as well;
    // `getAttachmentsWithoutContent` is the lighter read.
    if (taskId.isEmpty()) return selectAll<Attachment>(*m_db, AllAttachments);
    return selectAll<Attachment>(
        *m_db, QStringLiteral("SELECT * FROM attachments WHERE task_id = $1 ORDER BY created_at ASC"),
        {taskId});
}

// The attachment reader still asks for "content", so it relies on `Row` coping with a column the
// result does not have. Other columns added to the reader must be added to this list too.
Result<QList<Attachment>> SqliteRecordStore::getAttachmentsWithoutContent() {
    // The content column is left out: it is never turned into text here.
    return selectAll<Attachment>(
        *m_db, QStringLiteral("SELECT id, task_id, name, type, size, created_at FROM attachments "
                              "ORDER BY created_at ASC"));
}

Status SqliteRecordStore::saveAttachment(const Attachment &a) {
    return upsert(*m_db, a);
}

Result<RecordChanges> SqliteRecordStore::deleteAttachment(const QString &id, bool fromSync) {
    return deleteOne<Attachment>(id, fromSync);
}

// ---- Tombstones ----

Status SqliteRecordStore::trackDeletion(const QString &tableName, const QString &recordId) {
    // Gives only the table and the record id; the row's own id and deleted_at are left to the
    // table's definition.
    return run(*m_db, QStringLiteral("INSERT INTO deleted_records (table_name, record_id) VALUES ($1, $2)"),
               {tableName, recordId});
}

Result<QList<DeletedRecord>> SqliteRecordStore::getDeletedRecords() {
    // No ORDER BY, so callers must not rely on the order of the tombstones.
    return selectAll<DeletedRecord>(*m_db, QStringLiteral("SELECT * FROM deleted_records"));
}

Status SqliteRecordStore::clearDeletedRecords() {
    // Also removes tombstones written since the caller last read them. `removeDeletedRecords` is
    // the call for removing only those already dealt with.
    return run(*m_db, QStringLiteral("DELETE FROM deleted_records"), {});
}

Status SqliteRecordStore::removeDeletedRecords(const QList<DeletedRecord> &records) {
    if (records.isEmpty()) return success();
    return m_db->transaction([&]() -> Status {
        for (const DeletedRecord &r : records) {
            // With an id exactly that row goes. Without one, the oldest match goes: if rows 4 and
            // 9 name the same record, 4 is removed and 9 stays. If nothing matches, MIN gives
            // NULL, and a comparison with NULL selects no row.
            Status removed =
                r.id ? run(*m_db, QStringLiteral("DELETE FROM deleted_records WHERE id = $1"), {*r.id})
                     : run(*m_db,
                           QStringLiteral("DELETE FROM deleted_records WHERE id = (SELECT MIN(id) FROM "
                                          "deleted_records WHERE table_name = $1 AND record_id = $2)"),
                           {r.table_name, r.record_id});
            if (!removed) return removed;
        }
        return success();
    });
}

Status SqliteRecordStore::writeTogether(const std::function<Status()> &body) {
    // The body may call the deletes above, which open a transaction themselves, so `transaction()`
    // has to work when nested.
    return m_db->transaction(body);
}

Status SqliteRecordStore::visitProjects(const std::function<void(const Project &)> &onRecord) {
    return visitRows<Project>(*m_db, AllProjects, {}, onRecord);
}
Status SqliteRecordStore::visitTags(const std::function<void(const Tag &)> &onRecord) {
    return visitRows<Tag>(*m_db, AllTags, {}, onRecord);
}
// The sorting is left to SQLite here, unlike in `getTasks`, because sorting in memory would need
// the whole list that a visit avoids building.
Status SqliteRecordStore::visitTasks(const std::function<void(const Task &)> &onRecord) {
    return visitRows<Task>(*m_db, AllTasks, {}, onRecord);
}
Status SqliteRecordStore::visitSubtasks(const std::function<void(const Subtask &)> &onRecord) {
    return visitRows<Subtask>(*m_db, AllSubtasks, {}, onRecord);
}
Status SqliteRecordStore::visitAttachments(const std::function<void(const Attachment &)> &onRecord) {
    return visitRows<Attachment>(*m_db, AllAttachments, {}, onRecord);
}

Status SqliteRecordStore::setCreatedAt(const QString &tableName, const QString &id,
                                       const QString &createdAt) {
    static const QStringList tables = {QStringLiteral("projects"), QStringLiteral("tags"),
                                       QStringLiteral("tasks"), QStringLiteral("subtasks"),
                                       QStringLiteral("attachments")};
    // The name goes into the statement text below, so only the five listed tables are accepted;
    // "deleted_records", for example, is refused with an error.
    if (!tables.contains(tableName)) return failure(QStringLiteral("no table \"%1\"").arg(tableName));
    // Only %1 is replaced in the text; $1 and $2 stay as parameters for the time and the id. Call
    // this after saving the record, since an upsert over an existing row sets created_at anew.
    return run(*m_db, QStringLiteral("UPDATE %1 SET created_at = $1 WHERE id = $2").arg(tableName),
               {createdAt, id});
}

}  // namespace vantrel
