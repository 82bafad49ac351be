// The command line as a user runs it: the vantrel program, one process after
// another on one data folder.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Drives the built command line program as a child process and checks its exit status, JSON output
// and error stream. A call to vantrel() runs one process on the test's temporary folder and hands
// back a Run, whose status stays -1 unless the process ended normally; parsed() builds on it for a
// single sentence. The processes of a test share that folder, so what one command stored is there
// for the next and the order of the calls matters. The commands that read dates get kNow, which
// keeps the expected dates fixed.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// A Wednesday, so "every monday" resolves to 10 March, five days on, while a rule without a
// weekday starts on 5 March itself.
const QString kNow = QStringLiteral("2025-03-05T10:00");

}  // namespace

class TestCliProcess : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;  // a new data folder for each test

    Run vantrel(const QStringList &args, const QByteArray &input = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTREL_HOME"), m_home->path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VANTREL_CLI), args);
        if (!process.waitForStarted()) return {};
        process.write(input);
        // Ends the child's standard input. A parse that reads lines until the end of input would
        // otherwise wait until the timeout.
        process.closeWriteChannel();
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        // A crash counts as -1, like a failed start or a timeout, so it can't be taken for the 0
        // the tests expect.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QJsonObject parsed(const QString &text) {
        const Run r = vantrel({QStringLiteral("parse"), QStringLiteral("--now"), kNow, text});
        // On failure QCOMPARE returns without a value, which doesn't compile in a function that
        // returns an object; the lambda gives it a void scope. The failure is recorded, yet
        // parsed() goes on and returns whatever object the output holds, an empty one if there is
        // none.
        [&] { QCOMPARE(r.status, 0); }();
        return QJsonDocument::fromJson(r.out.toUtf8()).object();
    }

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
    }

    // "+Name" names a project of the data folder; a folder where nothing is
    // stored yet has none, and parsing leaves it empty.
    void parseReadsTheFoldersProjects() {
        const QJsonObject fresh = parsed(QStringLiteral("Pay rent every month p1 +work"));
        // With no project to match, "+work" stays in the title as plain text, while "every month"
        // and "p1" are taken out and become monthly and 3.
        QCOMPARE(fresh.value("title").toString(), QStringLiteral("Pay rent +work"));
        QVERIFY(fresh.value("project_id").isNull());
        QCOMPARE(fresh.value("priority").toInt(), 3);
        QCOMPARE(fresh.value("recurrence").toString(), QStringLiteral("monthly"));
        QVERIFY(QDir(m_home->path()).isEmpty());

        // The first use stores the sample projects (Work, Personal, Shopping).
        QCOMPARE(vantrel({QStringLiteral("list"), QStringLiteral("inbox")}).status, 0);
        // The name matches regardless of case: "+WORK" finds the project with the id "work" and
        // now leaves the title.
        const QJsonObject known = parsed(QStringLiteral("Pay rent every month p1 +WORK"));
        QCOMPARE(known.value("title").toString(), QStringLiteral("Pay rent"));
        QCOMPARE(known.value("project_id").toString(), QStringLiteral("work"));

        // One line of output per line read, every field written.
        const Run lines =
            vantrel({QStringLiteral("parse"), QStringLiteral("--now"), kNow},
                    "Physio every monday until 31 January 2027 +personal\nGießen alle 3 Tage !\n");
        QCOMPARE(lines.err, QString());
        QCOMPARE(lines.status, 0);
        // Compares the whole text, so key order, explicit nulls and line ends count too. "alle 3
        // Tage" starts on the day of kNow with interval 3, one "!" gives priority 1, and "Gießen"
        // has to pass through both streams as UTF-8.
        QCOMPARE(
            lines.out,
            QStringLiteral(
                R"({"date":"2025-03-10","priority":0,"project_id":"personal","recurrence":"weekly",)"
                R"("recurrence_end_date":"2027-01-31","recurrence_interval":null,"time":null,"title":"Physio"})"
                "\n"
                R"({"date":"2025-03-05","priority":1,"project_id":null,"recurrence":"custom",)"
                R"("recurrence_end_date":null,"recurrence_interval":3,"time":null,"title":"Gießen"})"
                "\n"));
    }

    // What add read is stored: the next process lists it with every field.
    void addStoresWhatItRead() {
        // Stores the sample projects first, so that "+Personal" has a project to match.
        QCOMPARE(vantrel({QStringLiteral("list"), QStringLiteral("inbox")}).status, 0);
        const Run added =
            vantrel({QStringLiteral("add"), QStringLiteral("--now"), kNow, QStringLiteral("Physio"),
                     QStringLiteral("every"), QStringLiteral("monday"), QStringLiteral("until"),
                     QStringLiteral("31"), QStringLiteral("January"), QStringLiteral("2027"),
                     QStringLiteral("!!"), QStringLiteral("+Personal")});
        QCOMPARE(added.err, QString());
        QCOMPARE(added.status, 0);
        const QString id = QJsonDocument::fromJson(added.out.toUtf8()).object().value("id").toString();
        // Needed for the search below, where an empty id would equal the missing id of a malformed
        // row.
        QVERIFY(!id.isEmpty());
        QCOMPARE(vantrel({QStringLiteral("add"), QStringLiteral("--now"), kNow,
                          QStringLiteral("Sheets every 2 weeks")})
                     .status,
                 0);

        const Run personal = vantrel({QStringLiteral("list"), QStringLiteral("personal"),
                                      QStringLiteral("--json"), QStringLiteral("--now"), kNow});
        QCOMPARE(personal.status, 0);
        QJsonObject physio;
        for (const QJsonValue row : QJsonDocument::fromJson(personal.out.toUtf8()).array())
            if (row.toObject().value("id").toString() == id) physio = row.toObject();
        QCOMPARE(physio.value("title").toString(), QStringLiteral("Physio"));
        QCOMPARE(physio.value("due_date").toString(), QStringLiteral("2025-03-10"));
        QCOMPARE(physio.value("priority").toInt(), 2);
        QCOMPARE(physio.value("project_id").toString(), QStringLiteral("personal"));
        QCOMPARE(physio.value("recurrence").toString(), QStringLiteral("weekly"));
        QCOMPARE(physio.value("recurrence_end_date").toString(), QStringLiteral("2027-01-31"));

        const Run inbox = vantrel({QStringLiteral("list"), QStringLiteral("inbox"), QStringLiteral("--json"),
                                   QStringLiteral("--now"), kNow});
        QJsonObject sheets;
        for (const QJsonValue row : QJsonDocument::fromJson(inbox.out.toUtf8()).array())
            if (row.toObject().value("title").toString() == QLatin1String("Sheets")) sheets = row.toObject();
        QCOMPARE(sheets.value("recurrence").toString(), QStringLiteral("custom"));
        // Weeks are stored as days under the custom kind: 2 × 7 = 14.
        QCOMPARE(sheets.value("recurrence_interval").toInt(), 14);
        QCOMPARE(sheets.value("due_date").toString(), QStringLiteral("2025-03-05"));
        QVERIFY(sheets.value("project_id").isNull());
    }
};

QTEST_GUILESS_MAIN(TestCliProcess)
#include "test_cli_process.moc"
