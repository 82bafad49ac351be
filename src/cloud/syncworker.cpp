/*
 * Runs sync passes over a record store that the first run opens and later runs reuse. Each run
 * builds a fresh remote and pass around that store and the lasting network client, hands the pass
 * to runSyncPass and copies its outcome into the result. The setup's account and control are
 * dereferenced in run, so both must be set before it is called.
 */
#include "syncworker.h"

#include "cloudclient.h"
#include "cloudlog.h"
#include "database.h"
#include "pagerecordstore.h"
#include "pagestorage.h"
#include "sqliterecordstore.h"
#include "syncremote.h"
#include "synctracking.h"

namespace vantrel {

SyncWorker::SyncWorker(Setup setup) : m_setup(std::move(setup)) {}

SyncWorker::~SyncWorker() = default;

Status SyncWorker::open() {
    // m_records is set last but for the tracking, so a failed open leaves it null and the next run
    // tries again.
    if (m_records) return success();
    if (m_setup.databasePath.isEmpty()) {
        m_pages = std::make_unique<PageStorage>(m_setup.pagesPath);
        m_records = std::make_unique<PageRecordStore>(*m_pages);
        return success();
    }
    auto db = Database::open(m_setup.databasePath);
    if (!db) return failure(db.error());
    m_db = std::move(db).value();
    m_records = std::make_unique<SqliteRecordStore>(m_db);
    m_tracking = std::make_unique<SyncTracking>(*m_db);
    return success();
}

std::optional<qint64> SyncWorker::dataVersion() {
    // Page storage gets no tracking, so it has no version to give.
    if (!m_tracking) return std::nullopt;
    auto version = m_tracking->dataVersion();
    return version ? std::optional<qint64>(version.value()) : std::nullopt;
}

SyncResult SyncWorker::run(const PassRequest &request, const std::function<void(int, int)> &progress) {
    SyncResult result;
    if (Status opened = open(); !opened) {
        qCWarning(lcSync).noquote() << "[SyncEngine] Errore inaspettato durante la sincronizzazione:"
                                    << opened.error();
        result.problem = QStringLiteral("local data could not be read or written");
        return result;
    }
    // Made here, so its network manager lives on this thread.
    if (!m_client) m_client = std::make_unique<CloudClient>(m_setup.config);
    PassControl &control = *m_setup.control;
    SyncRemote remote(*m_client, *m_setup.account, request.userId, control.cancelled);
    SyncPass pass(*m_records, m_tracking.get(), remote, control, request);
    QObject *front = m_setup.front;
    pass.onInterface = [front, &control](const std::function<void()> &hook) {
        return askOn<bool>(front, control.cancelled,
                           [hook](const std::function<void(bool)> &done) {
                               hook();
                               done(true);
                           })
            .has_value();
    };
    pass.progress = progress;

    const std::optional<qint64> before = dataVersion();
    result.ok = runSyncPass(pass);
    const std::optional<qint64> after = dataVersion();
    // A version that cannot be read counts as a write by others: 41 before and 41 after gives
    // false, but a missing value on either side gives true, as with page storage.
    result.othersWrote = !before || !after || *before != *after;
    result.problem = pass.problem;
    result.summary = pass.summary;
    result.changes = std::move(pass.changes.touched);
    result.bytesSent = m_client->bytesSent();
    result.bytesReceived = m_client->bytesReceived();
    return result;
}

}  // namespace vantrel
