#pragma once

#include "result.h"
#include "storeupdate.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace vantrel {

class AppStore;
class CloudAccount;
class PageStorage;
struct PassControl;
class RecordStore;
struct SyncResult;
class SyncWorker;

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
// - a sign-out during the pass stops it: nothing of it is written after.
//
// The pass runs on a worker thread this engine owns (syncworker.h), with its
// own database connection and network client; this object, on the
// interface thread, starts it, relays its progress and applies its result
// to the AppStore (storeupdate.h).
class SyncEngine : public QObject {
    Q_OBJECT

public:
    SyncEngine(AppStore &store, RecordStore &records, PageStorage &pages, CloudAccount &account,
               QObject *parent = nullptr);
    // Stops a running pass (nothing more is written) and the worker thread.
    ~SyncEngine() override;

    // A full pass mends whatever drift the passes of changes may have left;
    // one runs at least this often (at the first pass after that long).
    static constexpr qint64 FullPassEverySecs = qint64{24} * 60 * 60;

    // The next pass sends every record and reads every row (`vantrel sync --full`).
    void requestFullPass() { m_fullRequested = true; }

    // The first pass after a sign-in marks every record here for sending a
    // step of this many records at a time, each step a transaction of its
    // own. `afterStep` runs on this thread between two steps while the pass
    // waits (tests change records there).
    static constexpr int MarkStep = 500;
    void setMarkStep(int records, std::function<void()> afterStep = {}) {
        m_markStep = records;
        m_afterMarkStep = std::move(afterStep);
    }

    // Runs on this thread, while the pass waits, once each table's apply has
    // read what is known here (its tombstones), before it writes anything
    // (tests change records there).
    void setApplyHook(std::function<void(const QString &table)> hook) { m_applyHook = std::move(hook); }

    // One pass for `userId`; answers true when it completed. Never fails
    // towards its caller: failures are logged.
    void syncDataWithCloud(const QString &userId, std::function<void(bool)> done);

    // Installs the pass into the account: after a pass the store shows what
    // it wrote; after a completed one the time of the last pass is stored
    // and shown.
    void install();

    [[nodiscard]] const SyncSummary &lastSummary() const { return m_summary; }
    // A short, human reason of the last failed pass ("offline", ...); empty after a success.
    [[nodiscard]] QString lastProblem() const { return m_problem; }
    // Bytes the worker's network client sent and received so far (what a
    // benchmark compares).
    [[nodiscard]] qint64 bytesSent() const { return m_bytesSent; }
    [[nodiscard]] qint64 bytesReceived() const { return m_bytesReceived; }

    // The text of "now" stored under "korvel_last_synced".
    static QString lastSyncedText(const QDateTime &now);

Q_SIGNALS:
    // Rows sent and received so far in the running pass.
    void progress(int sent, int received);
    void passFinished(bool ok);
    // The worker starts writing to the database from its own connection,
    // and, once the store shows what it wrote, whether another connection
    // (another process, or this thread) committed meanwhile: a watcher of
    // the database's change counter looks away in between.
    void passStarted();
    void storeUpdated(bool othersWrote);

private:
    void startWorker();
    void cancelPass();
    void passEnded(SyncResult result);
    void afterPass(const QString &userId, bool ok, std::function<void(Status)> done);

    AppStore &m_store;
    RecordStore &m_records;
    PageStorage &m_pages;
    CloudAccount &m_account;
    QString m_databasePath;
    bool m_fullRequested = false;
    int m_markStep = MarkStep;
    std::function<void()> m_afterMarkStep;
    std::function<void(const QString &)> m_applyHook;
    SyncSummary m_summary;
    QString m_problem;
    qint64 m_bytesSent = 0;
    qint64 m_bytesReceived = 0;

    std::shared_ptr<PassControl> m_control;
    QThread *m_thread = nullptr;
    SyncWorker *m_worker = nullptr;
    // The running pass: its user and who waits for it.
    QString m_passUser;
    std::function<void(bool)> m_passDone;
    // The last pass's change set and whether others wrote meanwhile, for the store.
    ChangeSet m_changes;
    bool m_othersWrote = false;
};

}  // namespace vantrel
