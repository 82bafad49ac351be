#pragma once

// The sync pass's side of the worker thread: its own connection to the
// database (or its own page storage), record store and tracking, and its own
// network client, all made and used on the worker thread.
#include "cloudconfig.h"
#include "recordstore.h"
#include "storeupdate.h"
#include "syncengine.h"
#include "syncpass.h"

#include <QObject>

#include <memory>

namespace vantrel {

class CloudAccount;
class CloudClient;
class Database;
class PageStorage;
class SyncTracking;

// What one pass answers the interface thread.
struct SyncResult {
    bool ok = false;
    QString problem;
    SyncSummary summary;
    // What the pass wrote and removed here, in order.
    ChangeSet changes;
    // Another connection committed to the database while the pass ran.
    bool othersWrote = false;
    // The worker's network client's counts so far.
    qint64 bytesSent = 0;
    qint64 bytesReceived = 0;
};

class SyncWorker : public QObject {
    Q_OBJECT

public:
    struct Setup {
        QString databasePath;  // empty: the records live in page storage
        QString pagesPath;
        CloudConfig config;
        CloudAccount *account = nullptr;
        // Where test hooks and progress run (the engine, on the interface thread).
        QObject *front = nullptr;
        std::shared_ptr<PassControl> control;
    };
    explicit SyncWorker(Setup setup);
    ~SyncWorker() override;

    // One pass, on the worker thread; `progress` is called from it.
    SyncResult run(const PassRequest &request, const std::function<void(int, int)> &progress);

private:
    Status open();
    // The database's change counter as this connection sees it.
    [[nodiscard]] std::optional<qint64> dataVersion();

    Setup m_setup;
    std::shared_ptr<Database> m_db;
    std::unique_ptr<PageStorage> m_pages;
    std::unique_ptr<RecordStore> m_records;
    std::unique_ptr<SyncTracking> m_tracking;
    std::unique_ptr<CloudClient> m_client;
};

}  // namespace vantrel
