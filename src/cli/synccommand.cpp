/*
 * Runs a synchronisation in the foreground, although the account and the engine answer through
 * callbacks: local event loops bridge the gap. The command opens the storage, restores the stored
 * session and only then creates the engine, so a missing configuration or session ends it early.
 * PassReport remembers how the latest pass ended and turns that into the printed line and the exit
 * status.
 */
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
    // The objects from here on are handed to later ones, so the order of declaration matters: they
    // are destroyed in reverse.
    SystemClock clock;
    PageStorage pages(pageStoragePath());
    std::shared_ptr<Database> db = initDatabase(databasePath(), pages, clock.now());
    std::unique_ptr<RecordStore> records = makeRecordStore(db, pages);
    AppStore store(*records, pages, clock);
    (void)store.loadAllData();
    CloudAccount account(store, pages, config, std::make_unique<KeychainSecretStore>(dataDirectory()),
                         db ? databasePath() : QString());

    QEventLoop restoring;
    bool restored = false;
    account.restoreSession([&] {
        restored = true;
        restoring.quit();
    });
    // The callback may already have run inside restoreSession; its quit would then be lost and
    // exec would wait for ever.
    if (!restored) restoring.exec();
    if (!account.signedIn()) {
        err << "vantrel: nobody is signed in\n";
        return CliNotSignedIn;
    }

    SyncEngine engine(store, *records, pages, account);
    engine.install();
    if (full) engine.requestFullPass();
    PassReport report(engine, store, account);
    return report.finish(out, err, true);
}

PassReport::PassReport(SyncEngine &engine, AppStore &store, CloudAccount &account)
    : m_engine(engine), m_store(store), m_account(account) {
    QObject::connect(&engine, &SyncEngine::passFinished, &engine, [this](bool ok) { m_lastPass = ok; });
}

int PassReport::finish(QTextStream &out, QTextStream &err, bool start) {
    QEventLoop loop;
    QObject::connect(&m_store, &AppStore::isSyncingChanged, &loop, [&] {
        if (!m_store.isSyncing()) loop.quit();
    });
    if (start) m_account.triggerSync();
    // A pass that met another writer's change is followed by one more.
    if (m_store.isSyncing()) loop.exec();
    // A renewal during the pass rotated the refresh token: the next command
    // needs the new one.
    Status kept = success();
    bool settled = false;
    m_account.whenSecretsSettled([&](Status s) {
        kept = std::move(s);
        settled = true;
        loop.quit();
    });
    if (!settled) loop.exec();
    if (!m_lastPass.value_or(false)) {
        // An empty m_lastPass means that no pass has reported its end, which gets its own message;
        // false means the engine knows the reason.
        const QString problem = m_lastPass ? m_engine.lastProblem() : QStringLiteral("no pass ran");
        err << "vantrel: sync failed" << (problem.isEmpty() ? QString() : QStringLiteral(": ") + problem)
            << '\n';
        return CliFailed;
    }
    // Even a completed pass fails the command when a secret could not be stored or removed.
    if (!kept) {
        err << "vantrel: " << kept.error() << '\n';
        return CliFailed;
    }
    out << "synced: " << m_engine.lastSummary().text() << '\n';
    return CliOk;
}

}  // namespace vantrel
