#pragma once

// A real store for engine tests: an SQLite file in a temporary folder, emptied
// of the sample data, a page storage next to it and a clock the test moves.

#include "appstore.h"
#include "clock.h"
#include "database.h"
#include "initdatabase.h"
#include "notifier.h"
#include "pagestorage.h"
#include "recordstore.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace vantrel::test {

inline QDateTime localTime(int y, int m, int d, int h = 10, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Sends nothing; remembers what would have been shown.
class RecordingNotifier final : public Notifier {
public:
    bool granted = true;
    QString answer = QStringLiteral("granted");
    int requests = 0;
    QList<QPair<QString, QString>> sent;

    bool isPermissionGranted() override { return granted; }
    QString requestPermission() override {
        ++requests;
        return answer;
    }
    void notify(const QString &title, const QString &body) override { sent.append({title, body}); }
};

class StoreFixture {
public:
    explicit StoreFixture(const QDateTime &now = localTime(2025, 3, 5))
        : clock(now), pages(dir.path() + QStringLiteral("/pagestorage.json")) {
        db = initDatabase(dir.path() + QStringLiteral("/korvel.db"), pages, now);
        must(db != nullptr, "the test database did not open");
        for (const char *table : {"subtasks", "attachments", "tasks", "tags", "projects", "deleted_records"})
            must(db->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))).ok(),
                 "emptying failed");
        records = makeRecordStore(db, pages);
        store = std::make_unique<AppStore>(*records, pages, clock);
        store->setNotifier(&notifier);
        must(store->loadAllData().ok(), "the first load failed");
    }

    // Every write to every table fails from now on, as a full disk or a
    // locked file would make it fail.
    void failAllWrites() {
        for (const char *table :
             {"projects", "tags", "tasks", "subtasks", "attachments", "deleted_records"}) {
            for (const char *op : {"INSERT", "UPDATE", "DELETE"}) {
                must(db->exec(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 "
                                             "BEGIN SELECT RAISE(ABORT, 'disk says no'); END")
                                  .arg(QLatin1String(table), QLatin1String(op)))
                         .ok(),
                     "trigger");
            }
        }
    }

    static void must(bool ok, const char *what) {
        if (!ok) qFatal("test fixture: %s", what);
    }

    Task addTask(const QString &title, const OptText &due = std::nullopt,
                 const OptText &time = std::nullopt) {
        NewTask args;
        args.title = title;
        args.due_date = due;
        args.due_time = time;
        auto added = store->addTask(args);
        if (!added.ok()) qFatal("addTask failed: %s", qPrintable(added.error()));
        return added.value();
    }

    QTemporaryDir dir;
    FixedClock clock;
    PageStorage pages;
    std::shared_ptr<Database> db;
    std::unique_ptr<RecordStore> records;
    RecordingNotifier notifier;
    std::unique_ptr<AppStore> store;
};

}  // namespace vantrel::test
