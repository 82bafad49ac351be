// Two devices of one user edit, add and delete records in a long seeded
// random sequence, with passes of changes (and now and then a full pass) in
// between: each waited for, or running on the sync worker's thread while
// the edits go on on this one. Once both have synchronised, a full pass on each changes nothing:
// the passes of changes leave the same data on both devices and in the cloud
// as the full pass does.
#include "appstore.h"
#include "clock.h"
#include "cloudaccount.h"
#include "cloudfixture.h"
#include "database.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "recordstore.h"
#include "secretstore.h"
#include "syncdevice.h"
#include "syncengine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

constexpr quint32 Seed = 20261216;
constexpr int Steps = 300;

// A record as data: no timestamps, no owner, and no member that only says
// "nothing" (null or empty text), which the two sides write differently.
QString canonical(QJsonObject o) {
    for (const char *key : {"created_at", "updated_at", "user_id"}) o.remove(QLatin1String(key));
    for (auto it = o.begin(); it != o.end();) {
        if (it->isNull() || (it->isString() && it->toString().isEmpty()))
            it = o.erase(it);
        else
            ++it;
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

template <typename T>
QStringList canonicalList(const QList<T> &records) {
    QStringList out;
    for (const T &r : records) out << canonical(toJson(r));
    out.sort();
    return out;
}

QStringList localData(RecordStore &r) {
    return canonicalList(r.getProjects().value()) + canonicalList(r.getTags().value()) +
           canonicalList(r.getTasks().value()) + canonicalList(r.getSubtasks().value()) +
           canonicalList(r.getAttachments().value());
}

QStringList cloudData(const QString &userId) {
    QStringList out;
    for (const char *table : {"projects", "tags", "tasks", "subtasks", "attachments"}) {
        QStringList rows;
        for (const QJsonValue &v : control("GET", QStringLiteral("/_standin/control/rows?table=%1&user_id=%2")
                                                      .arg(QLatin1String(table), userId))
                                       .toArray()) {
            const QJsonObject o = v.toObject();
            const QString t = QLatin1String(table);
            if (t == QLatin1String("projects"))
                rows << canonical(toJson(projectFromJson(o)));
            else if (t == QLatin1String("tags"))
                rows << canonical(toJson(tagFromJson(o)));
            else if (t == QLatin1String("tasks"))
                rows << canonical(toJson(taskFromJson(o)));
            else if (t == QLatin1String("subtasks"))
                rows << canonical(toJson(subtaskFromJson(o)));
            else
                rows << canonical(toJson(attachmentFromJson(o)));
        }
        rows.sort();
        out += rows;
    }
    return out;
}

template <typename T>
std::optional<T> pick(QRandomGenerator &random, const QList<T> &list) {
    if (list.isEmpty()) return std::nullopt;
    return list.at(random.bounded(static_cast<int>(list.size())));
}

// One random change on `d`, written straight to its records (as another
// program on the same data folder would): no pass starts by itself.
void change(QRandomGenerator &random, Device &d, const QString &name, int step) {
    RecordStore &r = d.records;
    const QString id = QStringLiteral("%1-%2").arg(name).arg(step);
    const int what = random.bounded(100);
    if (what < 25) {
        Task t;
        t.id = id;
        t.title = QStringLiteral("Task ") + id;
        t.priority = random.bounded(4);
        if (auto project = pick(random, r.getProjects().value()); project && random.bounded(2))
            t.project_id = project->id;
        QVERIFY(r.saveTask(t).ok());
    } else if (what < 50) {
        if (auto t = pick(random, r.getTasks().value())) {
            t->title = QStringLiteral("Edited on %1 at %2").arg(name).arg(step);
            t->status = random.bounded(2);
            QVERIFY(r.saveTask(*t).ok());
        }
    } else if (what < 60) {
        if (auto t = pick(random, r.getTasks().value())) QVERIFY(r.deleteTask(t->id).ok());
    } else if (what < 72) {
        if (auto t = pick(random, r.getTasks().value()))
            QVERIFY(r.saveSubtask(Subtask{id, t->id, QStringLiteral("Step ") + id, 0, {}}).ok());
    } else if (what < 80) {
        if (auto s = pick(random, r.getSubtasks().value())) {
            s->status = 1 - s->status;
            QVERIFY(r.saveSubtask(*s).ok());
        }
    } else if (what < 85) {
        if (auto s = pick(random, r.getSubtasks().value())) QVERIFY(r.deleteSubtask(s->id).ok());
    } else if (what < 90) {
        QVERIFY(r.saveProject(Project{id,
                                      QStringLiteral("Project ") + id,
                                      QStringLiteral("#3b82f6"),
                                      QStringLiteral("Folder"),
                                      std::nullopt,
                                      {}})
                    .ok());
    } else if (what < 94) {
        if (auto p = pick(random, r.getProjects().value())) {
            p->name = QStringLiteral("Renamed on %1 at %2").arg(name).arg(step);
            QVERIFY(r.saveProject(*p).ok());
        }
    } else if (what < 96) {
        if (auto p = pick(random, r.getProjects().value())) QVERIFY(r.deleteProject(p->id).ok());
    } else if (what < 98) {
        QVERIFY(r.saveTag(Tag{id, QStringLiteral("tag") + id, QStringLiteral("#ef4444"), {}}).ok());
    } else {
        if (auto t = pick(random, r.getTags().value())) QVERIFY(r.deleteTag(t->id).ok());
    }
}

}  // namespace

class TestSyncConverge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { control("POST", QStringLiteral("/_standin/control/reset")); }

    // One pass at a time, each waited for; or passes on the worker thread
    // while the edits go on on this thread, passes and edits interleaved.
    void changesOnlyPassesMatchTheFullPass_data() {
        QTest::addColumn<bool>("whilePassesRun");
        QTest::newRow("one pass at a time") << false;
        QTest::newRow("edits while passes run") << true;
    }
    void changesOnlyPassesMatchTheFullPass() {
        QFETCH(bool, whilePassesRun);
        const CloudSession session = standinUser(QStringLiteral("ann@example.com"));
        Device a;
        Device b;
        QVERIFY(a.signIn(session));
        QVERIFY(a.sync());
        QVERIFY(b.signIn(session));
        QVERIFY(b.sync());
        QVERIFY(a.sync());

        QRandomGenerator random(Seed);
        for (int step = 0; step < Steps; ++step) {
            const bool onA = random.bounded(2) == 0;
            Device &d = onA ? a : b;
            const int roll = random.bounded(100);
            if (roll < 20 && whilePassesRun) {
                // Started, not waited for: a pass asked for while one runs follows it.
                if (roll < 2) d.engine.requestFullPass();
                d.account.triggerSync();
            } else if (roll < 20) {
                // Now and then a full pass among the passes of changes.
                QVERIFY2(d.sync(roll < 2), qPrintable(QStringLiteral("pass at step %1").arg(step)));
            } else {
                // The running passes' results arrive between the edits.
                if (whilePassesRun) QTest::qWait(static_cast<int>(random.bounded(4)));
                change(random, d, onA ? QStringLiteral("a") : QStringLiteral("b"), step);
                if (QTest::currentTestFailed())
                    QFAIL(qPrintable(QStringLiteral("change at step %1").arg(step)));
            }
        }

        QVERIFY(QTest::qWaitFor(
            [&] {
                return !a.store.isSyncing() && !b.store.isSyncing() && !a.account.syncPending() &&
                       !b.account.syncPending();
            },
            120000));
        // Passes of changes until both devices hold what the cloud holds.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(a.sync());
            QVERIFY(b.sync());
        }
        const QStringList onA = localData(a.records);
        const QStringList onB = localData(b.records);
        const QStringList inCloud = cloudData(session.userId());
        QCOMPARE(onB, onA);
        QVERIFY(onA.size() > 20);
        // The cloud may keep a subtask whose task was deleted on the other
        // device meanwhile; everything here is there.
        for (const QString &record : onA) QVERIFY2(inCloud.contains(record), qPrintable(record));

        // A full pass on each finds nothing to change.
        QVERIFY(a.sync(true));
        QCOMPARE(a.engine.lastSummary().received, 0);
        QCOMPARE(a.engine.lastSummary().removed, 0);
        QVERIFY(b.sync(true));
        QCOMPARE(b.engine.lastSummary().received, 0);
        QCOMPARE(b.engine.lastSummary().removed, 0);
        QCOMPARE(localData(a.records), onA);
        QCOMPARE(localData(b.records), onA);
        QCOMPARE(cloudData(session.userId()), inCloud);
    }
};

QTEST_MAIN(TestSyncConverge)
#include "test_syncconverge.moc"
