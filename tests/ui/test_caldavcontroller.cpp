/*
 * Exercises the CalDAV account code, from small rules that map input to a time or a text up to a
 * connect attempt that fails. The table tests call those rules directly with fixed input and need
 * no store. The connect test builds a controller on a StoreFixture, hands it the secret store and
 * waits on the event loop until its work has ended. The last test takes a snapshot of the store,
 * writes to the same database file through a second connection, and expects changesSince to report
 * the differences and nothing else.
 */
#include "caldavcontroller.h"
#include "caldavround.h"
#include "extratexts.h"
#include "secretstore.h"
#include "sqliterecordstore.h"
#include "storefixture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// A loopback port nothing listens on.
quint16 closedPort() {
    // listen() without a port lets the system pick a free one. The server is a local, so it stops
    // listening when the function returns, and the number has to be read before that. Port 9 is
    // the fallback when listening fails.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost)) return 9;
    return server.serverPort();
}

}  // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data fills a table first, and
// its partner then runs once per row, reading the columns with QFETCH. Column names and types must
// therefore match in both.
class TestCalDavController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gathersChanges_data() {
        QTest::addColumn<QList<qint64>>("changes");
        QTest::addColumn<qint64>("due");
        // A pass is due 1000 ms after the last change: 100 + 1000 = 1100.
        QTest::newRow("one change: a second later") << QList<qint64>{100} << qint64(1100);
        QTest::newRow("a burst: a second after the last") << QList<qint64>{0, 300, 900} << qint64(1900);
        // The last change would put the pass at 4800 + 1000 = 5800, but the wait is capped at 5000
        // ms after the first change, at 0, so steady edits cannot put it off for good.
        QTest::newRow("steady typing: five seconds after the first")
            << QList<qint64>{0, 800, 1600, 2400, 3200, 4000, 4800} << qint64(5000);
    }
    void gathersChanges() {
        QFETCH(QList<qint64>, changes);
        QFETCH(qint64, due);
        PassGate gate;
        QVERIFY(!gate.dueAt());
        for (qint64 at : changes) gate.changed(at);
        // An empty dueAt() becomes -1, which matches no row, so a missing time fails as a plain
        // mismatch.
        QCOMPARE(gate.dueAt().value_or(-1), due);
        gate.taken();
        QVERIFY2(!gate.dueAt(), "a pass took the changes");
        // The first change after taken() starts a new count: 9000 + 1000 = 10000. Had the gate
        // kept the old first change, the cap from the row's first burst would give a much earlier
        // time.
        gate.changed(9000);
        QCOMPARE(gate.dueAt().value_or(-1), qint64(10000));
    }

    void failedDiscoveryInWords_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("expected");
        QTest::newRow("refused") << true << "the server refused the user name or password" << true
                                 << int(ConnectProblem::WrongPassword);
        QTest::newRow("nothing answers")
            << false << "Connection refused" << false << int(ConnectProblem::NoAnswer);
        // This row and the next have the same two flags, so the problem text alone must tell a
        // page without calendars from a server without a task list.
        QTest::newRow("a web page, no calendars")
            << false << "no calendars found at http://x/" << true << int(ConnectProblem::NotCalDav);
        QTest::newRow("calendars but no task list")
            << false << "the server has no task list" << true << int(ConnectProblem::NoTaskList);
    }
    void failedDiscoveryInWords() {
        QFETCH(bool, refused);
        QFETCH(QString, problem);
        QFETCH(bool, answered);
        QFETCH(int, expected);
        Discovery found;
        found.refused = refused;
        found.problem = problem;
        // The enum is compared as an int, the type of the table's column, so a mismatch prints
        // both numbers.
        QCOMPARE(int(connectProblemOf(found, answered)), expected);
    }

    // Every refusal reads as words of its own in every language.
    void problemWordsInEveryLanguage() {
        const QList<ConnectProblem> problems{ConnectProblem::BadAddress,    ConnectProblem::Insecure,
                                             ConnectProblem::NoAnswer,      ConnectProblem::NotCalDav,
                                             ConnectProblem::WrongPassword, ConnectProblem::NoTaskList,
                                             ConnectProblem::Keychain,      ConnectProblem::Storage};
        for (const char *language : {"it", "en", "es", "fr", "de"}) {
            QSet<QString> seen;
            for (ConnectProblem p : problems) {
                const QString words = CalDavController::problemText(p, language);
                // A text that starts with caldav_ fails as well, since that is an identifier and
                // not words a user can read. The language is the failure message, which shows
                // where the gap is.
                QVERIFY2(!words.isEmpty() && !words.startsWith(QLatin1String("caldav_")), language);
                seen.insert(words);
            }
            // The set folds equal texts together, so two problems with the same sentence would
            // leave seven entries for eight problems.
            QCOMPARE(seen.size(), problems.size());
        }
        QCOMPARE(CalDavController::problemText(ConnectProblem::WrongPassword, "en"),
                 QStringLiteral("The server turned down this user name or password."));
    }

    void passFailureInShortWords_data() {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("reason");
        // The reason is drawn from the problem text alone: a 401 answer, a 503 answer, or a text
        // with no answer in it.
        QTest::newRow("refused") << "http://127.0.0.1:5232/ann/ answered 401"
                                 << "wrong password";
        QTest::newRow("server error") << "http://127.0.0.1:5232/ann/x/ answered 503"
                                      << "the server reported an error";
        QTest::newRow("gone") << "http://127.0.0.1:5232/ann/ Connection refused"
                              << "the server does not answer";
    }
    void passFailureInShortWords() {
        QFETCH(QString, problem);
        QFETCH(QString, reason);
        QCOMPARE(CalDavController::reasonText(problem, "en"), reason);
    }

    // A rule the records cannot hold, as the detail panel says it.
    void ruleInWords_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("words");
        QTest::newRow("yearly") << "FREQ=YEARLY"
                                << "en"
                                << "Every year";
        QTest::newRow("yearly in a month, on a day") << "FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=12"
                                                     << "en"
                                                     << "Every year, in April, on day 12";
        // A negative position counts from the end of the month, so -1FR reads "last Friday", while
        // the 2TU of the next row reads "2. Tuesday".
        QTest::newRow("every other month, last Friday") << "FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR"
                                                        << "en"
                                                        << "Every 2 months, on last Friday";
        QTest::newRow("second Tuesday, ten times") << "FREQ=MONTHLY;BYDAY=2TU;COUNT=10"
                                                   << "en"
                                                   << "Every month, on 2. Tuesday, 10 times";
        QTest::newRow("weekly until") << "FREQ=WEEKLY;INTERVAL=3;BYDAY=SA,SU;UNTIL=20251231"
                                      << "en"
                                      << "Every 3 weeks, on Saturday, Sunday, until 12/31/25";
        QTest::newRow("in German") << "FREQ=YEARLY;INTERVAL=2"
                                   << "de"
                                   << "Alle 2 Jahre";
        // A frequency without words of its own comes back unchanged, so the user still sees the
        // rule and not an empty line.
        QTest::newRow("hourly: as written") << "FREQ=HOURLY;INTERVAL=5"
                                            << "en"
                                            << "FREQ=HOURLY;INTERVAL=5";
    }
    void ruleInWords() {
        QFETCH(QString, rule);
        QFETCH(QString, language);
        QFETCH(QString, words);
        QCOMPARE(CalDavController::ruleInWords(rule, language), words);
    }

    // Checked before anything goes over the wire; a port nothing listens on
    // does not answer.
    void refusesAddressesBeforeAsking_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("expected");
        QTest::newRow("not http") << "ftp://dav.example.org/" << int(ConnectProblem::BadAddress);
        QTest::newRow("no host") << "https://" << int(ConnectProblem::BadAddress);
        QTest::newRow("plain http elsewhere") << "http://dav.example.org/" << int(ConnectProblem::Insecure);
        // Plain http is accepted for the loopback address, unlike the row above, so this one gets
        // past the address checks and must end in NoAnswer, not Insecure.
        QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())
                                     << int(ConnectProblem::NoAnswer);
    }
    void refusesAddressesBeforeAsking() {
        QFETCH(QString, address);
        QFETCH(int, expected);
        QCOMPARE(int(discoverAccount(address, "ann", "secret").problem), expected);
    }

    // The form's path: the words of the refusal, no account, no password kept.
    void connectThatFailsKeepsNothing() {
        StoreFixture f;
        auto secrets = std::make_unique<MemorySecretStore>();
        // The raw pointer is taken before the move, because the controller owns the secret store
        // from then on. It may be used just as long as the controller lives.
        MemorySecretStore *kept = secrets.get();
        CalDavController controller(*f.store, std::move(secrets), f.db->path());
        controller.connectAccount(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()), "ann", "secret");
        // The call returns while the attempt is still running. QTRY_VERIFY then keeps the event
        // loop turning until the controller is no longer busy, and the results may be read after
        // that.
        QVERIFY(controller.connecting());
        QTRY_VERIFY(!controller.busy());
        QCOMPARE(controller.connectError(),
                 CalDavController::problemText(ConnectProblem::NoAnswer, f.store->language()));
        QVERIFY(!controller.connected());
        bool missing = false;
        // The answer comes through a callback, so the flag is awaited and not read at once.
        // Missing is asked for by name, so that a read that failed in another way does not pass as
        // "no password kept".
        kept->read(CalDavPasswordKey, [&](const SecretStore::Answer &a) {
            missing = a.outcome == SecretStore::Outcome::Missing;
        });
        QTRY_VERIFY(missing);
    }

    // What another connection wrote while the store looked away: the
    // written records as they are now, and the removed ones.
    void changesSinceSnapshot() {
        StoreFixture f;
        const auto titled = [](const char *title) {
            NewTask t;
            t.title = QString::fromUtf8(title);
            return t;
        };
        auto kept = f.store->addTask(titled("Kept"));
        auto edited = f.store->addTask(titled("Edited"));
        auto removed = f.store->addTask(titled("Removed"));
        QVERIFY(kept && edited && removed);
        auto step = f.store->addSubtask(removed.value().id, QStringLiteral("Step"));
        QVERIFY(step);
        // The snapshot has to be taken after the fixture's own writes and before the second
        // connection writes, or it would hide the changes or report too many.
        const RecordSnapshot before{f.store->projects(), f.store->tags(), f.store->tasks(),
                                    f.store->subtasks(), f.store->attachments()};

        // A second connection to the same file changes the rows behind the store's back, so the
        // store's own lists stay as they were.
        auto other = Database::open(f.db->path());
        QVERIFY(other);
        SqliteRecordStore worker(other.value());
        Task e = edited.value();
        e.title = QStringLiteral("Edited there");
        QVERIFY(worker.saveTask(e));
        QVERIFY(worker.deleteTask(removed.value().id));
        Tag tag{QStringLiteral("tag-1"), QStringLiteral("home"), std::nullopt, std::nullopt};
        QVERIFY(worker.saveTag(tag));

        auto changes = changesSince(before, worker);
        QVERIFY(changes);
        // "Kept" must not be reported, and the deleted task must appear among the removed ids and
        // not here.
        QCOMPARE(changes.value().tasks.size(), 1);
        QCOMPARE(changes.value().tasks.first().title, QStringLiteral("Edited there"));
        QCOMPARE(changes.value().removedTasks, QSet<QString>{removed.value().id});
        // The worker deleted just the task. Its subtask has to be reported as removed too, since
        // it went with the task.
        QCOMPARE(changes.value().removedSubtasks, QSet<QString>{step.value().id});
        QCOMPARE(changes.value().tags.size(), 1);
        QVERIFY(changes.value().projects.isEmpty() && changes.value().removedProjects.isEmpty());
    }
};

// The tests need an event loop for the waits but no window, so a core application without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestCalDavController)
#include "test_caldavcontroller.moc"
