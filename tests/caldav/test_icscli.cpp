// The command line's iCalendar export and import, each command its own
// process on a data folder, as a user runs them one after another.

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run vantrel(const QString &home, const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VANTREL_CLI_PATH), args);
    if (!p.waitForFinished(60000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString fixture(const char *name) {
    return QStringLiteral(VANTREL_TEST_DATA "/caldav/%1").arg(QLatin1String(name));
}

// Every task of a folder, by id, without the save time (each save renews it).
QJsonObject tasks(const QString &home) {
    const Run r = vantrel(home, {QStringLiteral("list"), QStringLiteral("inbox"), QStringLiteral("--json")});
    QJsonObject out;
    for (const QJsonValue &v : QJsonDocument::fromJson(r.out.toUtf8()).array()) {
        QJsonObject t = v.toObject();
        t.remove(QStringLiteral("created_at"));
        out.insert(t.value(QStringLiteral("id")).toString(), t);
    }
    return out;
}

// The whole data of a folder, without the moment of the export.
QJsonObject backup(const QString &home) {
    QJsonObject b = QJsonDocument::fromJson(vantrel(home, {QStringLiteral("export")}).out.toUtf8()).object();
    b.remove(QStringLiteral("exportedAt"));
    return b;
}

// Subtasks by id, without their save time.
QJsonObject subtasks(const QString &home) {
    QJsonObject out;
    for (const QJsonValue &v : backup(home).value(QStringLiteral("subtasks")).toArray()) {
        QJsonObject s = v.toObject();
        s.remove(QStringLiteral("created_at"));
        out.insert(s.value(QStringLiteral("id")).toString(), s);
    }
    return out;
}

}  // namespace

class TestIcsCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The sample tasks through a file and back: replacing the tasks of a
    // second folder with the file's gives the same tasks, field for field.
    void roundTrip() {
        QTemporaryDir a, b;
        const QString file = a.filePath(QStringLiteral("tasks.ics"));
        Run r = vantrel(a.path(), {QStringLiteral("export"), QStringLiteral("--ics"), file});
        QCOMPARE(r.status, 0);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QCOMPARE(text.count(QLatin1String("BEGIN:VTODO")), 12);  // nine tasks, three subtasks
        QCOMPARE(text.count(QLatin1String("RELATED-TO;RELTYPE=PARENT:")), 3);

        QVERIFY(vantrel(b.path(), {QStringLiteral("add"), QStringLiteral("Only here")}).status == 0);
        r = vantrel(b.path(),
                    {QStringLiteral("import"), QStringLiteral("--ics"), file, QStringLiteral("--replace")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("added 0, updated 12, removed 1, kept 0\n"));
        QCOMPARE(tasks(b.path()), tasks(a.path()));
        QCOMPARE(subtasks(b.path()), subtasks(a.path()));

        // A merge of the same file keeps what is there.
        r = vantrel(b.path(), {QStringLiteral("import"), QStringLiteral("--ics"), file});
        QCOMPARE(r.out, QStringLiteral("added 0, updated 0, removed 0, kept 12\n"));
    }

    // Another client's file: tasks, a dated event, subtasks and categories.
    void importAnotherClientsFile() {
        QTemporaryDir home;
        const Run r = vantrel(
            home.path(), {QStringLiteral("import"), QStringLiteral("--ics"), fixture("thunderbird.ics")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("added 7, updated 0, removed 0, kept 0\n"));
        const QJsonObject trip = tasks(home.path()).value(QStringLiteral("plan-trip")).toObject();
        QCOMPARE(trip.value(QStringLiteral("due_time")).toString(), QStringLiteral("15:00"));
        QCOMPARE(trip.value(QStringLiteral("priority")).toInt(), 3);
        const Run lists = vantrel(home.path(), {QStringLiteral("lists")});
        QVERIFY2(lists.out.contains(QLatin1String("\t#Travel\n")), qPrintable(lists.out));
        QVERIFY(lists.out.contains(QLatin1String("\t#Family\n")));
    }

    // A bad file is refused whole: the error names the component and the
    // property, and nothing changes, not even the good tasks before it.
    void badFileChangesNothing() {
        QTemporaryDir home;
        QCOMPARE(vantrel(home.path(), {QStringLiteral("lists")}).status, 0);
        const QJsonObject before = backup(home.path());
        QVERIFY(!before.value(QStringLiteral("tasks")).toArray().isEmpty());
        for (const QString &mode : {QStringLiteral("--merge"), QStringLiteral("--replace")}) {
            const Run r = vantrel(home.path(), {QStringLiteral("import"), QStringLiteral("--ics"),
                                                fixture("bad-due.ics"), mode});
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(QLatin1String("VTODO \"broken-due\": DUE: ")), qPrintable(r.err));
            QCOMPARE(r.out, QString());
            QCOMPARE(backup(home.path()), before);
        }
    }

    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no file") << QStringList{"import", "--ics"};
        QTest::newRow("both modes") << QStringList{"import", "--ics", "x.ics", "--merge", "--replace"};
        QTest::newRow("two files") << QStringList{"export", "--ics", "a.ics", "b.ics"};
    }

    void usage() {
        QFETCH(QStringList, args);
        QTemporaryDir home;
        QCOMPARE(vantrel(home.path(), args).status, 2);
        QVERIFY(QDir(home.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIcsCli)
#include "test_icscli.moc"
