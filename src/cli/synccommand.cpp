#include "synccommand.h"

#include "appstore.h"
#include "cli.h"
#include "clock.h"
#include "cloudaccount.h"
#include "cloudconfig.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "paths.h"
#include "recordstore.h"
#include "secretstore.h"
#include "syncengine.h"

#include <QDateTime>
#include <QEventLoop>

#include <optional>

namespace vantrel {

int runSyncCommand(QTextStream &out, QTextStream &err, bool full) {
    const CloudConfig config = loadCloudConfig();
    if (!config.isConfigured()) {
        err << "vantrel: " << config.problem << '\n';
        return CliNotSignedIn;
    }
    SystemClock clock;
    PageStorage pages(pageStoragePath());
    std::shared_ptr<Database> db = initDatabase(databasePath(), pages, clock.now());
    std::unique_ptr<RecordStore> records = makeRecordStore(db, pages);
    AppStore store(*records, pages, clock);
    (void)store.loadAllData();
    CloudAccount account(store, pages, config, std::make_unique<KeychainSecretStore>(dataDirectory()),
                         db ? databasePath() : QString());

    QEventLoop loop;
    bool restored = false;
    account.restoreSession([&] {
        restored = true;
        loop.quit();
    });
    if (!restored) loop.exec();
    if (!account.signedIn()) {
        err << "vantrel: nobody is signed in\n";
        return CliNotSignedIn;
    }

    SyncEngine engine(store, *records, pages, account);
    engine.install();
    if (full) engine.requestFullPass();
    std::optional<bool> ok;
    QObject::connect(&engine, &SyncEngine::passFinished, &loop, [&](bool passed) {
        ok = passed;
        // A pass that met another writer's change is followed by one more.
        if (!store.isSyncing()) loop.quit();
    });
    QObject::connect(&store, &AppStore::isSyncingChanged, &loop, [&] {
        if (ok && !store.isSyncing()) loop.quit();
    });
    account.triggerSync();
    if (!ok || store.isSyncing()) loop.exec();
    if (!ok.value_or(false)) {
        const QString problem = engine.lastProblem();
        err << "vantrel: sync failed" << (problem.isEmpty() ? QString() : QStringLiteral(": ") + problem)
            << '\n';
        return CliFailed;
    }
    out << "synced: " << engine.lastSummary().text() << '\n';
    return CliOk;
}

}  // namespace vantrel
