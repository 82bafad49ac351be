// The window's CalDAV controller against a real Radicale: projects made,
// renamed and deleted here carry over to the server's lists, a conflict the
// pass settles is told once, and a server that makes no lists leaves the
// project local and says so. python3-caldav plays the other device.
#include "caldavcontroller.h"
#include "secretstore.h"
#include "storefixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Checks a CalDavController from both ends: changes go into a local store, a pass carries them
// over, and a Python script run as a second client reports what the server holds. Most tests
// connect, edit the store, run a pass, then compare the script's output with the controller's
// notice or tracked lists. Each test builds its own store and controller, but the server is shared
// and not reset between them. Addresses, credentials and the fault file come from environment
// variables. This helper blocks for up to 60 seconds and returns trimmed output, or "<failed>"
// after a timeout or non-zero exit code.
QString device(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(DEVICE_SCRIPT)} + args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("<failed>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The script prints one list name per line, so names with spaces stay whole. Skipping empty parts
// makes empty output an empty list, not a list with one empty name.
QStringList serverLists() {
    return device({QStringLiteral("lists")}).split(u'\n', Qt::SkipEmptyParts);
}

// Truncating makes each call replace the faults set before it, so an empty argument clears them.
// The file is flushed and closed when f goes out of scope.
void setFaults(const QByteArray &lines) {
    QFile f(qEnvironmentVariable("VANTREL_CALDAV_FAULTS"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines);
}

}  // namespace

class TestCalDavWindowSync : public QObject {
    Q_OBJECT

    // Connects a controller on the fixture's data to `address` and waits for the first pass.
    static void connectTo(CalDavController &c, const QString &address) {
        c.connectAccount(address, qEnvironmentVariable("VANTREL_CALDAV_USER"),
                         qEnvironmentVariable("VANTREL_CALDAV_PASSWORD"));
        // Being connected is not enough: the first pass must also be over, or the checks that
        // follow would look at lists and tasks still on their way.
        QTRY_VERIFY_WITH_TIMEOUT(c.connected() && !c.busy(), 30000);
        QVERIFY2(c.connectError().isEmpty(), qPrintable(c.connectError()));
    }
    // The first wait makes sure the controller is idle when the pass is asked for, so that pass
    // starts after whatever the caller has just changed in the store.
    static void pass(CalDavController &c) {
        QTRY_VERIFY_WITH_TIMEOUT(!c.busy(), 30000);
        c.syncNow();
        QTRY_VERIFY_WITH_TIMEOUT(!c.busy(), 30000);
    }

private Q_SLOTS:
    // Runs once, before the other slots. The list named Tasks made here is the one
    // serverOnlyRuleInWords adds its task to.
    void initTestCase() {
        QCOMPARE(device({QStringLiteral("make-list"), QStringLiteral("a-tasks"), QStringLiteral("Tasks")})
                     .isEmpty(),
                 false);
    }

    void listsFollowProjects() {
        StoreFixture f;
        f.store->setLanguage(QStringLiteral("en"));
        // Added before the account is connected, in contrast to Garden below: only a project made
        // while connected gets a list of its own.
        auto before = f.store->addProject(QStringLiteral("Made before"), std::nullopt, std::nullopt);
        QVERIFY(before);
        CalDavController c(*f.store, std::make_unique<MemorySecretStore>(), f.db->path());
        connectTo(c, qEnvironmentVariable("VANTREL_CALDAV_URL"));
        QVERIFY2(!serverLists().contains(QStringLiteral("Made before")), "a project here before stays local");

        auto garden = f.store->addProject(QStringLiteral("Garden"), std::nullopt, std::nullopt);
        QVERIFY(garden);
        pass(c);
        QVERIFY(serverLists().contains(QStringLiteral("Garden")));
        QVERIFY(c.listProjectIds().contains(garden.value().id));

        // The edited copy keeps its id, so the controller can tell a rename from a new project.
        // Checking both names rules out a second list made beside the old one.
        Project renamed = garden.value();
        renamed.name = QStringLiteral("Yard");
        QVERIFY(f.store->updateProject(renamed));
        pass(c);
        QCOMPARE(serverLists().contains(QStringLiteral("Yard")), true);
        QCOMPARE(serverLists().contains(QStringLiteral("Garden")), false);

        // Deleting asks whether the list goes too; yes takes it off the server.
        NewTask weed;
        // The project gets a task that reaches the server before the deletion, so the test can
        // follow what becomes of it once its list is gone.
        weed.title = QStringLiteral("Pull the weeds");
        weed.project_id = renamed.id;
        QVERIFY(f.store->addTask(weed));
        pass(c);
        QVERIFY(f.store->deleteProject(renamed.id));
        // Polled, since the question need not be open yet when deleteProject returns.
        QTRY_VERIFY(f.store->confirmDialogState().isOpen);
        QCOMPARE(f.store->confirmDialogState().title, QStringLiteral("Delete the list on the server too?"));
        f.store->confirmDialogAccept();
        pass(c);
        QCOMPARE(serverLists().contains(QStringLiteral("Yard")), false);
        QVERIFY2(!c.listProjectIds().contains(renamed.id), "the list is no longer tracked");
        const auto kept = std::find_if(f.store->tasks().cbegin(), f.store->tasks().cend(), [](const Task &t) {
            return t.title == QStringLiteral("Pull the weeds");
        });
        QVERIFY2(kept != f.store->tasks().cend(), "the list's tasks stay here");
        pass(c);
        QVERIFY2(device({QStringLiteral("get"), kept->id}).contains(QStringLiteral("SUMMARY:Pull the weeds")),
                 "and go up to the first list");
    }

    // Changed on both sides: the pass keeps the newer and the notice names it once.
    void conflictIsToldOnce() {
        StoreFixture f;
        f.store->setLanguage(QStringLiteral("en"));
        CalDavController c(*f.store, std::make_unique<MemorySecretStore>(), f.db->path());
        connectTo(c, qEnvironmentVariable("VANTREL_CALDAV_URL"));
        NewTask call;
        call.title = QStringLiteral("Call the bank");
        auto added = f.store->addTask(call);
        QVERIFY(added);
        pass(c);
        QVERIFY(device({QStringLiteral("get"), added.value().id}).contains(QStringLiteral("Call the bank")));
        c.dismissNotice();

        // The order and the pause decide who wins. A server edit at 10:00:00.9 is stamped
        // 10:00:00, and the edit here comes 1.1 seconds later, in a later whole second; without
        // the pause both could fall in the same one. The script prints nothing on success, so
        // "<failed>" fails this check too.
        QCOMPARE(device({QStringLiteral("set"), added.value().id, QStringLiteral("SUMMARY"),
                         QStringLiteral("Call the bank at nine")})
                     .isEmpty(),
                 true);
        QTest::qWait(1100);  // the server's LAST-MODIFIED has whole seconds
        Task mine = *f.store->findTask(added.value().id);
        mine.title = QStringLiteral("Call the bank about the loan");
        QVERIFY(f.store->updateTask(mine));
        pass(c);
        QCOMPARE(c.notice(), QStringLiteral("Changed on the server and here: kept the newer version of "
                                            "'Call the bank about the loan'"));
        // The losing title is not dropped: the kept task carries it in its description.
        QVERIFY(f.store->findTask(mine.id)->description.value_or(QString()).contains(
            QStringLiteral("Call the bank at nine")));
        c.dismissNotice();
        pass(c);
        QVERIFY2(c.notice().isEmpty(), "the notice is shown once");
    }

    // A yearly rule set by another app: the records cannot hold it; the
    // detail panel reads it in words.
    void serverOnlyRuleInWords() {
        StoreFixture f;
        CalDavController c(*f.store, std::make_unique<MemorySecretStore>(), f.db->path());
        // Put on the server before the controller connects, so the first pass has to bring it
        // down. Its UID becomes the id of the task here.
        QCOMPARE(device({"add", "Tasks", "srv-birthday", "Anna's birthday", "DUE;VALUE=DATE:20250412",
                         "RRULE:FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=12"}),
                 QString());
        connectTo(c, qEnvironmentVariable("VANTREL_CALDAV_URL"));
        QVERIFY(f.store->findTask(QStringLiteral("srv-birthday")));
        QCOMPARE(c.serverRuleInWords(QStringLiteral("srv-birthday"), QStringLiteral("en")),
                 QStringLiteral("Every year, in April, on day 12"));
        NewTask plain;
        plain.title = QStringLiteral("Plain");
        auto mine = f.store->addTask(plain);
        QVERIFY(mine);
        pass(c);
        // A task without such a rule gives an empty text.
        QCOMPARE(c.serverRuleInWords(mine.value().id, QStringLiteral("en")), QString());
    }

    // Disconnecting asks first, forgets the password and the server, keeps the tasks.
    void disconnectAsksAndKeepsTasks() {
        StoreFixture f;
        f.store->setLanguage(QStringLiteral("en"));
        auto secrets = std::make_unique<MemorySecretStore>();
        // The controller takes ownership of the store, so this pointer is only good while c lives.
        MemorySecretStore *kept = secrets.get();
        CalDavController c(*f.store, std::move(secrets), f.db->path());
        connectTo(c, qEnvironmentVariable("VANTREL_CALDAV_URL"));
        const qsizetype tasks = f.store->tasks().size();
        // Over an empty store the count compared after disconnecting would prove nothing.
        QVERIFY(tasks > 0);
        c.requestDisconnect();
        QVERIFY(f.store->confirmDialogState().isOpen);
        QCOMPARE(f.store->confirmDialogState().title, QStringLiteral("Disconnect from the server?"));
        f.store->closeConfirmDialog();
        QVERIFY2(c.connected(), "cancelled: still connected");
        c.requestDisconnect();
        f.store->confirmDialogAccept();
        QTRY_VERIFY_WITH_TIMEOUT(!c.connected() && !c.busy(), 30000);
        QCOMPARE(f.store->tasks().size(), tasks);
        QVERIFY(c.listProjectIds().isEmpty());
        bool missing = false;
        // The answer comes through a callback that may run later, hence the polling below. The
        // flag starts out false, so an answer that never comes fails the test.
        kept->read(CalDavPasswordKey, [&](const SecretStore::Answer &a) {
            missing = a.outcome == SecretStore::Outcome::Missing;
        });
        QTRY_VERIFY(missing);
    }

    // A server that makes no lists: the project stays here and the user is told.
    void projectStaysLocalWhereTheServerMakesNoLists() {
        StoreFixture f;
        f.store->setLanguage(QStringLiteral("en"));
        CalDavController c(*f.store, std::make_unique<MemorySecretStore>(), f.db->path());
        connectTo(c, qEnvironmentVariable("VANTREL_CALDAV_FAULTY_URL"));
        // Set only after connecting, so the first pass runs without it and just the making of a
        // list is refused.
        setFaults("MKCALENDAR 403\n");
        auto shed = f.store->addProject(QStringLiteral("Shed"), std::nullopt, std::nullopt);
        QVERIFY(shed);
        pass(c);
        // With the fault gone, a second request for the list would be let through and Shed would
        // turn up on the server. That is how the last check can tell that no pass asks again.
        setFaults("");
        QCOMPARE(c.notice(), QStringLiteral("The server takes no new lists: 'Shed' stays on this computer."));
        QVERIFY(!serverLists().contains(QStringLiteral("Shed")));
        c.dismissNotice();
        pass(c);
        QVERIFY2(!serverLists().contains(QStringLiteral("Shed")) && c.notice().isEmpty(), "asked once only");
    }
};

// Needs no display: a core application is enough to run the event loop the polling macros rely on.
QTEST_GUILESS_MAIN(TestCalDavWindowSync)
#include "test_caldavwindowsync.moc"
