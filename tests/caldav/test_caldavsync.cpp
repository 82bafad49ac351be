// CalDAV sync against a real Radicale (tests/caldav/caldav-env.sh), with
// python3-caldav as another device. Every step is a separate `vantrel`
// process on one data folder, as a user runs them; one pass runs in this
// process on a worker thread, as the desktop program runs it.

#include "caldavsync.h"
#include "database.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

QString env(const char *name) {
    return qEnvironmentVariable(name);
}

Run process(const QString &program, const QStringList &args, const QString &home,
            const QByteArray &input = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("VANTREL_HOME"), home);
    p.setProcessEnvironment(e);
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The other device.
Run device(const QStringList &args) {
    return process(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(DEVICE_SCRIPT)} + args,
                   QString());
}

QJsonObject task(const QString &home, const QString &id) {
    QProcess p;
    const Run r = process(QStringLiteral(VANTREL_CLI_PATH),
                          {QStringLiteral("list"), QStringLiteral("inbox"), QStringLiteral("--json")}, home);
    for (const QJsonValue &v : QJsonDocument::fromJson(r.out.toUtf8()).array()) {
        if (v.toObject().value(QStringLiteral("id")).toString() == id) return v.toObject();
    }
    return {};
}

// A change made in the database as another process of the program would make it.
bool sql(const QString &home, const QString &statement) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QDir(home).filePath(QStringLiteral("korvel.db")), statement});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QJsonObject backup(const QString &home) {
    return QJsonDocument::fromJson(
               process(QStringLiteral(VANTREL_CLI_PATH), {QStringLiteral("export")}, home).out.toUtf8())
        .object();
}

}  // namespace

class TestCalDavSync : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_password = env("VANTREL_CALDAV_PASSWORD");
    QStringList m_outputs;  // everything the program printed, checked for the password at the end

    Run vantrel(const QStringList &args, const QByteArray &input = {}) {
        Run r = process(QStringLiteral(VANTREL_CLI_PATH), args, m_home.path(), input);
        m_outputs << r.out << r.err;
        return r;
    }
    Run sync() { return vantrel({QStringLiteral("caldav"), QStringLiteral("sync")}); }
    QJsonObject status() {
        return QJsonDocument::fromJson(
                   vantrel({QStringLiteral("caldav"), QStringLiteral("status"), QStringLiteral("--json")})
                       .out.toUtf8())
            .object();
    }
    QStringList serverUids() { return device({QStringLiteral("uids")}).out.split(u'\n', Qt::SkipEmptyParts); }
    QJsonObject here(const QString &id) { return task(m_home.path(), id); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!env("VANTREL_CALDAV_URL").isEmpty(), "run inside tests/caldav/caldav-env.sh");
        QCOMPARE(
            device({QStringLiteral("make-list"), QStringLiteral("a-tasks"), QStringLiteral("Tasks")}).status,
            0);
        QCOMPARE(
            device({QStringLiteral("make-list"), QStringLiteral("b-work"), QStringLiteral("Work")}).status,
            0);
        QCOMPARE(device({"add", "Tasks", "srv-1", "From the phone", "PRIORITY:1", "X-PHONE:keep me",
                         "DUE;TZID=America/New_York:20250310T100000", "CATEGORIES:Errands", "GEO:45.5;9.25"})
                     .status,
                 0);
        QCOMPARE(device({"add", "Tasks", "srv-sub", "A step", "RELATED-TO;RELTYPE=PARENT:srv-1"}).status, 0);
        QCOMPARE(device({"add", "Tasks", "srv-year", "Anna's birthday", "DUE;VALUE=DATE:20250412",
                         "RRULE:FREQ=YEARLY"})
                     .status,
                 0);
        QCOMPARE(device({"add", "Work", "srv-work", "Quarterly report", "PRIORITY:5"}).status, 0);
    }

    void usageAndRefusal() {
        QCOMPARE(sync().status, 3);
        QCOMPARE(
            vantrel({QStringLiteral("caldav"), QStringLiteral("connect"), env("VANTREL_CALDAV_URL")}, "x\n")
                .status,
            2);
        const Run wrong =
            vantrel({QStringLiteral("caldav"), QStringLiteral("connect"), env("VANTREL_CALDAV_URL"),
                     QStringLiteral("--user"), env("VANTREL_CALDAV_USER")},
                    "not-the-password\n");
        QCOMPARE(wrong.status, 1);
        QVERIFY2(wrong.err.contains(QLatin1String("wrong user name or password")), qPrintable(wrong.err));
        QCOMPARE(status().value(QStringLiteral("connected")).toBool(), false);
        QCOMPARE(sync().status, 3);
        // The password never goes over plain HTTP to another machine.
        const Run plain = vantrel(
            {QStringLiteral("caldav"), QStringLiteral("connect"),
             QStringLiteral("http://calendar.example.org/"), QStringLiteral("--user"), QStringLiteral("ann")},
            m_password.toUtf8() + '\n');
        QCOMPARE(plain.status, 1);
        QVERIFY2(plain.err.contains(QLatin1String("HTTPS")), qPrintable(plain.err));
    }

    // The first connect with tasks here: the server's come down, ours go up, the samples stay.
    void connectBringsBothTogether() {
        const QString mine =
            QJsonDocument::fromJson(
                vantrel({QStringLiteral("add"), QStringLiteral("Written here")}).out.toUtf8())
                .object()
                .value(QStringLiteral("id"))
                .toString();
        QVERIFY(!mine.isEmpty());
        const Run r = vantrel({QStringLiteral("caldav"), QStringLiteral("connect"), env("VANTREL_CALDAV_URL"),
                               QStringLiteral("--user"), env("VANTREL_CALDAV_USER")},
                              m_password.toUtf8() + '\n');
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QRegularExpression(QStringLiteral("^Tasks\t\\S+\tInbox\nWork\t\\S+\n"))),
                 qPrintable(r.out));

        const QJsonObject phone = here(QStringLiteral("srv-1"));
        QCOMPARE(phone.value(QStringLiteral("title")).toString(), QStringLiteral("From the phone"));
        QCOMPARE(phone.value(QStringLiteral("priority")).toInt(), 3);
        QCOMPARE(phone.value(QStringLiteral("due_time")).toString(), QStringLiteral("15:00"));
        QCOMPARE(phone.value(QStringLiteral("description")).toString(), QStringLiteral("#Errands"));
        QVERIFY(phone.value(QStringLiteral("project_id")).isNull());
        const QJsonObject work = here(QStringLiteral("srv-work"));
        QVERIFY(!work.value(QStringLiteral("project_id")).isNull());
        const QJsonObject data = backup(m_home.path());
        QStringList projects, subtasks, tags;
        for (const QJsonValue &p : data.value(QStringLiteral("projects")).toArray()) {
            if (p.toObject().value(QStringLiteral("id")) == work.value(QStringLiteral("project_id")))
                projects << p.toObject().value(QStringLiteral("name")).toString();
        }
        for (const QJsonValue &s : data.value(QStringLiteral("subtasks")).toArray())
            subtasks << s.toObject().value(QStringLiteral("id")).toString() + u'>' +
                            s.toObject().value(QStringLiteral("task_id")).toString();
        for (const QJsonValue &t : data.value(QStringLiteral("tags")).toArray())
            tags << t.toObject().value(QStringLiteral("name")).toString();
        QCOMPARE(projects, QStringList{QStringLiteral("Work")});
        QVERIFY(subtasks.contains(QStringLiteral("srv-sub>srv-1")));
        QVERIFY(tags.contains(QStringLiteral("Errands")));

        const QStringList uids = serverUids();
        QVERIFY(uids.contains(mine));
        QVERIFY(!uids.contains(QStringLiteral("w1")));
        QCOMPARE(uids.size(), 5);

        const QJsonObject s = status();
        QCOMPARE(s.value(QStringLiteral("connected")).toBool(), true);
        QCOMPARE(s.value(QStringLiteral("user")).toString(), env("VANTREL_CALDAV_USER"));
        QCOMPARE(s.value(QStringLiteral("lists")).toArray().size(), 2);
        QVERIFY(s.value(QStringLiteral("lastSyncedAt")).toString().endsWith(u'Z'));
    }

    // Changes both ways; another client's fields and a rule of its own stay.
    void changesBothWays() {
        QCOMPARE(vantrel({QStringLiteral("done"), QStringLiteral("srv-1")}).status, 0);
        QCOMPARE(vantrel({QStringLiteral("done"), QStringLiteral("srv-year")}).status, 0);
        QCOMPARE(device({"set", "srv-work", "SUMMARY", "Renamed there"}).status, 0);
        const Run r = sync();
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral(
                            "synced: received 1, sent 2, deleted here 0, deleted there 0, conflicts 0\n"));

        const QString phone = device({QStringLiteral("get"), QStringLiteral("srv-1")}).out;
        for (const char *line : {"STATUS:COMPLETED", "X-PHONE:keep me", "GEO:45.5", "CATEGORIES:Errands",
                                 "DUE;TZID=America/New_York:20250310T100000", "SUMMARY:From the phone"})
            QVERIFY2(phone.contains(QLatin1String(line)), line);
        // A yearly rule is the server's: this occurrence is done beside the series, as other clients
        // mark one, and the task here moves on to the next.
        QCOMPARE(device({QStringLiteral("instances"), QStringLiteral("srv-year")}).out,
                 QStringLiteral("series - FREQ=YEARLY\n20250412 COMPLETED -\n"));
        const QJsonObject year = here(QStringLiteral("srv-year"));
        QCOMPARE(year.value(QStringLiteral("recurrence")).toString(), QStringLiteral("custom"));
        QCOMPARE(year.value(QStringLiteral("due_date")).toString(), QStringLiteral("2026-04-12"));
        QCOMPARE(year.value(QStringLiteral("status")).toInt(), 0);
        QCOMPARE(here(QStringLiteral("srv-work")).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Renamed there"));

        // A pass with nothing changed changes nothing.
        QCOMPARE(
            sync().out,
            QStringLiteral("synced: received 0, sent 0, deleted here 0, deleted there 0, conflicts 0\n"));
    }

    // The desktop program runs a pass on a worker thread and applies what it answers.
    void passOnWorkerThread() {
        QCOMPARE(device({"set", "srv-work", "SUMMARY", "Renamed again there"}).status, 0);
        const QString path = m_home.filePath(QStringLiteral("korvel.db"));
        std::optional<vantrel::Result<vantrel::PassSummary>> result;
        QThread *worker = QThread::create(
            [&] { result.emplace(vantrel::runCalDavPass(path, m_password, QDateTime::currentDateTime())); });
        worker->start();
        QVERIFY(worker->wait(120000));
        delete worker;
        QVERIFY(result.has_value());
        QVERIFY2(result->ok(), qPrintable(result->ok() ? QString() : result->error()));
        const vantrel::RecordChanges &changes = result->value().changes;
        QCOMPARE(changes.tasks.size(), 1);
        QCOMPARE(changes.tasks.first().title, QStringLiteral("Renamed again there"));
        QVERIFY(changes.removedTasks.isEmpty());

        // The rule the window shows, read-only, beside such a task.
        auto db = vantrel::Database::open(path);
        QVERIFY(db.ok());
        vantrel::CalDavState state(*db.value());
        const auto rules = state.serverRules();
        QVERIFY(rules.ok());
        QCOMPARE(rules.value(),
                 (QHash<QString, QString>{{QStringLiteral("srv-year"), QStringLiteral("FREQ=YEARLY")}}));
    }

    // A task moved to another project here moves to that project's list.
    void moveBetweenLists() {
        const QString work = here(QStringLiteral("srv-work")).value(QStringLiteral("project_id")).toString();
        QVERIFY(sql(m_home.path(),
                    QStringLiteral("UPDATE tasks SET project_id = '%1' WHERE id = 'srv-year'").arg(work)));
        QCOMPARE(sync().status, 0);
        QCOMPARE(device({QStringLiteral("list-of"), QStringLiteral("srv-year")}).out,
                 QStringLiteral("Work\n"));
        QCOMPARE(serverUids().count(QStringLiteral("srv-year")), 1);
        QCOMPARE(here(QStringLiteral("srv-year")).value(QStringLiteral("project_id")).toString(), work);
        // Back to the Inbox for the tests after.
        QVERIFY(
            sql(m_home.path(), QStringLiteral("UPDATE tasks SET project_id = NULL WHERE id = 'srv-year'")));
        QCOMPARE(sync().status, 0);
        QCOMPARE(device({QStringLiteral("list-of"), QStringLiteral("srv-year")}).out,
                 QStringLiteral("Tasks\n"));

        // Edited on the other device as the pass moves it, unseen by the pass: the removal from the
        // old list meets 412. The edit comes in, the move stands, and one copy is left.
        QCOMPARE(device({"set", "srv-year", "DESCRIPTION", "Bring a cake"}).status, 0);
        const QString token = device({QStringLiteral("sync-token"), QStringLiteral("Tasks")}).out.trimmed();
        QVERIFY(!token.isEmpty());
        QVERIFY(sql(m_home.path(),
                    QStringLiteral("UPDATE caldav_lists SET sync_token = '%1' WHERE name = 'Tasks'; "
                                   "UPDATE tasks SET project_id = '%2' WHERE id = 'srv-year'")
                        .arg(token, work)));
        QCOMPARE(sync().status, 0);
        QCOMPARE(serverUids().count(QStringLiteral("srv-year")), 1);
        QCOMPARE(device({QStringLiteral("list-of"), QStringLiteral("srv-year")}).out,
                 QStringLiteral("Work\n"));
        QVERIFY(device({QStringLiteral("get"), QStringLiteral("srv-year")})
                    .out.contains(QLatin1String("DESCRIPTION:Bring a cake")));
        const QJsonObject moved = here(QStringLiteral("srv-year"));
        QCOMPARE(moved.value(QStringLiteral("project_id")).toString(), work);
        QVERIFY(
            moved.value(QStringLiteral("description")).toString().startsWith(QLatin1String("Bring a cake")));
        QVERIFY(
            sql(m_home.path(), QStringLiteral("UPDATE tasks SET project_id = NULL WHERE id = 'srv-year'")));
        QCOMPARE(sync().status, 0);
        QCOMPARE(serverUids().count(QStringLiteral("srv-year")), 1);
    }

    void deletionsBothWays() {
        QCOMPARE(device({QStringLiteral("delete"), QStringLiteral("srv-work")}).status, 0);
        QCOMPARE(vantrel({QStringLiteral("delete"), QStringLiteral("srv-1")}).status, 0);
        const Run r = sync();
        QCOMPARE(r.status, 0);
        // The task and its subtask there; the report here.
        QCOMPARE(r.out, QStringLiteral(
                            "synced: received 0, sent 0, deleted here 1, deleted there 2, conflicts 0\n"));
        QVERIFY(here(QStringLiteral("srv-work")).isEmpty());
        const QStringList uids = serverUids();
        QVERIFY(!uids.contains(QStringLiteral("srv-1")));
        QVERIFY(!uids.contains(QStringLiteral("srv-sub")));
    }

    // Both sides changed the same task: the newer change wins and the other
    // is named in the notes.
    void conflict() {
        QCOMPARE(vantrel({QStringLiteral("done"), QStringLiteral("srv-year")}).status,
                 0);  // the next one here
        // The server's change must be the later one by its one-second clock.
        QTest::qWait(1100);
        QCOMPARE(device({"set", "srv-year", "SUMMARY", "Anna's party"}).status, 0);
        const Run r = sync();
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QLatin1String("conflicts 1")), qPrintable(r.out));
        const QJsonObject t = here(QStringLiteral("srv-year"));
        QCOMPARE(t.value(QStringLiteral("title")).toString(), QStringLiteral("Anna's party"));
        QVERIFY2(t.value(QStringLiteral("description"))
                     .toString()
                     .contains(QLatin1String("Replaced in a conflict: \"Anna's birthday\"")),
                 qPrintable(t.value(QStringLiteral("description")).toString()));
        // The note goes up with the next pass.
        QVERIFY(device({QStringLiteral("get"), QStringLiteral("srv-year")})
                    .out.contains(QLatin1String("Replaced in a conflict")));
    }

    void disconnectKeepsTasks() {
        QCOMPARE(vantrel({QStringLiteral("caldav"), QStringLiteral("disconnect")}).status, 0);
        QCOMPARE(status().value(QStringLiteral("connected")).toBool(), false);
        QCOMPARE(sync().status, 3);
        QVERIFY(!here(QStringLiteral("srv-year")).isEmpty());
    }

    // A request that fails leaves what it was to carry pending, and a server
    // that goes away mid-pass changes nothing here that it did not confirm.
    void faults() {
        QTemporaryDir other;
        const auto run = [&](const QStringList &args, const QByteArray &input = {}) {
            Run r = process(QStringLiteral(VANTREL_CLI_PATH), args, other.path(), input);
            m_outputs << r.out << r.err;
            return r;
        };
        const auto failWith = [](const QByteArray &faults) {
            QFile f(env("VANTREL_CALDAV_FAULTS"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(faults);
        };
        const QStringList syncArgs{QStringLiteral("caldav"), QStringLiteral("sync")};
        QCOMPARE(run({QStringLiteral("caldav"), QStringLiteral("connect"), env("VANTREL_CALDAV_FAULTY_URL"),
                      QStringLiteral("--user"), env("VANTREL_CALDAV_USER")},
                     m_password.toUtf8() + '\n')
                     .status,
                 0);
        QVERIFY(!task(other.path(), QStringLiteral("srv-year")).isEmpty());

        // An addition and a deletion here while the server fails every write.
        const QString made =
            QJsonDocument::fromJson(run({QStringLiteral("add"), QStringLiteral("Made offline")}).out.toUtf8())
                .object()
                .value(QStringLiteral("id"))
                .toString();
        QCOMPARE(run({QStringLiteral("delete"), QStringLiteral("srv-year")}).status, 0);
        failWith("PUT 503\nDELETE 503\n");
        Run r = run(syncArgs);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QLatin1String("sync failed")), qPrintable(r.err));
        QVERIFY(!serverUids().contains(made));
        failWith("");
        r = run(syncArgs);
        QCOMPARE(r.status, 0);
        QStringList uids = serverUids();
        QVERIFY(uids.contains(made));
        QVERIFY(!uids.contains(QStringLiteral("srv-year")));

        // Changed there; the server goes away while the changes are fetched.
        QCOMPARE(device({"set", made, "SUMMARY", "Made offline, renamed there"}).status, 0);
        failWith("REPORT drop\n");
        r = run(syncArgs);
        QCOMPARE(r.status, 1);
        QCOMPARE(task(other.path(), made).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Made offline"));
        failWith("");
        QCOMPARE(run(syncArgs).status, 0);
        QCOMPARE(task(other.path(), made).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Made offline, renamed there"));

        // Moved to the other list while the old one refuses the removal: the new copy is taken back,
        // so that no list holds the task twice, and the move goes through at the next pass.
        QVERIFY(sql(other.path(), QStringLiteral("UPDATE tasks SET project_id = (SELECT project_id FROM "
                                                 "caldav_lists WHERE project_id IS NOT NULL) WHERE id = '%1'")
                                      .arg(made)));
        failWith("DELETE 412 /a-tasks/\n");
        QCOMPARE(run(syncArgs).status, 0);
        QCOMPARE(serverUids().count(made), 1);
        QCOMPARE(device({QStringLiteral("list-of"), made}).out, QStringLiteral("Tasks\n"));
        failWith("");
        QCOMPARE(run(syncArgs).status, 0);
        QCOMPARE(serverUids().count(made), 1);
        QCOMPARE(device({QStringLiteral("list-of"), made}).out, QStringLiteral("Work\n"));
    }

    // The password is in no file of the data folder and in nothing printed.
    void passwordNowhere() {
        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains(m_password.toUtf8()), qPrintable(f.fileName()));
        }
        for (const QString &o : std::as_const(m_outputs)) QVERIFY(!o.contains(m_password));
    }
};

QTEST_GUILESS_MAIN(TestCalDavSync)
#include "test_caldavsync.moc"
