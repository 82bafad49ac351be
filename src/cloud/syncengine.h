#pragma once

#include "result.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace vantrel {

class AppStore;
class CloudAccount;
class PageStorage;
class RecordStore;
class SyncTracking;

// What one pass moved.
struct SyncSummary {
    int deleted = 0;               // cloud rows deleted for tombstones
    int sent = 0;                  // rows upserted
    int received = 0;              // fetched rows written locally
    int removed = 0;               // local records the cloud no longer has
    bool localChangeKept = false;  // a local change made during the pass won over the cloud copy

    [[nodiscard]] QString text() const;
};

// The two-way synchronisation of the signed-in user's records with the
// cloud tables. A full pass: send the tombstoned deletions, send every local
// record, fetch every cloud row, write the fetched rows locally and remove
// the local records the cloud no longer has.
//
// With the database's record of what the cloud holds (SyncTracking), most
// passes move only the changes: the tombstones, the records marked as
// changed here, and the rows the cloud changed since the last pass read
// (by their modification time); a row count per table tells when the ids
// must be compared to find rows deleted in the cloud. The full pass runs on
// the first pass after a sign-in, without such a record, once a day, and
// when asked for.
//
// Deletions: a record the cloud confirmed once and no longer has is
// deleted here (unless changed here since: then it goes up again); a record
// the cloud never confirmed is never deleted here, it is sent again.
//
// Beyond the plain algorithm, a pass never loses a change:
// - a tombstone is removed only once its cloud delete succeeded;
// - reads page through the whole table (the service cuts long answers);
// - a table whose upsert failed loses no local record in that pass;
// - a local record changed or deleted after the pass read it (by this
//   process or another) is neither overwritten nor revived nor removed: the
//   next pass sends it;
// - on the first pass after a sign-in, sample records still as seeded give
//   way to a cloud that already holds the user's data;
// - a sign-out during the pass abandons it before anything is written.
class SyncEngine : public QObject {
    Q_OBJECT

public:
    SyncEngine(AppStore &store, RecordStore &records, PageStorage &pages, CloudAccount &account,
               QObject *parent = nullptr);
    ~SyncEngine() override;

    // A full pass mends whatever drift the passes of changes may have left;
    // one runs at least this often (at the first pass after that long).
    static constexpr qint64 FullPassEverySecs = qint64{24} * 60 * 60;

    // The next pass sends every record and reads every row (`vantrel sync --full`).
    void requestFullPass() { m_fullRequested = true; }

    // The first pass after a sign-in marks every record here for sending a
    // step of this many records at a time, as many steps per turn of the
    // event loop as fit in a slice of it. `afterStep` runs between two
    // steps (tests change records there).
    static constexpr int MarkStep = 500;
    void setMarkStep(int records, std::function<void()> afterStep = {}) {
        m_markStep = records;
        m_afterMarkStep = std::move(afterStep);
    }

    // Runs once each table's apply has read what is known here (its
    // tombstones), before it writes anything (tests change records there).
    void setApplyHook(std::function<void(const QString &table)> hook) { m_applyHook = std::move(hook); }
    [[nodiscard]] const std::function<void(const QString &)> &applyHook() const { return m_applyHook; }

    // One pass for `userId`; answers true when it completed. Never fails
    // towards its caller: failures are logged.
    void syncDataWithCloud(const QString &userId, std::function<void(bool)> done);

    // Installs the pass into the account: after a completed pass the time of
    // the last pass is stored and shown and the AppStore reloaded.
    void install();

    [[nodiscard]] const SyncSummary &lastSummary() const { return m_summary; }
    // A short, human reason of the last failed pass ("offline", ...); empty after a success.
    [[nodiscard]] QString lastProblem() const { return m_problem; }

    // The text of "now" stored under "korvel_last_synced".
    static QString lastSyncedText(const QDateTime &now);

Q_SIGNALS:
    // Rows sent and received so far in the running pass.
    void progress(int sent, int received);
    void passFinished(bool ok);

public:
    // The state of one running pass, and what it wrote here (internal).
    struct Pass;
    struct ChangeLog;

private:
    void finish(const std::shared_ptr<Pass> &pass, bool ok);
    // After a completed pass of `userId`: the store shows what the pass
    // wrote here, then `then`.
    void updateStore(const QString &userId, std::function<void(Status)> then);

    AppStore &m_store;
    RecordStore &m_records;
    PageStorage &m_pages;
    CloudAccount &m_account;
    std::unique_ptr<SyncTracking> m_tracking;
    bool m_fullRequested = false;
    int m_markStep = MarkStep;
    std::function<void()> m_afterMarkStep;
    std::function<void(const QString &)> m_applyHook;
    SyncSummary m_summary;
    QString m_problem;
    // What the last completed pass wrote here, not yet in the store, and the
    // store's revision it was made against.
    std::unique_ptr<ChangeLog> m_changes;
    int m_changesFromRevision = -1;
};

}  // namespace vantrel
