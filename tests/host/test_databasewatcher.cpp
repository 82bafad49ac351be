// Changes committed by another connection are noticed; our own are not.
#include "database.h"
#include "databasewatcher.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;

class TestDatabaseWatcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both connections open the same file, but the probe reads through ours. The same kind of
    // INSERT is thus an own change the first time and a foreign one the second.
    void noticesOtherConnectionsOnly() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("korvel.db"));
        auto ours = Database::open(path);
        auto theirs = Database::open(path);
        QVERIFY(ours.ok() && theirs.ok());
        QVERIFY(ours.value()->exec(QStringLiteral("CREATE TABLE t (x INTEGER)")).ok());

        DatabaseWatcher watcher(DatabaseWatcher::dataVersionProbe(*ours.value()));
        QSignalSpy changed(&watcher, &DatabaseWatcher::changed);
        watcher.start(60000);  // checks are driven by hand below

        QVERIFY(ours.value()->exec(QStringLiteral("INSERT INTO t VALUES (1)")).ok());
        watcher.check();
        QCOMPARE(changed.size(), 0);

        QVERIFY(theirs.value()->exec(QStringLiteral("INSERT INTO t VALUES (2)")).ok());
        watcher.check();
        QCOMPARE(changed.size(), 1);
        watcher.check();  // once per change
        QCOMPARE(changed.size(), 1);
    }

    void unreadableVersionIsSkipped() {
        std::optional<qint64> version = 5;
        // The probe captures the variable by reference, so each assignment below decides what the
        // next check reads.
        DatabaseWatcher watcher([&version] { return version; });
        QSignalSpy changed(&watcher, &DatabaseWatcher::changed);
        watcher.start(60000);
        // An empty optional plays a failed read. The readings go 5, none, 5: the watcher has to
        // keep 5 through the gap, or the return to it would count as a change.
        version.reset();
        watcher.check();
        version = 5;
        watcher.check();
        QCOMPARE(changed.size(), 0);
        // A real change after the gap, from 5 to 6, must still be reported, and once.
        version = 6;
        watcher.check();
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_MAIN(TestDatabaseWatcher)
#include "test_databasewatcher.moc"
