/*
 * Drives a sync pass from the interface thread while a worker thread does the reading, sending and
 * writing. The function installed in the account starts a pass; the worker's progress and result
 * come back as queued calls, and the result is then shown in the store before the account gets its
 * answer. The two threads share m_control, which carries the cancel flag and the write lock. The
 * other members describe a single pass, so a second one must not start before the first has ended.
 */
#include "syncengine.h"

#include "appstore.h"
#include "clock.h"
#include "cloudaccount.h"
#include "cloudlog.h"
#include "database.h"
#include "pagestorage.h"
#include "sqliterecordstore.h"
#include "storeupdate.h"
#include "syncworker.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace vantrel {

Q_LOGGING_CATEGORY(lcSync, "vantrel.sync")

QString SyncSummary::text() const {
    return QStringLiteral("sent %1, received %2, deleted %3 in the cloud and %4 here")
        .arg(sent)
        .arg(received)
        .arg(deleted)
        .arg(removed);
}

// The date follows the user's locale, so this text is for display; afterPass stores the same
// moment in UTC ISO form beside it.
QString SyncEngine::lastSyncedText(const QDateTime &now) {
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(now.time(), QStringLiteral("HH:mm:ss"));
}

SyncEngine::SyncEngine(AppStore &store, RecordStore &records, PageStorage &pages, CloudAccount &account,
                       QObject *parent)
    : QObject(parent),
      m_store(store),
      m_records(records),
      m_pages(pages),
      m_account(account),
      m_control(std::make_shared<PassControl>()) {
    // The worker opens its own connection to the same database; page storage
    // (when the database cannot be opened) it reads from the same file.
    if (auto *sqlite = dynamic_cast<SqliteRecordStore *>(&records))
        m_databasePath = sqlite->database().path();
    connect(&m_account, &CloudAccount::signingOut, this, &SyncEngine::cancelPass);
    // An empty m_passUser means no pass is running. A session change that keeps the same user id
    // leaves the pass alone.
    connect(&m_account, &CloudAccount::sessionChanged, this, [this] {
        if (!m_passUser.isEmpty() && m_account.userId() != m_passUser) cancelPass();
    });
}

SyncEngine::~SyncEngine() {
    if (!m_thread) return;
    // Cancelling comes first because quit() takes effect only once the worker's current call
    // returns, and wait() blocks until then.
    cancelPass();
    m_thread->quit();
    m_thread->wait();
}

void SyncEngine::startWorker() {
    if (m_thread) return;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("sync"));
    CloudClient *client = m_account.client();
    m_worker = new SyncWorker({m_databasePath, m_pages.filePath(), client ? client->config() : CloudConfig{},
                               &m_account, this, m_control});
    // The worker has no parent, since Qt does not move an object with a parent to another thread.
    // It is deleted through the thread's finished signal.
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

void SyncEngine::cancelPass() {
    // The flag is set before the lock is taken because SyncPass::write checks for cancellation
    // after taking the same lock. In the other order a write could slip in between; this way the
    // caller waits for one transaction at most.
    m_control->cancelled = true;
    // The transaction under way (if any) ends; none starts after it.
    const std::lock_guard waited(m_control->writeLock);
}

void SyncEngine::syncDataWithCloud(const QString &userId, std::function<void(bool)> done) {
    startWorker();
    PassRequest request;
    request.userId = userId;
    // Cleared as it is read, so one request asks for one full pass, whatever its outcome.
    request.fullRequested = std::exchange(m_fullRequested, false);
    // afterPass stores this key only after a completed pass, so a first pass that failed is
    // followed by another first pass.
    request.firstPass = !m_pages.getItem(CloudAccount::LastSyncedKey).has_value();
    request.markStep = m_markStep;
    request.afterMarkStep = m_afterMarkStep;
    request.applyHook = m_applyHook;
    // Reset before the work is queued: a flag left from an earlier cancel would stop this pass at
    // its first stage.
    m_control->cancelled = false;
    m_passUser = userId;
    m_passDone = std::move(done);
    Q_EMIT passStarted();
    SyncWorker *worker = m_worker;
    SyncEngine *front = this;  // outlives the pass: the destructor waits for the thread
    QMetaObject::invokeMethod(
        worker,
        [worker, front, request] {
            SyncResult result = worker->run(request, [front](int sent, int received) {
                QMetaObject::invokeMethod(
                    front, [front, sent, received] { Q_EMIT front->progress(sent, received); },
                    Qt::QueuedConnection);
            });
            // Posted after the progress calls to the same object, so Qt delivers it after them.
            QMetaObject::invokeMethod(
                front, [front, result = std::move(result)]() mutable { front->passEnded(std::move(result)); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void SyncEngine::passEnded(SyncResult result) {
    m_summary = result.summary;
    m_problem = result.ok ? QString() : result.problem;
    m_bytesSent = result.bytesSent;
    m_bytesReceived = result.bytesReceived;
    m_changes = std::move(result.changes);
    m_othersWrote = result.othersWrote;
    m_passUser.clear();
    // Taken out of the member before anyone is told, so a listener that starts another pass does
    // not have its callback overwritten or called here.
    const auto done = std::exchange(m_passDone, {});
    Q_EMIT passFinished(result.ok);
    if (done) done(result.ok);
}

// After a pass of `userId` (completed or not): the store shows what it
// wrote here, then `done`.
void SyncEngine::afterPass(const QString &userId, bool ok, std::function<void(Status)> done) {
    // Taken even when the pass failed: the steps it committed before failing stay in the database
    // and the store has to show them.
    ChangeSet changes = std::exchange(m_changes, {});
    const bool othersWrote = m_othersWrote;
    QPointer<SyncEngine> self(this);
    // Every way out of afterPass ends here, so each storeUpdated answers a passStarted. If the
    // engine is gone by then, the caller still gets its answer.
    auto finished = [self, othersWrote, done](Status st) {
        if (self) Q_EMIT self->storeUpdated(othersWrote);
        done(std::move(st));
    };
    // A sign-out since: the local data is the sample data again.
    if (m_account.userId() != userId) return finished(failure(QStringLiteral("signed out")));
    if (ok) {
        const QDateTime now = m_store.clock().now();
        const QString text = lastSyncedText(now);
        Status stored = m_pages.setItem(CloudAccount::LastSyncedKey, text);
        if (stored)
            stored = m_pages.setItem(CloudAccount::LastSyncedUtcKey, now.toUTC().toString(Qt::ISODate));
        if (!stored) qCWarning(lcSync).noquote() << "Failed to sync:" << stored.error();
        m_store.setLastSyncedAt(text);
    }
    const QString problem = m_problem.isEmpty() ? QStringLiteral("failed") : m_problem;
    // A load failure turns a completed pass into a failed one. If the pass itself had failed, its
    // own problem, such as "offline", is reported and the load error is just logged.
    auto updated = [ok, problem, finished](const Status &loaded) {
        if (!loaded) {
            qCWarning(lcSync).noquote() << "Failed to sync:" << loaded.error();
            if (ok) return finished(failure(QStringLiteral("local data could not be read or written")));
        }
        finished(ok ? success() : failure(problem));
    };
    // Page storage has no index to read records by: it is read whole (it
    // holds few records).
    if (m_databasePath.isEmpty()) {
        if (changes.isEmpty()) return updated(success());
        return updated(m_store.loadAllData());
    }
    updateStore(this, m_store, m_records, std::move(changes), updated);
}

void SyncEngine::install() {
    // The unique connection keeps a repeated install from reporting progress twice.
    connect(this, &SyncEngine::progress, &m_account, &CloudAccount::reportSyncProgress, Qt::UniqueConnection);
    QPointer<SyncEngine> self(this);
    m_account.setSyncPass([self](CloudAccount &account, std::function<void(Status)> done) {
        if (!self) return done(failure(QStringLiteral("the sync engine is gone")));
        // Fixed at the start, so that afterPass can tell whether another user, or none, is signed
        // in by the end.
        const QString userId = account.userId();
        self->syncDataWithCloud(userId, [self, userId, done](bool ok) {
            if (!self) return done(failure(QStringLiteral("the sync engine is gone")));
            self->afterPass(userId, ok, [self, done](const Status &st) {
                done(st);
                // A change another writer made during the pass goes up at once.
                if (st && self && self->m_summary.localChangeKept) {
                    // Runs from the event loop, after done has returned, and is dropped if the
                    // account is destroyed first. Asking for success keeps a failing pass from
                    // restarting itself at once.
                    QTimer::singleShot(0, &self->m_account, [self] {
                        if (self) self->m_account.triggerSync({});
                    });
                }
            });
        });
    });
}

}  // namespace vantrel
