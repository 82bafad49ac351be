#pragma once

// One sync pass as the worker thread runs it, top to bottom (syncpass.cpp),
// and the state its stages share. Each stage is a function in a file of its
// own; it answers false when the pass ends there (its `problem` says why).
#include "cloudclient.h"
#include "recordstore.h"
#include "storeupdate.h"
#include "syncengine.h"
#include "synctables.h"
#include "synctracking.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

namespace vantrel {

class SyncRemote;

// What the interface thread and the worker share about the running pass.
struct PassControl {
    // Set by a sign-out (or the engine going): the pass stops, and no
    // transaction of it starts after this.
    std::atomic<bool> cancelled{false};
    // Held by the worker around each of its transactions; a sign-out takes
    // it after setting `cancelled`, so the transaction under way is the last.
    std::mutex writeLock;
};

// What the interface thread asks of one pass.
struct PassRequest {
    QString userId;
    bool fullRequested = false;
    // No pass completed since the sign-in (no time of a last pass).
    bool firstPass = false;
    int markStep = SyncEngine::MarkStep;
    // Test hooks; run on the interface thread while the worker waits.
    std::function<void()> afterMarkStep;
    std::function<void(const QString &)> applyHook;
};

// What a pass wrote here and removed, in the order it did so, by id.
struct ChangeLog {
    ChangeSet touched;

    template <typename T>
    void wrote(const QList<T> &records) {
        for (const T &r : records) touched.append({sync::Table<T>::index, r.id, false});
    }
    // What a delete took along, as it answered it (a project's sub-projects
    // and its tasks' project, a task's subtasks and attachments).
    void removed(const RecordChanges &gone) {
        const auto add = [this](int table, const QSet<QString> &ids) {
            for (const QString &id : ids) touched.append({table, id, true});
        };
        add(sync::Table<Project>::index, gone.removedProjects);
        add(sync::Table<Tag>::index, gone.removedTags);
        add(sync::Table<Task>::index, gone.removedTasks);
        add(sync::Table<Subtask>::index, gone.removedSubtasks);
        add(sync::Table<Attachment>::index, gone.removedAttachments);
        for (const QString &id : gone.unprojectedTasks) touched.append({sync::Table<Task>::index, id, false});
    }
};

// The state of one running pass, on the worker thread.
struct SyncPass {
    SyncPass(RecordStore &records, SyncTracking *tracking, SyncRemote &cloud, PassControl &control,
             const PassRequest &request)
        : records(records), tracking(tracking), cloud(cloud), control(control), request(request) {}

    RecordStore &records;
    // The database's record of what the cloud holds; null on page storage,
    // where every pass is a full one.
    SyncTracking *tracking;
    SyncRemote &cloud;
    PassControl &control;
    const PassRequest &request;
    // Runs a test hook on the interface thread and waits for it; false once cancelled.
    std::function<bool(const std::function<void()> &)> onInterface;
    // Tells the interface thread how far the pass got.
    std::function<void(int sent, int received)> progress;

    SyncSummary summary;
    QString problem;
    ChangeLog changes;

    // Every record sent and every row read (otherwise only the changes).
    bool full = true;
    bool firstPass = false;
    // The local lists as read before sending (a full pass).
    std::tuple<QList<Project>, QList<Tag>, QList<Task>, QList<Subtask>, QList<Attachment>> lists;
    template <typename T>
    QList<T> &local() {
        return std::get<QList<T>>(lists);
    }
    std::array<bool, 5> upsertOk{true, true, true, true, true};
    // Untouched sample records that give way to the user's cloud data.
    std::array<QSet<QString>, 5> givingWay;
    std::array<QJsonArray, 5> fetched;
    // Each table's marks (read before its records, so a change saved in
    // between stays marked), by id.
    std::array<QHash<QString, qint64>, 5> marks;
    // Ids confirmed here that the cloud no longer has (full pass: listed
    // before sending, so such records are not sent back).
    std::array<QSet<QString>, 5> goneElsewhere;
    // The newest modification time among the rows read, per table, how long
    // the reads took, and the server's clock in the answer to each table's
    // first page.
    std::array<QDateTime, 5> newest;
    qint64 readSpanMs = 0;
    std::array<QDateTime, 5> readFrom;

    [[nodiscard]] bool cancelled() const { return control.cancelled.load(); }
    // Runs `body` in one transaction, unless the pass is cancelled: then
    // nothing is written and it fails.
    Status write(const std::function<Status()> &body);
    // The pass ends: a local failure, a sign-out, or the cloud's refusal.
    bool unexpected(const QString &error);
    bool stopped();
    bool cloudFailed(const CloudError &error);
    void reportProgress() {
        if (progress) progress(summary.sent, summary.received);
    }
};

// Runs the pass; true when it completed.
bool runSyncPass(SyncPass &pass);

// A short, human reason of a failed request ("offline", ...).
QString problemOf(const CloudError &e);

// The stages, in the order the pass runs them.
namespace sync {
// Starting over for a user: every record here marked, a step at a time.
bool markEverything(SyncPass &pass);
// The tombstones go to the cloud; those whose delete succeeded go here.
bool sendTombstones(SyncPass &pass);
// A full pass: the local lists, each table's marks first.
bool readLocal(SyncPass &pass);
// The first pass after a sign-in: samples as seeded give way to a cloud
// that holds the user's data.
bool findSamplesGivingWay(SyncPass &pass);
// A full pass with tracking: ids confirmed here the cloud no longer has.
bool listGoneElsewhere(SyncPass &pass);
// The upload: every record read (full) or the marked ones.
bool sendAll(SyncPass &pass);
bool sendChanges(SyncPass &pass);
// The download: every row (full) or the rows changed since the last read.
bool download(SyncPass &pass);
// The rows with these ids (per table), as fetched rows to apply.
bool fetchByIds(SyncPass &pass, const std::array<QStringList, 5> &ids);
// The fetched rows written here, and the local records the cloud lacks.
bool applyFetched(SyncPass &pass);
// A pass of changes: rows deleted (or missed) in the cloud, by count and ids.
bool checkDeletions(SyncPass &pass);
}  // namespace sync

}  // namespace vantrel
