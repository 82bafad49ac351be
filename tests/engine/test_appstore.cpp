/*
 * Runs AppStore against a real SQLite database and checks that state, database, signals and sync
 * hook stay in step. Most tests build a StoreFixture, often fill it through seed(), act on the
 * store, then compare its lists with rows read back by differenceFromDatabase(). The record
 * actions sit in one table of named functions, which drives both the successful writes and the
 * refused ones, so an entry added there is tested both ways. Set-up order matters: seeding comes
 * before spies, counters and induced failures, which must see the tested action alone. Later tests
 * cover recurrence, cascading deletes, changes made by another writer, failed loads, persisted
 * settings and the confirm dialog.
 */
#include "sqliterecordstore.h"
#include "storefixture.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Takes the list by value, so clearing and sorting touch a copy and never the caller's records.
// Sorting by id makes the comparison blind to order, which is needed because the store puts new
// tasks first while the database sorts by priority; loadKeepsDatabaseOrder checks the order
// itself.
template <typename T>
QList<T> sortedWithoutCreatedAt(QList<T> list) {
    // A created_at may be missing in the store for a record just added, yet present in the row
    // read back, so it would make equal records look different.
    for (T &r : list) r.created_at.reset();
    std::sort(list.begin(), list.end(), [](const T &a, const T &b) { return a.id < b.id; });
    return list;
}

// What the database holds, compared with what the store holds. The database
// reads empty text as null (an empty recurrence as "none") and gives every
// row a created_at; those are normalised away.
QString differenceFromDatabase(StoreFixture &f) {
    // A second reader on the fixture's database connection fetches the rows anew, so the answer
    // does not depend on anything the store under test holds in memory.
    SqliteRecordStore reader(f.db);
    // Applied to both sides. A task added without a description holds an empty text in the store
    // (see addTaskDefaults) and null when read back; both become null here. Likewise an empty
    // recurrence, as in one toggleTaskStatus row, becomes "none" on either side.
    auto normalise = [](QList<Task> tasks) {
        for (Task &t : tasks) {
            if (!hasValue(t.description)) t.description.reset();
            if (t.recurrence.isEmpty()) t.recurrence = QStringLiteral("none");
        }
        return sortedWithoutCreatedAt(tasks);
    };
    // The lists are compared one after the other and the first that differs is named; later ones
    // are then not looked at. An empty answer means that all five agree.
    if (sortedWithoutCreatedAt(reader.getProjects().value()) != sortedWithoutCreatedAt(f.store->projects()))
        return QStringLiteral("projects");
    if (sortedWithoutCreatedAt(reader.getTags().value()) != sortedWithoutCreatedAt(f.store->tags()))
        return QStringLiteral("tags");
    if (normalise(reader.getTasks().value()) != normalise(f.store->tasks())) return QStringLiteral("tasks");
    if (sortedWithoutCreatedAt(reader.getSubtasks().value()) != sortedWithoutCreatedAt(f.store->subtasks()))
        return QStringLiteral("subtasks");
    // Attachments are read without their content because the store keeps them that way; content
    // left in the store's list would show up as a difference here.
    if (sortedWithoutCreatedAt(reader.getAttachmentsWithoutContent().value()) !=
        sortedWithoutCreatedAt(f.store->attachments()))
        return QStringLiteral("attachments");
    return {};
}

// The store's per-task subtasks against its whole list: names the first
// task whose subtasks differ (an index left over from an earlier list).
QString staleSubtasksOf(const AppStore &store) {
    // Walks the store's tasks, so an empty answer is also what a store without tasks gives, for
    // instance after recordActions has deleted the one seeded task.
    for (const Task &t : store.tasks()) {
        QList<Subtask> expected;
        for (const Subtask &s : store.subtasks()) {
            if (s.task_id == t.id) expected.append(s);
        }
        // QList equality includes order, so subtasksOf() must return a task's subtasks in the same
        // order as the whole list, not just the same set.
        if (store.subtasksOf(t.id) != expected) return t.id;
    }
    return {};
}

// A parent project with a sub-project, a tag, a task in the parent with a
// subtask and an attachment, and a reminder key of that task.
struct Seeded {
    // Ids only, held as copies: they stay usable after an action has removed or replaced the
    // record they name, which the delete tests rely on.
    QString parent, child, tag, task, subtask, attachment;
};

// Every step takes value() of its result, so seed() must run while writes still succeed, before
// failAllWrites(). The order follows the references: the parent exists before the sub-project and
// the task that name it, and the task before its subtask and attachment.
Seeded seed(StoreFixture &f) {
    Seeded s;
    s.parent =
        f.store->addProject(QStringLiteral("Work"), QStringLiteral("#ff0000"), QStringLiteral("briefcase"))
            .value()
            .id;
    s.child =
        f.store->addProject(QStringLiteral("Meetings"), std::nullopt, std::nullopt, s.parent).value().id;
    s.tag = f.store->addTag(QStringLiteral("home"), QStringLiteral("#00ff00")).value().id;
    NewTask args;
    args.title = QStringLiteral("Report");
    args.project_id = s.parent;
    // Due date and time match the moment at which checkUpcomingTasks() is run below. Changing
    // either, or the fixture's clock, would leave notifiedTaskIds() empty and break the tests that
    // expect this task's key.
    args.due_date = QStringLiteral("2025-03-05");
    args.due_time = QStringLiteral("10:00");
    s.task = f.store->addTask(args).value().id;
    s.subtask = f.store->addSubtask(s.task, QStringLiteral("Draft")).value().id;
    s.attachment = f.store
                       ->addAttachment(s.task, QStringLiteral("a.txt"), QStringLiteral("text/plain"), 5,
                                       QStringLiteral("data:text/plain;base64,aGVsbG8="))
                       .value()
                       .id;
    f.store->checkUpcomingTasks();  // 10:00 on the due day: records "<task>_0"
    return s;
}

// The actions return Result types with different payloads; reducing each to success and error text
// lets one function signature serve the whole table.
struct Outcome {
    bool ok;
    QString error;
};
template <typename T>
Outcome outcome(const Result<T> &r) {
    // The error is read only when the result failed; a successful one yields an empty text
    // instead.
    return {r.ok(), r.ok() ? QString() : r.error()};
}

using Action = std::function<Outcome(AppStore &, const Seeded &)>;

// Built once, on first use. The keys double as test row names and as the lookup in the test
// bodies. Each entry must succeed on freshly seeded data and really change something, since
// recordActions demands one revision change, and must need a write, since failedWriteLeavesState
// demands an error. Lookup through the const map returns an empty function for an unknown key, and
// calling that throws.
const QMap<QString, Action> &actionTable() {
    static const QMap<QString, Action> actions = {
        {"addProject",
         [](AppStore &s, const Seeded &) { return outcome(s.addProject("Home", "#123456", "house")); }},
        {"updateProject",
         [](AppStore &s, const Seeded &d) {
             // The update entries copy the stored record and change one field, leaving the rest as
             // seeded. The lookup is dereferenced directly, so the id has to come from seed().
             Project p = *s.findProject(d.parent);
             p.name = "Job";
             return outcome(s.updateProject(p));
         }},
        {"deleteProject", [](AppStore &s, const Seeded &d) { return outcome(s.deleteProject(d.parent)); }},
        {"addTag", [](AppStore &s, const Seeded &) { return outcome(s.addTag("errand", std::nullopt)); }},
        {"updateTag",
         [](AppStore &s, const Seeded &d) {
             Tag t = *s.findTag(d.tag);
             t.color = "#000000";
             return outcome(s.updateTag(t));
         }},
        {"deleteTag", [](AppStore &s, const Seeded &d) { return outcome(s.deleteTag(d.tag)); }},
        {"addTask",
         [](AppStore &s, const Seeded &) {
             NewTask t;
             t.title = "Call";
             return outcome(s.addTask(t));
         }},
        {"updateTask",
         [](AppStore &s, const Seeded &d) {
             Task t = *s.findTask(d.task);
             t.title = "Final report";
             return outcome(s.updateTask(t));
         }},
        {"deleteTask", [](AppStore &s, const Seeded &d) { return outcome(s.deleteTask(d.task)); }},
        {"toggleTaskStatus",
         [](AppStore &s, const Seeded &d) { return outcome(s.toggleTaskStatus(d.task)); }},
        {"addSubtask", [](AppStore &s, const Seeded &d) { return outcome(s.addSubtask(d.task, "Send")); }},
        {"updateSubtask",
         [](AppStore &s, const Seeded &d) {
             // The seeded subtask is the only one, so first() is the record that seed() created
             // and its id is not needed.
             Subtask sub = s.subtasks().first();
             sub.title = "Redraft";
             Q_UNUSED(d);
             return outcome(s.updateSubtask(sub));
         }},
        {"toggleSubtaskStatus",
         [](AppStore &s, const Seeded &d) { return outcome(s.toggleSubtaskStatus(d.subtask)); }},
        {"deleteSubtask", [](AppStore &s, const Seeded &d) { return outcome(s.deleteSubtask(d.subtask)); }},
        {"addAttachment",
         [](AppStore &s, const Seeded &d) {
             return outcome(s.addAttachment(d.task, "b.txt", std::nullopt, std::nullopt, "data:,"));
         }},
        {"deleteAttachment",
         [](AppStore &s, const Seeded &d) { return outcome(s.deleteAttachment(d.attachment)); }},
    };
    return actions;
}

// Copies of the store's lists and view state, taken at construction. Because the store replaces
// its lists rather than editing them, a snapshot keeps the earlier state while the action runs.
struct Snapshot {
    QList<Task> tasks;
    QList<Project> projects;
    QList<Tag> tags;
    QList<Subtask> subtasks;
    QList<Attachment> attachments;
    QString activeFilter, selectedTaskId;
    QSet<QString> notified;
    // Included so that a refused action has to leave even the revision counter alone, not just the
    // visible records.
    int revision;

    explicit Snapshot(const AppStore &s)
        : tasks(s.tasks()),
          projects(s.projects()),
          tags(s.tags()),
          subtasks(s.subtasks()),
          attachments(s.attachments()),
          activeFilter(s.activeFilter()),
          selectedTaskId(s.selectedTaskId()),
          notified(s.notifiedTaskIds()),
          revision(s.revision()) {}
    // The defaulted comparison covers every member, so a field added here is compared without
    // further code. List order counts too, unlike in differenceFromDatabase().
    bool operator==(const Snapshot &) const = default;
};

}  // namespace

// Qt Test calls each private slot as a test and, where a slot of the same name with "_data"
// exists, calls that first and then runs the test once per row. The tests create their own
// StoreFixture in the body, so neither rows nor tests share state and their order does not matter.
class TestAppStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordActions_data() {
        QTest::addColumn<QString>("action");
        // One row per table entry, in key order since QMap iterates sorted.
        for (auto it = actionTable().cbegin(); it != actionTable().cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }

    // Every record action: the database already holds the new data when the
    // state changes, the state changes once, and the sync hook runs after it.
    void recordActions() {
        QFETCH(QString, action);
        StoreFixture f;
        const Seeded seeded = seed(f);
        // Showing the parent project and selecting the task gives the deletes more to do:
        // deleteProject must also move the filter and deleteTask must clear the selection. Even
        // then revisionChanged may fire just once.
        f.store->setActiveFilter(seeded.parent);
        f.store->setSelectedTaskId(seeded.task);

        int syncCalls = 0;
        // Starts at -1 so that a hook that never ran cannot match a real revision in the last
        // check.
        int revisionAtSync = -1;
        f.store->setSyncTrigger([&] {
            ++syncCalls;
            revisionAtSync = f.store->revision();
        });
        // Without a user the hook stays silent (see noSyncWithoutUser). The hook is installed
        // already, so the final count of one also shows that setting the user does not trigger it.
        f.store->setUser({{QStringLiteral("id"), QStringLiteral("user-1")}});

        QStringList mismatches;
        // Created after seeding, so the revisions of the seed's own writes are not counted.
        QSignalSpy revisions(f.store.get(), &AppStore::revisionChanged);
        // Store and test object live in the same thread, so this runs directly inside the signal.
        // That is what proves the order: were the state changed before the write, the database
        // would still hold the old rows at this moment and the list's name would be recorded.
        connect(f.store.get(), &AppStore::revisionChanged, this, [&] {
            if (const QString diff = differenceFromDatabase(f); !diff.isEmpty()) mismatches << diff;
        });
        const Snapshot before(*f.store);
        QCOMPARE(staleSubtasksOf(*f.store), QString());  // also builds the per-task index

        const Outcome result = actionTable()[action](*f.store, seeded);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(revisions.count(), 1);
        QCOMPARE(mismatches, QStringList());
        // The index was filled before the action. If it were kept, subtasksOf() would, after
        // deleteSubtask, still return "Draft" while the whole list is empty, and the task's id
        // would come back here.
        QCOMPARE(staleSubtasksOf(*f.store), QString());
        QVERIFY(!(Snapshot(*f.store) == before));
        QCOMPARE(syncCalls, 1);
        QCOMPARE(revisionAtSync, f.store->revision());
    }

    // Shares the rows of recordActions, so each action is tested for success and for refusal.
    void failedWriteLeavesState_data() { recordActions_data(); }

    // A write that SQLite refuses: the action reports the database's error and
    // neither the state nor the sync hook moves.
    void failedWriteLeavesState() {
        QFETCH(QString, action);
        StoreFixture f;
        const Seeded seeded = seed(f);
        f.store->setActiveFilter(seeded.parent);
        f.store->setSelectedTaskId(seeded.task);
        int syncCalls = 0;
        f.store->setSyncTrigger([&] { ++syncCalls; });
        // A user is set so that a sync count of zero can only come from the failed write, not from
        // being signed out.
        f.store->setUser({{QStringLiteral("id"), QStringLiteral("user-1")}});
        // Has to come after seeding, which needs working writes, and before the snapshot and the
        // action.
        f.failAllWrites();

        const Snapshot before(*f.store);
        // The snapshot compares values alone; the spy also catches a tasksChanged sent although
        // nothing changed.
        QSignalSpy tasks(f.store.get(), &AppStore::tasksChanged);
        const Outcome result = actionTable()[action](*f.store, seeded);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QStringLiteral("disk says no")), qPrintable(result.error));
        QVERIFY(Snapshot(*f.store) == before);
        QCOMPARE(tasks.count(), 0);
        QCOMPARE(syncCalls, 0);
    }

    // The same refusal through the foreign key alone: a task naming no project.
    void taskOfUnknownProjectIsRefused() {
        StoreFixture f;
        NewTask args;
        args.title = QStringLiteral("Orphan");
        args.project_id = QStringLiteral("no-such-project");
        const auto added = f.store->addTask(args);
        QVERIFY(!added.ok());
        QVERIFY(f.store->tasks().isEmpty());
        // Comparing with 1 relies on the fixture loading the store once and doing nothing else
        // that raises the revision.
        QCOMPARE(f.store->revision(), 1);  // the first load only
    }

    void noSyncWithoutUser() {
        StoreFixture f;
        int syncCalls = 0;
        f.store->setSyncTrigger([&] { ++syncCalls; });
        f.addTask(QStringLiteral("Quiet"));
        QCOMPARE(syncCalls, 0);
    }

    void addTaskDefaults() {
        StoreFixture f;
        const Task first = f.addTask(QStringLiteral("First"));
        NewTask args;
        args.title = QStringLiteral("Second");
        // The empty id must turn into null: kept as text it would name a project that does not
        // exist, and the foreign key would refuse the row, as in taskOfUnknownProjectIsRefused.
        args.project_id = QString();  // empty id: no project
        const Task second = f.store->addTask(args).value();
        QCOMPARE(second.project_id, std::nullopt);
        QCOMPARE(second.reminder_1, std::nullopt);
        QCOMPARE(second.reminder_2, std::nullopt);
        // The description is present but empty, not null. The database reads it back as null,
        // which is why differenceFromDatabase() normalises it.
        QCOMPARE(second.description, OptText(QString()));
        QCOMPARE(second.status, 0);
        QCOMPARE(second.recurrence, QStringLiteral("none"));
        // 36 characters is the length of a UUID written with hyphens and without braces.
        QCOMPARE(second.id.size(), 36);
        QCOMPARE(f.store->tasks().size(), 2);
        QCOMPARE(f.store->tasks().at(0).id, second.id);  // newest first
        QCOMPARE(f.store->tasks().at(1).id, first.id);
    }

    // An empty "due" or "end" stands for no date. A recurring task that is toggled while open
    // moves to its next date and stays open (status 0); one that is not recurring switches between
    // 0 and 1.
    void toggleTaskStatus_data() {
        QTest::addColumn<QString>("recurrence");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("toggles");
        QTest::addColumn<QString>("expectedDue");
        QTest::addColumn<int>("expectedStatus");
        // Today is Wednesday 5 March 2025.
        QTest::newRow("daily, three days overdue, moves one day") << "daily"
                                                                  << "2025-03-02"
                                                                  << "" << 0 << 1 << "2025-03-03" << 0;
        QTest::newRow("no due date counts from today") << "daily"
                                                       << ""
                                                       << "" << 0 << 1 << "2025-03-06" << 0;
        QTest::newRow("date with time part counts from today") << "daily"
                                                               << "2025-03-01T00:00:00"
                                                               << "" << 0 << 1 << "2025-03-06" << 0;
        // The day after 2025-03-10 is 2025-03-11, later than the end, so the date stays and the
        // status becomes 1. In the next row the step lands on 2025-03-10 itself, which still
        // counts as inside the series.
        QTest::newRow("next date past the end completes the series")
            << "daily"
            << "2025-03-10"
            << "2025-03-10" << 0 << 1 << "2025-03-10" << 1;
        QTest::newRow("next date equal to the end still rolls")
            << "daily"
            << "2025-03-09"
            << "2025-03-10" << 0 << 1 << "2025-03-10" << 0;
        // The first toggle leads to 2025-03-12 with the task still open, so the second rolls again
        // to 2025-03-19 instead of reopening.
        QTest::newRow("weekly toggled twice moves fourteen days") << "weekly"
                                                                  << "2025-03-05"
                                                                  << "" << 0 << 2 << "2025-03-19" << 0;
        QTest::newRow("completed recurring task reopens in place") << "weekly"
                                                                   << "2025-03-05"
                                                                   << "" << 1 << 1 << "2025-03-05" << 0;
        QTest::newRow("plain task completes") << "none"
                                              << "2025-03-05"
                                              << "" << 0 << 1 << "2025-03-05" << 1;
        QTest::newRow("plain task toggled twice is open") << "none"
                                                          << "2025-03-05"
                                                          << "" << 0 << 2 << "2025-03-05" << 0;
        QTest::newRow("empty recurrence is not recurring") << ""
                                                           << "2025-03-05"
                                                           << "" << 0 << 1 << "2025-03-05" << 1;
        // Only status 0 counts as open; any other value, here 2, goes back to 0.
        QTest::newRow("unknown status reopens") << "none"
                                                << "2025-03-05"
                                                << "" << 2 << 1 << "2025-03-05" << 0;
    }

    void toggleTaskStatus() {
        QFETCH(QString, recurrence);
        QFETCH(QString, due);
        QFETCH(QString, end);
        QFETCH(int, status);
        QFETCH(int, toggles);
        QFETCH(QString, expectedDue);
        QFETCH(int, expectedStatus);

        // Two minutes past the due time, so that the reminder at offset 0 has just come due when
        // checkUpcomingTasks() runs below.
        StoreFixture f(localTime(2025, 3, 5, 10, 2));
        Task t = f.addTask(QStringLiteral("Water plants"));
        t.recurrence = recurrence;
        t.due_date = due.isEmpty() ? OptText() : OptText(due);
        t.recurrence_end_date = end.isEmpty() ? OptText() : OptText(end);
        t.status = status;
        t.due_time = QStringLiteral("10:00");
        t.reminder_1 = 0;
        t.pomodoro_count = 3;
        // The row's values go in through updateTask() because adding a task gives it status 0 and
        // does not take the status the row asks for.
        QVERIFY(f.store->updateTask(t).ok());
        f.store->checkUpcomingTasks();
        // A key is expected just for an open task due today. The row due 2025-03-02 gets none
        // although it is overdue, and neither do the rows that start with status 1 or 2.
        QCOMPARE(f.store->notifiedTaskIds().isEmpty(), status != 0 || due != QLatin1String("2025-03-05"));

        for (int i = 0; i < toggles; ++i) QVERIFY(f.store->toggleTaskStatus(t.id).ok());

        // Looked up again after the toggles, since the local copy still holds the values from
        // before them.
        const Task after = *f.store->findTask(t.id);
        QCOMPARE(after.due_date.value_or(QString()), expectedDue);
        QCOMPARE(after.status, expectedStatus);
        QCOMPARE(after.due_time, OptText(QStringLiteral("10:00")));
        QCOMPARE(after.pomodoro_count, 3);
        QCOMPARE(after.recurrence, recurrence);
        // Rows that had a key at the check above must have lost it by toggling, so that an old key
        // does not linger for a task that moved, completed or reopened.
        QVERIFY(f.store->notifiedTaskIds().isEmpty());
        QCOMPARE(differenceFromDatabase(f), QString());
    }

    void toggleUnknownIdDoesNothing() {
        StoreFixture f;
        const int revision = f.store->revision();
        // An id that matches nothing counts as success, not as an error, and must not raise the
        // revision.
        QVERIFY(f.store->toggleTaskStatus(QStringLiteral("nope")).ok());
        QVERIFY(f.store->toggleSubtaskStatus(QStringLiteral("nope")).ok());
        QCOMPARE(f.store->revision(), revision);
    }

    void deleteProject_data() {
        QTest::addColumn<QString>("shown");  // "parent", "child", "other" or a literal filter
        QTest::addColumn<QString>("expected");
        QTest::newRow("its own list goes to inbox") << "parent"
                                                    << "inbox";
        QTest::newRow("a sub-project's list goes to inbox") << "child"
                                                            << "inbox";
        QTest::newRow("another project's list stays") << "other"
                                                      << "other";
        QTest::newRow("a smart list stays") << "week"
                                            << "week";
    }

    void deleteProject() {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        StoreFixture f;
        const Seeded s = seed(f);
        const QString other =
            f.store->addProject(QStringLiteral("Other"), std::nullopt, std::nullopt).value().id;
        NewTask args;
        args.title = QStringLiteral("In child");
        args.project_id = s.child;
        const QString childTask = f.store->addTask(args).value().id;
        args.title = QStringLiteral("In other");
        args.project_id = other;
        const QString otherTask = f.store->addTask(args).value().id;

        // Turns the row's words into this run's ids. A word that is not a key, such as "week" or
        // "inbox", falls through value()'s default and is used as the filter itself.
        const QMap<QString, QString> ids = {{"parent", s.parent}, {"child", s.child}, {"other", other}};
        f.store->setActiveFilter(ids.value(shown, shown));
        QVERIFY(f.store->deleteProject(s.parent).ok());

        QCOMPARE(f.store->activeFilter(), ids.value(expected, expected));
        // Deleting the parent takes the sub-project along, leaving only "Other".
        QCOMPARE(f.store->projects().size(), 1);
        QCOMPARE(f.store->projects().first().id, other);
        // Tasks outlive their project: those of the parent and of the sub-project stay with no
        // project, and the task elsewhere keeps its own.
        QCOMPARE(f.store->findTask(s.task)->project_id, std::nullopt);
        QCOMPARE(f.store->findTask(childTask)->project_id, std::nullopt);
        QCOMPARE(f.store->findTask(otherTask)->project_id, OptText(other));
    }

    void deleteTag_data() {
        QTest::addColumn<bool>("shown");
        QTest::newRow("its list is shown: back to today") << true;
        QTest::newRow("another list is shown: unchanged") << false;
    }

    void deleteTag() {
        QFETCH(bool, shown);
        StoreFixture f;
        const Seeded s = seed(f);
        // A tag's list is shown through the filter "tag:" followed by the tag's id, so deleting
        // that tag would leave the filter naming nothing.
        const QString filter = shown ? QStringLiteral("tag:") + s.tag : QStringLiteral("overdue");
        f.store->setActiveFilter(filter);
        QVERIFY(f.store->deleteTag(s.tag).ok());
        QVERIFY(f.store->tags().isEmpty());
        // A deleted tag falls back to "today", whereas a deleted project falls back to "inbox".
        QCOMPARE(f.store->activeFilter(), shown ? QStringLiteral("today") : filter);
        QCOMPARE(f.store->tasks().size(), 1);
    }

    void deleteTaskTakesItsParts() {
        StoreFixture f;
        const Seeded s = seed(f);
        // Has the same due time as the seeded task, so the check below records a key for it too.
        // The delete must then remove one key of two, not clear the set.
        const Task keep =
            f.addTask(QStringLiteral("Keep"), QStringLiteral("2025-03-05"), QStringLiteral("10:00"));
        QVERIFY(f.store->addSubtask(keep.id, QStringLiteral("Kept")).ok());
        f.store->checkUpcomingTasks();
        f.store->setSelectedTaskId(s.task);
        // Created after the selection was set, so the single signal counted is the one that clears
        // it.
        QSignalSpy selected(f.store.get(), &AppStore::selectedTaskIdChanged);

        QVERIFY(f.store->deleteTask(s.task).ok());
        QCOMPARE(f.store->tasks().size(), 1);
        QCOMPARE(f.store->subtasks().size(), 1);
        QCOMPARE(f.store->subtasks().first().task_id, keep.id);
        QVERIFY(f.store->attachments().isEmpty());
        QCOMPARE(f.store->selectedTaskId(), QString());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(f.store->notifiedTaskIds(), QSet<QString>{keep.id + QStringLiteral("_0")});
        QCOMPARE(differenceFromDatabase(f), QString());
    }

    // Screens pass fields of the store's own records; the action replaces that
    // list before it is done with the argument (caught by the sanitizer build).
    void actionsTakeArgumentsFromTheirOwnLists() {
        StoreFixture f;
        f.addTask(QStringLiteral("One"));
        // The arguments are passed straight from the store's list on purpose. Copying the record
        // or the list into a local variable first would keep the data alive and the test would no
        // longer exercise the case.
        QVERIFY(f.store->toggleTaskStatus(f.store->tasks().at(0).id).ok());
        QCOMPARE(f.store->tasks().at(0).status, 1);
        QVERIFY(f.store->updateTask(f.store->tasks().at(0)).ok());
        QVERIFY(f.store->addSubtask(f.store->tasks().at(0).id, QStringLiteral("Step")).ok());
        QVERIFY(f.store->toggleSubtaskStatus(f.store->subtasks().at(0).id).ok());
        QVERIFY(f.store->deleteSubtask(f.store->subtasks().at(0).id).ok());
        QVERIFY(f.store->deleteTask(f.store->tasks().at(0).id).ok());
        QVERIFY(f.store->tasks().isEmpty());
        QVERIFY(f.store->subtasks().isEmpty());
    }

    void listsAreReplacedNotEdited() {
        StoreFixture f;
        f.addTask(QStringLiteral("One"));
        // A list taken earlier must keep its one task while the store moves on to two; Snapshot
        // depends on the same behaviour.
        const QList<Task> held = f.store->tasks();
        f.addTask(QStringLiteral("Two"));
        QCOMPARE(held.size(), 1);
        QCOMPARE(f.store->tasks().size(), 2);
    }

    void loadKeepsDatabaseOrder() {
        StoreFixture f;
        f.addTask(QStringLiteral("Low"));
        NewTask high;
        high.title = QStringLiteral("High");
        high.priority = 3;
        QVERIFY(f.store->addTask(high).ok());
        f.addTask(QStringLiteral("Newest low"));
        // Adding puts the new task first whatever its priority, so "Newest low" stands before
        // "High" until the reload below sorts by priority.
        QCOMPARE(f.store->tasks().first().title, QStringLiteral("Newest low"));
        QVERIFY(f.store->loadAllData().ok());
        QCOMPARE(f.store->tasks().first().title,
                 QStringLiteral("High"));  // the store's order: priority first
        QVERIFY(f.store->tasks().first().created_at.has_value());
    }

    // Records another writer changed, handed over as such (a sync pass does):
    // the store ends as a reload would leave it, the removals taking along
    // what the database's deletes took, and untouched lists keep quiet.
    void recordChangesEndAsAReload() {
        // From here on the test writes through f.records, past the store, which knows nothing of
        // it until applyRecordChanges().
        StoreFixture f;
        const Seeded seeded = seed(f);
        NewTask otherArgs;
        otherArgs.title = QStringLiteral("Other");
        otherArgs.project_id = seeded.child;
        const Task other = f.store->addTask(otherArgs).value();
        QVERIFY(f.store->addSubtask(other.id, QStringLiteral("Its step")).ok());
        QVERIFY(f.store->notifiedTaskIds().contains(seeded.task + QStringLiteral("_0")));

        // Each delete answers what it took along: the sub-project and the
        // project of their tasks; the task's subtask.
        auto projectGone = f.records->deleteProject(seeded.parent, true);
        QVERIFY(projectGone.ok());
        QCOMPARE(projectGone.value().removedProjects, (QSet<QString>{seeded.parent, seeded.child}));
        QVERIFY(projectGone.value().unprojectedTasks.contains(other.id));
        auto taskGone = f.records->deleteTask(other.id, true);
        QVERIFY(taskGone.ok());
        QCOMPARE(taskGone.value().removedSubtasks.size(), 1);
        RecordChanges changes = projectGone.value();
        // Merged into one set of changes, so the store receives both deletes, the new task, the
        // edit and the new subtask in a single call.
        changes.addRemovals(taskGone.value());
        Task fromCloud;
        fromCloud.id = QStringLiteral("from-the-cloud");
        fromCloud.title = QStringLiteral("Urgent");
        fromCloud.priority = 2;
        // Read from the database after the project was deleted, so its project_id is already null.
        // The store's copy still names the deleted project, and saving that would break the
        // foreign key.
        Task edited = *f.records->findTask(seeded.task).value();
        edited.title = QStringLiteral("Edited elsewhere");
        edited.due_time = QStringLiteral("11:00");
        const Subtask step{QStringLiteral("new-step"), seeded.task, QStringLiteral("Step"), 0, {}};
        QVERIFY(f.records->saveTask(fromCloud).ok());
        QVERIFY(f.records->saveTask(edited).ok());
        QVERIFY(f.records->saveSubtask(step).ok());
        // Read back after saving, so the changes carry the rows as the database holds them and not
        // the local structs.
        for (const QString &id : {fromCloud.id, edited.id})
            changes.tasks.append(*f.records->findTask(id).value());
        changes.subtasks.append(*f.records->findSubtask(step.id).value());

        QSignalSpy tags(f.store.get(), &AppStore::tagsChanged);
        QSignalSpy attachments(f.store.get(), &AppStore::attachmentsChanged);
        QSignalSpy tasks(f.store.get(), &AppStore::tasksChanged);
        QSignalSpy revisions(f.store.get(), &AppStore::revisionChanged);
        // Fills the per-task index from the old lists, so that the same check after the change can
        // detect one that was not rebuilt.
        QCOMPARE(staleSubtasksOf(*f.store), QString());
        f.store->applyRecordChanges(changes);
        QCOMPARE(differenceFromDatabase(f), QString());
        QCOMPARE(staleSubtasksOf(*f.store), QString());
        QCOMPARE(tags.count(), 0);
        // The seeded attachment belongs to the task that was edited, not to the deleted one, so
        // its list has no reason to change.
        QCOMPARE(attachments.count(), 0);
        // One signal for the whole batch, although it removes, adds and edits tasks.
        QCOMPARE(tasks.count(), 1);
        QCOMPARE(revisions.count(), 1);
        QCOMPARE(f.store->tasks().first().id, fromCloud.id);  // priority first, as the database orders
        QVERIFY(f.store->projects().isEmpty());
        QCOMPARE(f.store->tasks().last().project_id, OptText());
        // The edit moved the due time from 10:00 to 11:00, so the key recorded for the old time
        // must not survive.
        QVERIFY(!f.store->notifiedTaskIds().contains(seeded.task + QStringLiteral("_0")));

        // An attachment written with its file: the store keeps it without
        // the content, as the load does.
        Attachment file{QStringLiteral("new-file"),
                        seeded.task,
                        QStringLiteral("a.bin"),
                        QStringLiteral("application/octet-stream"),
                        3,
                        QStringLiteral("data:application/octet-stream;base64,AAEC"),
                        {}};
        QVERIFY(f.records->saveAttachment(file).ok());
        RecordChanges more;
        more.attachments.append(*f.records->findAttachment(file.id).value());
        f.store->applyRecordChanges(more);
        // The saved record carries its content; if the store kept that, the comparison with rows
        // read without content would answer "attachments".
        QCOMPARE(differenceFromDatabase(f), QString());
        QCOMPARE(attachments.count(), 1);
    }

    // A failed read replaces nothing and reports the database's error.
    void failedLoadKeepsLists() {
        StoreFixture f;
        f.addTask(QStringLiteral("Kept"));
        // Makes just one of the reads fail while the tasks could still be read. The load must
        // nevertheless leave every list as it was, not replace those it managed to read.
        QVERIFY(f.db->exec(QStringLiteral("DROP TABLE attachments")).ok());
        const int revision = f.store->revision();
        const Status loaded = f.store->loadAllData();
        QVERIFY(!loaded.ok());
        QVERIFY2(loaded.error().contains(QStringLiteral("attachments")), qPrintable(loaded.error()));
        QCOMPARE(f.store->tasks().size(), 1);
        QCOMPARE(f.store->revision(), revision);
    }

    void language_data() {
        QTest::addColumn<QString>("stored");  // "<none>" when the key is missing
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "<none>"
                                 << "it";
        QTest::newRow("empty") << ""
                               << "it";
        QTest::newRow("german") << "de"
                                << "de";
    }

    void language() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        StoreFixture f;
        if (stored != QLatin1String("<none>"))
            QVERIFY(f.pages.setItem(QStringLiteral("korvel_language"), stored).ok());
        // A second store is built because the fixture's own one already existed when the key was
        // written. A missing key and an empty text both give "it".
        AppStore store(*f.records, f.pages, f.clock);
        QCOMPARE(store.language(), expected);

        QSignalSpy changed(&store, &AppStore::languageChanged);
        store.setLanguage(QStringLiteral("fr"));
        QCOMPARE(store.language(), QStringLiteral("fr"));
        QCOMPARE(changed.count(), 1);
        // Opens the same file through a new PageStorage, which shows that the language was written
        // out and is not just held by f.pages.
        QCOMPARE(PageStorage(f.pages.filePath()).getItem(QStringLiteral("korvel_language")),
                 std::optional<QString>(QStringLiteral("fr")));
    }

    void lastSyncedAtComesFromPageStorage() {
        StoreFixture f;
        QCOMPARE(f.store->lastSyncedAt(), QString());
        QVERIFY(
            f.pages.setItem(QStringLiteral("korvel_last_synced"), QStringLiteral("5/3/2025, 10:00:00")).ok());
        AppStore store(*f.records, f.pages, f.clock);
        // The text comes back exactly as stored, with no parsing or reformatting of the date.
        QCOMPARE(store.lastSyncedAt(), QStringLiteral("5/3/2025, 10:00:00"));
    }

    void confirmDialog() {
        StoreFixture f;
        // The callbacks below append to this list, so its content shows which of them ran and how
        // often.
        QStringList calls;
        ConfirmDialogState first;
        first.title = QStringLiteral("Delete?");
        first.message = QStringLiteral("First");
        first.confirmLabel = QStringLiteral("Yes, delete");
        first.onConfirm = [&] { calls << QStringLiteral("first"); };
        f.store->showConfirmDialog(first);
        QCOMPARE(f.store->confirmDialogMap().value(QStringLiteral("confirmLabel")).toString(),
                 QStringLiteral("Yes, delete"));

        // A second request replaces the first whole: no label is carried over.
        ConfirmDialogState second;
        second.title = QStringLiteral("Sign out?");
        second.message = QStringLiteral("Second");
        second.onConfirm = [&] {
            calls << QStringLiteral("second");
            QVERIFY(!f.store->confirmDialogState().isOpen);  // closed before the action runs
        };
        f.store->showConfirmDialog(second);
        QVariantMap shown = f.store->confirmDialogMap();
        QCOMPARE(shown.value(QStringLiteral("isOpen")).toBool(), true);
        QCOMPARE(shown.value(QStringLiteral("message")).toString(), QStringLiteral("Second"));
        QCOMPARE(shown.value(QStringLiteral("confirmLabel")).toString(), QString());

        // Accepting closes the dialog, then runs the action of the latest request only; the
        // replaced first one must never run. The texts stay after closing, as the title check
        // below shows.
        f.store->confirmDialogAccept();
        QCOMPARE(calls, QStringList{QStringLiteral("second")});
        shown = f.store->confirmDialogMap();
        QCOMPARE(shown.value(QStringLiteral("isOpen")).toBool(), false);
        QCOMPARE(shown.value(QStringLiteral("title")).toString(), QStringLiteral("Sign out?"));

        // Closing is a cancel: nothing runs, the texts stay.
        f.store->showConfirmDialog(first);
        f.store->closeConfirmDialog();
        // The first request's action is still the latest one given, so without the check for an
        // open dialog "first" would now be added to the calls.
        f.store->confirmDialogAccept();  // a closed dialog confirms nothing
        QCOMPARE(calls, QStringList{QStringLiteral("second")});
        QCOMPARE(f.store->confirmDialogState().message, QStringLiteral("First"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TestAppStore)
#include "test_appstore.moc"
