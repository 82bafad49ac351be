/*
 * Keeps the sync bookkeeping in SQLite: which local records still wait for upload, which ids the
 * cloud is known to hold, and a few notes by key. Triggers set up by createSchema() do the marking
 * when a record table is written, so writers need not call in here. An upload reads marks with
 * their change numbers and hands them back to confirmSent(), which drops only those still
 * unchanged. Restart walks the same tables in small transactions to mark everything for a new
 * owner. Errors come back as Status or Result, and the first one ends the operation.
 */
#include "synctracking.h"

#include "database.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <iterator>

namespace vantrel {

namespace {

// The names are pasted into SQL as they stand, and Restart keeps its place as an index into this
// array, so the order must not change while a restart is running.
constexpr const char *RecordTables[] = {"projects", "tags", "tasks", "subtasks", "attachments"};
const QString OwnerKey = QStringLiteral("owner");

// Keeps only the error of exec(), for statements whose result does not matter.
Status run(Database &db, const QString &sql, const QVariantList &values = {}) {
    if (auto r = db.exec(sql, values); !r) return failure(r.error());
    return success();
}

}  // namespace

// The record tables must exist first, since SQLite refuses a trigger on a table it does not have.
// Each statement checks for what is already there, so running this at every start, or again after
// a failure, is harmless. By the same rule an existing trigger is left as it is: a changed trigger
// body here reaches an older database only if the old trigger is dropped.
Status SyncTracking::createSchema(Database &db) {
    const char *const tables[] = {
        "CREATE TABLE IF NOT EXISTS sync_pending (table_name TEXT NOT NULL, record_id TEXT NOT NULL, "
        "change INTEGER NOT NULL, PRIMARY KEY (table_name, record_id)) WITHOUT ROWID",
        "CREATE TABLE IF NOT EXISTS sync_confirmed (table_name TEXT NOT NULL, record_id TEXT NOT NULL, "
        "stamp TEXT, PRIMARY KEY (table_name, record_id)) WITHOUT ROWID",
        "CREATE TABLE IF NOT EXISTS sync_state (key TEXT PRIMARY KEY, value TEXT)",
    };
    for (const char *sql : tables) {
        if (Status st = run(db, QString::fromLatin1(sql)); !st) return st;
    }
    // A database from before the cloud's stamps were kept gains their column.
    bool stamped = false;
    Status st =
        db.forEach(QStringLiteral("SELECT 1 FROM pragma_table_info('sync_confirmed') WHERE name = 'stamp'"),
                   {}, [&](const Row &) { stamped = true; });
    if (!st) return st;
    if (!stamped) {
        if (Status added = run(db, QStringLiteral("ALTER TABLE sync_confirmed ADD COLUMN stamp TEXT"));
            !added)
            return added;
    }
    for (const char *table : RecordTables) {
        const QString t = QString::fromLatin1(table);
        // An upsert, not INSERT OR REPLACE: inside a trigger the conflict
        // rule of the statement that fired it would win over OR REPLACE.
        const QString markNew = QStringLiteral(
                                    "INSERT INTO sync_pending (table_name, record_id, change) "
                                    "VALUES ('%1', NEW.id, random()) ON CONFLICT (table_name, record_id) "
                                    "DO UPDATE SET change = excluded.change;")
                                    .arg(t);
        // For tasks this gives tasks_sync_added, tasks_sync_changed and tasks_sync_removed. The
        // last one takes the mark away, as a deleted record has no content left to upload; its row
        // in sync_confirmed stays until unconfirm().
        const QString statements[] = {
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_sync_added AFTER INSERT ON %1 BEGIN %2 END")
                .arg(t, markNew),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_sync_changed AFTER UPDATE ON %1 BEGIN %2 END")
                .arg(t, markNew),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_sync_removed AFTER DELETE ON %1 BEGIN "
                           "DELETE FROM sync_pending WHERE table_name = '%1' AND record_id = OLD.id; END")
                .arg(t),
        };
        for (const QString &sql : statements) {
            if (Status st = run(db, sql); !st) return st;
        }
    }
    return success();
}

// No note and an empty note both come back as an empty string; only a failed read is an error.
Result<QString> SyncTracking::owner() {
    auto value = note(OwnerKey);
    if (!value) return failure(value.error());
    return value.value().value_or(QString());
}

// With five empty tables, the first call clears, the next five each pass one table, and the sixth
// call in all writes the owner and returns true. Once finished, further calls change nothing and
// return true.
Result<bool> SyncTracking::Restart::step(int records) {
    constexpr int Tables = static_cast<int>(std::size(RecordTables));
    if (m_table >= Tables) return true;
    Database &db = m_tracking.m_db;
    // Where the step leaves off; kept only once its transaction is in.
    const int limit = std::max(records, 1);
    int table = m_table;
    QString after = m_after;
    Status st = db.transaction([&]() -> Status {
        // This step only forgets; marking begins with the next call, at index 0. The old owner
        // goes in the same transaction as the confirmations, so no reader finds that owner beside
        // an emptied table.
        if (table < 0) {
            if (Status st = run(db, QStringLiteral("DELETE FROM sync_confirmed")); !st) return st;
            if (Status st = run(db, QStringLiteral("DELETE FROM sync_state")); !st) return st;
            table = 0;
            return success();
        }
        const QLatin1String name(RecordTables[table]);
        // The step's range of ids, then every record in it marked (a mark
        // already there gets a fresh change number: an upload that read the
        // old one does not take it away).
        qint64 count = 0;
        QString last;
        // The inner query picks the page and the outer one measures it. After id b with a limit of
        // 2, the ids c, d and e give count 2 and last d. On an empty page max(id) is NULL, so last
        // is used only when count is above 0.
        Status st = db.forEach(
            QStringLiteral(
                "SELECT count(*), max(id) FROM (SELECT id FROM %1 WHERE id > $1 ORDER BY id LIMIT $2)")
                .arg(name),
            {after, limit}, [&](const Row &row) {
                count = row.integer(0);
                last = row.text(1);
            });
        if (!st) return st;
        if (count > 0) {
            // Marks by range instead of id by id. The range matches the page just counted because
            // both statements run in one transaction. OR REPLACE works here, as no outer statement
            // can override its conflict rule.
            st = run(db,
                     QStringLiteral("INSERT OR REPLACE INTO sync_pending (table_name, record_id, change) "
                                    "SELECT '%1', id, random() FROM %1 WHERE id > $1 AND id <= $2")
                         .arg(name),
                     {after, last});
            if (!st) return st;
            after = last;
        }
        // A full page may have more behind it, so the table is kept. With a limit of 2, five
        // records take pages of 2, 2 and 1; four take 2, 2 and an empty one that only moves on.
        if (count == limit) return success();
        ++table;
        after.clear();
        if (table < Tables) return success();
        // Reached only after the last table, in the transaction that marks its final page, so an
        // owner on record means the marking is complete.
        return m_tracking.setNote(OwnerKey, m_userId);
    });
    // After a failure m_table and m_after still hold the old place, so calling again repeats the
    // same step.
    if (!st) return failure(st.error());
    m_table = table;
    m_after = after;
    return m_table >= Tables;
}

// An empty optional means the key has no row, which is different from a failed read and from a
// note holding an empty string.
Result<std::optional<QString>> SyncTracking::note(const QString &key) {
    std::optional<QString> value;
    Status st = m_db.forEach(QStringLiteral("SELECT value FROM sync_state WHERE key = $1"), {key},
                             [&](const Row &row) { value = row.text(0); });
    if (!st) return failure(st.error());
    return value;
}

// The key is the primary key, so a second write replaces the first value.
Status SyncTracking::setNote(const QString &key, const QString &value) {
    return run(m_db, QStringLiteral("INSERT OR REPLACE INTO sync_state (key, value) VALUES ($1, $2)"),
               {key, value});
}

// Loads every mark of the table at once; marksAfter() reads them in pages.
Result<QList<SyncTracking::Mark>> SyncTracking::marks(const QString &table) {
    QList<Mark> out;
    Status st = m_db.forEach(
        QStringLiteral("SELECT record_id, change FROM sync_pending WHERE table_name = $1 ORDER BY record_id"),
        {table}, [&](const Row &row) {
            out.append({row.text(0), row.integer(1)});
        });
    if (!st) return failure(st.error());
    return out;
}

// To page through, pass the last id received as afterId. Going by id and not by offset means that
// marks confirmed between two calls do not shift the next page and cause others to be skipped.
Result<QList<SyncTracking::Mark>> SyncTracking::marksAfter(const QString &table, const QString &afterId,
                                                           int limit) {
    QList<Mark> out;
    Status st =
        m_db.forEach(QStringLiteral("SELECT record_id, change FROM sync_pending WHERE table_name = $1 "
                                    "AND record_id > $2 ORDER BY record_id LIMIT $3"),
                     {table, afterId, limit}, [&](const Row &row) {
                         out.append({row.text(0), row.integer(1)});
                     });
    if (!st) return failure(st.error());
    return out;
}

Result<bool> SyncTracking::isMarked(const QString &table, const QString &id) {
    bool marked = false;
    Status st =
        m_db.forEach(QStringLiteral("SELECT 1 FROM sync_pending WHERE table_name = $1 AND record_id = $2"),
                     {table, id}, [&](const Row &) { marked = true; });
    if (!st) return failure(st.error());
    return marked;
}

// Replacing an existing mark gives it a new change number, so an upload already under way with the
// old number cannot clear it.
Status SyncTracking::mark(const QString &table, const QString &id) {
    return run(m_db,
               QStringLiteral("INSERT OR REPLACE INTO sync_pending (table_name, record_id, change) "
                              "VALUES ($1, $2, random())"),
               {table, id});
}

// Call this after writing the cloud's copy, because that write fires the triggers and sets the
// mark. A local change made between the write and this call would lose its mark as well, so keep
// both in one transaction.
Status SyncTracking::unmark(const QString &table, const QString &id) {
    return run(m_db, QStringLiteral("DELETE FROM sync_pending WHERE table_name = $1 AND record_id = $2"),
               {table, id});
}

namespace {

// Confirms `id` with the cloud's stamp of it (none: unknown, so the next
// read of the row's changes takes it whole).
Status confirmOne(Database &db, const QString &table, const QString &id, const QString &stamp) {
    // An empty stamp is stored as NULL, which the equality test in unknownStamps() does not match.
    // The upsert also replaces a stamp kept earlier, so confirming without one forgets it.
    return run(db,
               QStringLiteral("INSERT INTO sync_confirmed (table_name, record_id, stamp) VALUES ($1, $2, $3) "
                              "ON CONFLICT (table_name, record_id) DO UPDATE SET stamp = excluded.stamp"),
               {table, id, stamp.isEmpty() ? QVariant() : QVariant(stamp)});
}

}  // namespace

// The whole batch shares one transaction, so a mark does not disappear without its confirmation.
Status SyncTracking::confirmSent(const QString &table, const QList<Mark> &sent, const Stamps &stamps) {
    return m_db.transaction([&]() -> Status {
        for (const Mark &m : sent) {
            // Say a record was read with change 7 and edited during the upload, so that its mark
            // now holds 9. The DELETE asks for 7, matches nothing and is no error; mark 9 stays
            // for the next upload.
            if (Status st = run(m_db,
                                QStringLiteral("DELETE FROM sync_pending WHERE table_name = $1 AND "
                                               "record_id = $2 AND change = $3"),
                                {table, m.id, m.change});
                !st)
                return st;
            // Confirmed even when the mark stayed, since the cloud does hold a copy. An id missing
            // from stamps yields an empty string, stored as unknown.
            if (Status st = confirmOne(m_db, table, m.id, stamps.value(m.id)); !st) return st;
        }
        return success();
    });
}

// Leaves marks alone, unlike confirmSent(): a record can be confirmed and still wait for upload.
Status SyncTracking::confirm(const QString &table, const QStringList &ids, const Stamps &stamps) {
    return m_db.transaction([&]() -> Status {
        for (const QString &id : ids) {
            if (Status st = confirmOne(m_db, table, id, stamps.value(id)); !st) return st;
        }
        return success();
    });
}

Result<QStringList> SyncTracking::unknownStamps(const QString &table, const Stamps &cloud) {
    QStringList out;
    // Nothing to compare, so neither the table name nor the database is looked at.
    if (cloud.isEmpty()) return out;
    // The record tables are named as the cloud's; the name goes into the
    // statement, so only they are taken.
    static const QStringList RecordTables{QStringLiteral("projects"), QStringLiteral("tags"),
                                          QStringLiteral("tasks"), QStringLiteral("subtasks"),
                                          QStringLiteral("attachments")};
    // The list just above repeats the five names of the file's array and hides it inside this
    // method, so a new record table has to be added to both.
    if (!RecordTables.contains(table)) return failure(QStringLiteral("unknown table %1").arg(table));
    // One statement over the whole list, handed over as a JSON object. A
    // stamp counts as known only while the record is here: one removed here
    // without a tombstone (another process's pass saw it missing from the
    // cloud in the moment before its upload landed) is fetched again.
    QJsonObject stamps;
    for (auto it = cloud.constBegin(); it != cloud.constEnd(); ++it) stamps.insert(it.key(), it.value());
    // If the cloud lists a with stamp 5, b with 6 and c with 7, while a is confirmed at 5, b at 4
    // and c not at all, then b and c are returned. Were a gone from its record table, it would be
    // returned too.
    Status st = m_db.forEach(
        QStringLiteral(
            "SELECT j.key FROM json_each($2) AS j WHERE NOT EXISTS (SELECT 1 FROM sync_confirmed AS c "
            "WHERE c.table_name = $1 AND c.record_id = j.key AND c.stamp = j.value) "
            "OR NOT EXISTS (SELECT 1 FROM %1 AS r WHERE r.id = j.key)")
            .arg(table),
        {table, QString::fromUtf8(QJsonDocument(stamps).toJson(QJsonDocument::Compact))},
        [&](const Row &row) { out.append(row.text(0)); });
    if (!st) return failure(st.error());
    return out;
}

// Reads deleted_records, a table createSchema() does not create, so it must already exist.
Result<bool> SyncTracking::tombstoned(const QString &table, const QString &id) {
    bool found = false;
    Status st = m_db.forEach(
        QStringLiteral("SELECT 1 FROM deleted_records WHERE table_name = $1 AND record_id = $2 LIMIT 1"),
        {table, id}, [&](const Row &) { found = true; });
    if (!st) return failure(st.error());
    return found;
}

// An id that was not confirmed is no error. Marks are not touched, so a marked record is still due
// for upload.
Status SyncTracking::unconfirm(const QString &table, const QStringList &ids) {
    return m_db.transaction([&]() -> Status {
        for (const QString &id : ids) {
            if (Status st = run(m_db,
                                QStringLiteral("DELETE FROM sync_confirmed WHERE table_name = $1 AND "
                                               "record_id = $2"),
                                {table, id});
                !st)
                return st;
        }
        return success();
    });
}

// Loads all ids for quick lookup, in no particular order; confirmedAfter() gives them sorted and
// in pages.
Result<QSet<QString>> SyncTracking::confirmed(const QString &table) {
    QSet<QString> out;
    Status st = m_db.forEach(QStringLiteral("SELECT record_id FROM sync_confirmed WHERE table_name = $1"),
                             {table}, [&](const Row &row) { out.insert(row.text(0)); });
    if (!st) return failure(st.error());
    return out;
}

// Pages like marksAfter(): pass the last id received to get the next ones.
Result<QStringList> SyncTracking::confirmedAfter(const QString &table, const QString &afterId, int limit) {
    QStringList out;
    Status st = m_db.forEach(QStringLiteral("SELECT record_id FROM sync_confirmed WHERE table_name = $1 AND "
                                            "record_id > $2 ORDER BY record_id LIMIT $3"),
                             {table, afterId, limit}, [&](const Row &row) { out.append(row.text(0)); });
    if (!st) return failure(st.error());
    return out;
}

Result<qint64> SyncTracking::confirmedCount(const QString &table) {
    qint64 count = 0;
    Status st = m_db.forEach(QStringLiteral("SELECT count(*) FROM sync_confirmed WHERE table_name = $1"),
                             {table}, [&](const Row &row) { count = row.integer(0); });
    if (!st) return failure(st.error());
    return count;
}

// Commits made on this connection do not move the number. It means something only when compared
// with an earlier value from the same connection: a difference says someone else has committed.
Result<qint64> SyncTracking::dataVersion() {
    qint64 version = 0;
    if (Status read = m_db.forEach(QStringLiteral("PRAGMA data_version"), {},
                                   [&version](const Row &row) { version = row.integer(0); });
        !read)
        return failure(read.error());
    return version;
}

}  // namespace vantrel
