// CalDAV passes against a real Radicale (run it under
// tests/caldav/caldav-env.sh): a data folder with N tasks (default 1 000),
// each with notes, a due date (half with a time), a priority, every tenth
// recurring and with a reminder, connected to an empty task list. Times each
// pass and counts the bytes it sent and received:
//   first pass        every task sent to the empty list
//   after the first   the next pass: the list's sync token moved with our
//                     own writes, so it lists the ETags once and fetches nothing
//   nothing changed   a pass with nothing to do
//   one change        one task edited here, the pass that sends it
//
//   tests/caldav/caldav-env.sh build/release/bench/bench_caldav [tasks=1000]
#include "caldavsync.h"
#include "database.h"
#include "davclient.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "sqliterecordstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace vantrel;

namespace {

void report(const char *name, qint64 ms, const PassSummary &s) {
    std::printf("%-16s %6lld ms  sent %7.1f KiB  received %7.1f KiB  (%s)\n", name,
                static_cast<long long>(ms), static_cast<double>(s.bytesSent) / 1024.0,
                static_cast<double>(s.bytesReceived) / 1024.0, qPrintable(s.text()));
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const QString password = qEnvironmentVariable("VANTREL_CALDAV_PASSWORD");
    const QString user = qEnvironmentVariable("VANTREL_CALDAV_USER");
    const QUrl root(qEnvironmentVariable("VANTREL_CALDAV_URL"));
    if (root.isEmpty()) qFatal("run under tests/caldav/caldav-env.sh");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvel.db"));
    PageStorage pages(dir.filePath(QStringLiteral("pagestorage.json")));
    const QDateTime now = QDateTime::currentDateTime();
    std::shared_ptr<Database> db = initDatabase(path, pages, now);
    for (const char *table : {"subtasks", "attachments", "tasks", "tags", "projects", "deleted_records"})
        (void)db->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    SqliteRecordStore records(db);
    (void)records.writeTogether([&]() -> Status {
        for (int i = 0; i < count; ++i) {
            Task t;
            t.id = QStringLiteral("bench-%1").arg(i, 5, 10, QLatin1Char('0'));
            t.title = QStringLiteral("Task number %1 of the benchmark").arg(i);
            t.description = QStringLiteral("Notes of task %1, a line long enough to look like notes.").arg(i);
            t.due_date = now.date().addDays(i % 60).toString(Qt::ISODate);
            if (i % 2) t.due_time = QStringLiteral("%1:30").arg(8 + i % 10, 2, 10, QLatin1Char('0'));
            t.priority = i % 4;
            if (i % 10 == 0) {
                t.recurrence = QStringLiteral("weekly");
                t.reminder_1 = 30;
            }
            if (Status s = records.saveTask(t); !s) return s;
        }
        return success();
    });

    // An empty task list of its own on the server.
    DavClient client(user, password);
    const QUrl list =
        root.resolved(QUrl(QStringLiteral("/%1/bench-%2/").arg(user).arg(now.toSecsSinceEpoch())));
    const DavResponse made = client.send("MKCALENDAR", list);
    if (!made.ok()) qFatal("MKCALENDAR answered %d", made.status);
    const Discovery found = discoverLists(client, list);
    if (found.lists.isEmpty()) qFatal("no list: %s", qPrintable(found.problem));
    CalDavState state(*db);
    if (!state.connect(list.toString(), user, found.lists)) qFatal("connect failed");

    std::printf("%d tasks, Radicale at %s\n", count, qPrintable(root.toString()));
    auto pass = [&](const char *name) {
        QElapsedTimer timer;
        timer.start();
        const auto r = runCalDavPass(path, password, QDateTime::currentDateTime());
        const qint64 ms = timer.elapsed();
        if (!r) qFatal("%s failed: %s", name, qPrintable(r.error()));
        report(name, ms, r.value());
    };
    pass("first pass");
    pass("after the first");
    pass("nothing changed");
    auto one = records.findTask(QStringLiteral("bench-00007"));
    Task changed = *one.value();
    changed.title += QStringLiteral(" (edited)");
    (void)records.saveTask(changed);
    pass("one change");
    pass("nothing changed");
    return 0;
}
