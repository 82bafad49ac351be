#pragma once

#include "result.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrel {

class Database;

// What the database knows about the cloud between two sync passes, kept in
// three tables beside the records:
// - sync_pending: the records changed here since the cloud last confirmed
//   them. Triggers on the five record tables mark every insert and update,
//   whoever writes (the program, the command line, an import), each mark
//   with a fresh random change number; a record stays marked until an upload
//   of it succeeded and it has not changed again since.
// - sync_confirmed: the ids the cloud holds as far as this device knows (it
//   took them from here, or they came from it).
// - sync_state: the user the two tables above belong to, and the pass's
//   notes (the high-water mark of each table's reads, the last full pass).
class SyncTracking {
public:
    explicit SyncTracking(Database &db) : m_db(db) {}

    // The tables and triggers; part of the database's set-up.
    static Status createSchema(Database &db);

    // One mark: a record changed here and not yet confirmed by the cloud.
    struct Mark {
        QString id;
        qint64 change = 0;
    };

    // The user whose cloud the tables describe; empty for none (a new or
    // older database, or one never synchronised).
    Result<QString> owner();
    // Starts over for `userId`: nothing confirmed, no notes, and every
    // record here marked, so the next upload sends all of them.
    Status restart(const QString &userId);

    Result<std::optional<QString>> note(const QString &key);
    Status setNote(const QString &key, const QString &value);

    Result<QList<Mark>> marks(const QString &table);
    Result<bool> isMarked(const QString &table, const QString &id);
    // Marks `id` (to be sent again).
    Status mark(const QString &table, const QString &id);
    // Drops the mark of `id` whatever its change number: the record here is
    // what the cloud holds (the pass just wrote it).
    Status unmark(const QString &table, const QString &id);

    // The cloud took these records: each mark goes unless the record changed
    // again since it was read, and each id counts as confirmed.
    Status confirmSent(const QString &table, const QList<Mark> &sent);
    // These ids are in the cloud.
    Status confirm(const QString &table, const QStringList &ids);
    // These ids are no longer in the cloud.
    Status unconfirm(const QString &table, const QStringList &ids);
    Result<QSet<QString>> confirmed(const QString &table);
    Result<qint64> confirmedCount(const QString &table);

private:
    Database &m_db;
};

}  // namespace vantrel
