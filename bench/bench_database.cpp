/*
 * Builds a database file filled with made-up records for benchmarks to load. The schema is created
 * first, then one transaction inserts projects, tags, tasks with their subtasks, and finally
 * attachments. Ids are formed from loop counters, which is how later rows name earlier ones
 * without looking them up. An error at any step comes back to the caller as a plain false, without
 * its text.
 */
#include "bench_database.h"

#include "database.h"
#include "initdatabase.h"

#include <QDate>
#include <QDir>
#include <QRandomGenerator>

namespace vantrel::bench {

bool writeBenchDatabase(const QString &folder, int tasks) {
    auto opened = Database::open(QDir(folder).filePath(QStringLiteral("korvel.db")));
    if (!opened) return false;
    Database &db = *opened.value();
    if (!createSchema(db)) return false;
    // The fixed seed repeats the same sequence of day offsets on every run; the dates themselves
    // are counted from the current day.
    QRandomGenerator rng(42);
    const Status filled = db.transaction([&]() -> Status {
        // Projects come before tasks because each task's project_id names one of p0 to p199.
        for (int i = 0; i < 200; ++i) {
            auto r = db.exec(
                QStringLiteral(
                    "INSERT INTO projects (id, name, color, icon) VALUES ($1, $2, '#6366f1', 'Folder')"),
                {QStringLiteral("p%1").arg(i), QStringLiteral("Project %1").arg(i)});
            if (!r) return failure(r.error());
        }
        for (int i = 0; i < 50; ++i) {
            auto r = db.exec(QStringLiteral("INSERT INTO tags (id, name, color) VALUES ($1, $2, '#ef4444')"),
                             {QStringLiteral("t%1").arg(i), QStringLiteral("tag%1").arg(i)});
            if (!r) return failure(r.error());
        }
        const QDate today = QDate::currentDate();
        for (int i = 0; i < tasks; ++i) {
            const QString id = QStringLiteral("task%1").arg(i);
            // Apart from the due date, every value follows from i. Task 205 gets #tag5 in its
            // title, the time 13:30, priority 1, status 1 (205 divides by 5) and project p5. When
            // i divides by 3 the time is null. The date offset runs from -20 to 39 days, as
            // bounded(60) gives 0 to 59.
            auto r =
                db.exec(QStringLiteral("INSERT INTO tasks (id, title, description, due_date, due_time, "
                                       "priority, status, project_id) "
                                       "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)"),
                        {id, QStringLiteral("Task %1 #tag%2").arg(i).arg(i % 50),
                         QStringLiteral("Notes for task %1").arg(i),
                         today.addDays(int(rng.bounded(60)) - 20).toString(Qt::ISODate),
                         i % 3 ? QVariant(QStringLiteral("%1:30").arg(8 + i % 10, 2, 10, QLatin1Char('0')))
                               : QVariant(),
                         int(i % 4), int(i % 5 == 0), QStringLiteral("p%1").arg(i % 200)});
            if (!r) return failure(r.error());
            for (int s = 0; s < 2; ++s) {
                auto sr =
                    db.exec(QStringLiteral("INSERT INTO subtasks (id, task_id, title) VALUES ($1, $2, $3)"),
                            {QStringLiteral("%1-s%2").arg(id).arg(s), id, QStringLiteral("Step %1").arg(s)});
                if (!sr) return failure(sr.error());
            }
        }
        // Built once and shared by all attachments. The 10 240 bytes become 13 656 base64
        // characters after the prefix, while the size column keeps the unencoded 10 240.
        const QString content = QStringLiteral("data:application/octet-stream;base64,") +
                                QString::fromLatin1(QByteArray(qsizetype{10} * 1024, 'v').toBase64());
        // With 1000 tasks this makes 50 attachments, on task0, task20 and so on to task980. Below
        // 20 tasks the division gives 0 and none are written.
        for (int i = 0; i < tasks / 20; ++i) {
            auto r =
                db.exec(QStringLiteral("INSERT INTO attachments (id, task_id, name, type, size, content) "
                                       "VALUES ($1, $2, $3, 'application/octet-stream', 10240, $4)"),
                        {QStringLiteral("a%1").arg(i), QStringLiteral("task%1").arg(i * 20),
                         QStringLiteral("file%1.bin").arg(i), content});
            if (!r) return failure(r.error());
        }
        return success();
    });
    return filled.ok();
}

}  // namespace vantrel::bench
