#pragma once

#include "result.h"

#include <QHash>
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
//   took them from here, or they came from it), each with the cloud's
//   modification time of the copy this device last wrote or read, when known.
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
    // Starting over for a user: nothing confirmed, no notes, and every
    // record here marked, so the next upload sends all of them. A few
    // records at a time, for a caller that keeps an event loop turning in
    // between (30 000 records marked at once hold it for tens of
    // milliseconds). Each step is a transaction of its own, so another
    // writer (this process between two steps, or another one) is never held
    // for long, and what it writes meanwhile is marked by the triggers as
    // ever. The first step forgets what the cloud confirmed and every note,
    // the owner with it; only the last step names the new owner, so a
    // restart cut short (a sign-out, the program closed) leaves no owner
    // and the next pass starts over again.
    class Restart {
    public:
        Restart(SyncTracking &tracking, QString userId) : m_tracking(tracking), m_userId(std::move(userId)) {}

        // One step, marking at most `records` records; true once every
        // record is marked and the owner written.
        Result<bool> step(int records);

    private:
        SyncTracking &m_tracking;
        QString m_userId;
        int m_table = -1;  // the table being marked; -1 before the first step
        QString m_after;   // the last id marked in it
    };

    Result<std::optional<QString>> note(const QString &key);
    Status setNote(const QString &key, const QString &value);

    Result<QList<Mark>> marks(const QString &table);
    // Up to `limit` marks of the table after `afterId`, by id.
    Result<QList<Mark>> marksAfter(const QString &table, const QString &afterId, int limit);
    Result<bool> isMarked(const QString &table, const QString &id);
    // Marks `id` (to be sent again).
    Status mark(const QString &table, const QString &id);
    // Drops the mark of `id` whatever its change number: the record here is
    // what the cloud holds (the pass just wrote it).
    Status unmark(const QString &table, const QString &id);

    // The cloud's modification times (its `updated_at`, as it wrote them) by id.
    using Stamps = QHash<QString, QString>;

    // The cloud took these records: each mark goes unless the record changed
    // again since it was read, and each id counts as confirmed, with the
    // cloud's stamp of it when `stamps` has one.
    Status confirmSent(const QString &table, const QList<Mark> &sent, const Stamps &stamps = {});
    // These ids are in the cloud (with these stamps where known).
    Status confirm(const QString &table, const QStringList &ids, const Stamps &stamps = {});
    // The ids of the cloud's rows `cloud` whose stamp differs from the one
    // confirmed here (changed since this device last wrote or read them), or
    // that are not here.
    Result<QStringList> unknownStamps(const QString &table, const Stamps &cloud);
    // A tombstone of the record is waiting to go to the cloud.
    Result<bool> tombstoned(const QString &table, const QString &id);
    // These ids are no longer in the cloud.
    Status unconfirm(const QString &table, const QStringList &ids);
    Result<QSet<QString>> confirmed(const QString &table);
    // Up to `limit` confirmed ids of the table after `afterId`, by id.
    Result<QStringList> confirmedAfter(const QString &table, const QString &afterId, int limit);
    Result<qint64> confirmedCount(const QString &table);

    // SQLite's data_version on this connection: it moves when another
    // connection (of this process or another one) has committed since this
    // one last looked.
    Result<qint64> dataVersion();

private:
    Database &m_db;
};

}  // namespace vantrel
