#pragma once

// One device of a sync test: a data folder with its database (seeded with
// the sample data as a new one is), page storage, store, account and engine,
// against the stand-in of tests/cloud/cloud-env.sh.
#include "appstore.h"
#include "clock.h"
#include "cloudaccount.h"
#include "cloudfixture.h"
#include "database.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "recordstore.h"
#include "secretstore.h"
#include "syncengine.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace vantrel::testing {

struct Device {
    QTemporaryDir dir;
    SystemClock clock;
    PageStorage pages{dir.path() + QStringLiteral("/pagestorage.json")};
    std::shared_ptr<Database> db =
        initDatabase(dir.path() + QStringLiteral("/korvel.db"), pages, QDateTime::currentDateTime());
    std::unique_ptr<RecordStore> recordStore = makeRecordStore(db, pages);
    RecordStore &records = *recordStore;
    AppStore store{records, pages, clock};
    CloudAccount account{store, pages, standinConfig(), std::make_unique<MemorySecretStore>(),
                         dir.path() + QStringLiteral("/korvel.db")};
    SyncEngine engine{store, records, pages, account};

    Device() { (void)store.loadAllData(); }

    bool signIn(const CloudSession &session) {
        const auto r = await<CloudResult<CloudSession>>(
            [&](auto done) { account.setSession(session.accessToken, session.refreshToken, done); });
        engine.install();
        return r && r->ok();
    }

    // Starts a pass (`full`: every record sent and every row read) and waits
    // until no pass runs any more (one that was asked for during it
    // included) and the store shows the outcome; true when the last one
    // completed.
    bool sync(bool full = false) {
        if (full) engine.requestFullPass();
        QSignalSpy finished(&engine, &SyncEngine::passFinished);
        account.triggerSync();
        if (!QTest::qWaitFor([&] { return !finished.isEmpty() && !store.isSyncing(); }, 60000)) return false;
        return finished.last().at(0).toBool();
    }

    QStringList ids(const char *table) const {
        QStringList out;
        for (const QVariantMap &row :
             db->select(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(QLatin1String(table))).value())
            out << row.value(QStringLiteral("id")).toString();
        return out;
    }
    QString title(const QString &taskId) const {
        const auto rows =
            db->select(QStringLiteral("SELECT title FROM tasks WHERE id = $1"), {taskId}).value();
        return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("title")).toString();
    }
};

}  // namespace vantrel::testing
