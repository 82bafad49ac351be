// The detail panel's controller: the save rules, the notes' links, subtasks,
// the focus button, deleting and dropped files.
#include "taskdetailcontroller.h"
#include "taskdetaillinks.h"
#include "test_sidebar_fixture.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// The selected member is a copy taken when the task was made and does not follow later edits. Use
// it for its id, and read the stored state through current().
struct DetailFixture : ScreenFixture {
    TaskDetailController detail;
    Task selected;
    int saves = 0;

    // The counter is connected last, so adding and selecting the task do not count and each test
    // starts with saves at 0.
    DetailFixture() {
        detail.setStore(&store);
        selected = task(QStringLiteral("Write report"));
        store.setSelectedTaskId(selected.id);
        QObject::connect(&store, &AppStore::tasksChanged, [this] { ++saves; });
    }
    // Dereferences the lookup unchecked, so call it only while the task exists. After a delete,
    // findTask returns null for this id.
    [[nodiscard]] const Task &current() const { return *store.findTask(selected.id); }

    // Writes size bytes of 'x'. The QFile closes when the function returns, so the whole content
    // is on disk before the caller drops the file.
    QUrl file(const QString &name, qint64 size) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(size, 'x')) != size)
            qFatal("cannot write test file");
        return QUrl::fromLocalFile(f.fileName());
    }
};

}  // namespace

// Every slot that touches the panel builds its own DetailFixture, so no state passes from one test
// to the next. Qt Test pairs noteLinks with noteLinks_data by name and runs it once per row.
class TestTaskDetail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noteLinks_data();
    void noteLinks();
    void titleSavesEveryKeystrokeUntrimmed();
    void timeRule();
    void intervalAndRecurrence();
    void projectDateAndReminders();
    void timeEntryFollowsTheTask();
    void subtasks();
    void focusButton();
    void deleteClosesThePanelOnlyAfterConfirming();
    void droppedFiles();
    void noTaskDrawsNothing();
};

// The texts and targets run in parallel, one entry per run. An empty target marks plain text, and
// the texts joined together give the notes back unchanged.
void TestTaskDetail::noteLinks_data() {
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("targets");
    QTest::newRow("plain") << "just text" << QStringList{"just text"} << QStringList{""};
    // Only the target gains the scheme. The text shown stays as typed, and the blanks around the
    // link belong to the plain runs.
    QTest::newRow("www gets https") << "see www.example.com now"
                                    << QStringList{"see ", "www.example.com", " now"}
                                    << QStringList{"", "https://www.example.com", ""};
    QTest::newRow("trailing stop belongs to the link")
        << "Go to http://a.org/x." << QStringList{"Go to ", "http://a.org/x."}
        << QStringList{"", "http://a.org/x."};
    QTest::newRow("two links across lines")
        << "https://a.io\nwww.b.io" << QStringList{"https://a.io", "\n", "www.b.io"}
        << QStringList{"https://a.io", "", "https://www.b.io"};
    QTest::newRow("other schemes stay text")
        << "ftp://x.org" << QStringList{"ftp://x.org"} << QStringList{""};
}

void TestTaskDetail::noteLinks() {
    QFETCH(QString, notes);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, targets);
    QStringList gotTexts, gotTargets;
    // Split into two lists so that a wrong number of runs fails as well as a wrong text or target.
    for (const NoteRun &r : splitNoteLinks(notes)) {
        gotTexts << r.text;
        gotTargets << r.target;
    }
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotTargets, targets);
}

// Each setTitle call is one save. The blank at the end of "Wr " has to survive, or a user could
// not type a space between two words. An empty title is stored too, not refused.
void TestTaskDetail::titleSavesEveryKeystrokeUntrimmed() {
    DetailFixture f;
    f.detail.setTitle(QStringLiteral("W"));
    f.detail.setTitle(QStringLiteral("Wr "));
    QCOMPARE(f.saves, 2);
    QCOMPARE(f.current().title, QStringLiteral("Wr "));
    f.detail.setTitle(QString());
    QCOMPARE(f.current().title, QString());
}

void TestTaskDetail::timeRule() {
    DetailFixture f;
    // Unchanged entry: nothing saved.
    f.detail.commitTime();
    QCOMPARE(f.saves, 0);

    // A time on an undated task dates it today in the same save.
    f.detail.setTimeEntry(QStringLiteral("14:30"));
    // setTimeEntry changes only the entry, and commitTime does the writing. The count of 1 shows
    // that time and date went out together and not as two saves.
    f.detail.commitTime();
    QCOMPARE(f.saves, 1);
    QCOMPARE(f.current().due_time, OptText(QStringLiteral("14:30")));
    QCOMPARE(f.current().due_date, OptText(QStringLiteral("2025-03-10")));

    // Clearing the date keeps the time.
    f.detail.setDueDate(QString());
    // An empty string from the panel is stored as no value, not as an empty text.
    QVERIFY(!f.current().due_date.has_value());
    QCOMPARE(f.current().due_time, OptText(QStringLiteral("14:30")));

    // An empty entry clears the time.
    f.detail.setTimeEntry(QString());
    f.detail.commitTime();
    QVERIFY(!f.current().due_time.has_value());
}

void TestTaskDetail::intervalAndRecurrence() {
    DetailFixture f;
    QVERIFY(!f.detail.showInterval());
    QVERIFY(!f.detail.showEndDate());
    f.detail.setRecurrence(QStringLiteral("custom"));
    QVERIFY(f.detail.showInterval());
    QVERIFY(f.detail.showEndDate());
    QCOMPARE(f.detail.interval(), 1);

    // Neither "0" nor "x" gives a usable interval, and both leave 1 stored.
    f.detail.setIntervalText(QStringLiteral("0"));
    QCOMPARE(f.current().recurrence_interval, 1);
    f.detail.setIntervalText(QStringLiteral("x"));
    QCOMPARE(f.current().recurrence_interval, 1);
    // Gives the interval and the end date values other than their defaults, so the checks after
    // switching to "none" can tell kept from reset.
    f.detail.setIntervalText(QStringLiteral("5"));
    f.detail.setEndDate(QStringLiteral("2025-06-01"));

    // Back to none: the lines hide, the stored values stay.
    f.detail.setRecurrence(QStringLiteral("none"));
    QVERIFY(!f.detail.showInterval());
    QVERIFY(!f.detail.showEndDate());
    QCOMPARE(f.current().recurrence_interval, 5);
    QCOMPARE(f.current().recurrence_end_date, OptText(QStringLiteral("2025-06-01")));
}

void TestTaskDetail::projectDateAndReminders() {
    DetailFixture f;
    const Project work = f.project(QStringLiteral("Work"));
    f.detail.setProject(work.id);
    QCOMPARE(f.current().project_id, OptText(work.id));
    // The one project sits at index 1, because the choices hold another entry ahead of the
    // projects.
    QCOMPARE(f.detail.projectChoices().at(1).toMap().value("value").toString(), work.id);
    f.detail.setProject(QString());
    QVERIFY(!f.current().project_id.has_value());

    // "0" is a real reminder and differs from the empty string, which clears it. The store must
    // hold OptInt(0) here and no value after the clearing below.
    f.detail.setReminder1(QStringLiteral("0"));
    f.detail.setReminder2(QStringLiteral("1440"));
    QCOMPARE(f.current().reminder_1, OptInt(0));
    QCOMPARE(f.current().reminder_2, OptInt(1440));
    QCOMPARE(f.detail.reminder1(), QStringLiteral("0"));
    f.detail.setReminder1(QString());
    QVERIFY(!f.current().reminder_1.has_value());

    f.detail.setPriority(2);
    QCOMPARE(f.current().priority, 2);
}

// The entry holds unfinished typing until the selection moves or the selected task itself changes.
// Changes to other tasks must not wipe it.
void TestTaskDetail::timeEntryFollowsTheTask() {
    DetailFixture f;
    f.detail.setTimeEntry(QStringLiteral("11:"));  // typing, not yet committed
    Task other = f.task(QStringLiteral("Other"));
    other.due_time = QStringLiteral("07:15");
    QVERIFY(f.store.updateTask(other).ok());
    QCOMPARE(f.detail.timeEntry(), QStringLiteral("11:"));  // another task's change leaves it alone

    // Selecting another task drops the uncommitted "11:" and loads that task's stored time.
    f.store.setSelectedTaskId(other.id);
    QCOMPARE(f.detail.timeEntry(), QStringLiteral("07:15"));
    other.due_time = QStringLiteral("08:00");
    QVERIFY(f.store.updateTask(other).ok());
    QCOMPARE(f.detail.timeEntry(), QStringLiteral("08:00"));
}

void TestTaskDetail::subtasks() {
    DetailFixture f;
    // Checks the model's signals against its rows on each change below and fails the test when
    // they disagree.
    QAbstractItemModelTester tester(f.detail.subtasks(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Blank text is refused, and " Outline " is stored without its outer blanks, unlike the task
    // title, which is kept as typed.
    f.detail.setNewSubtaskText(QStringLiteral("   "));
    QVERIFY(!f.detail.addSubtask());
    f.detail.setNewSubtaskText(QStringLiteral(" Outline "));
    QVERIFY(f.detail.addSubtask());
    // A successful add empties the entry, ready for the next subtask.
    QCOMPARE(f.detail.newSubtaskText(), QString());
    f.detail.setNewSubtaskText(QStringLiteral("Draft"));
    QVERIFY(f.detail.addSubtask());
    QCOMPARE(f.detail.subtasks()->rowCount(), 2);
    QCOMPARE(f.detail.subtasks()->rows().at(0).value("title").toString(), QStringLiteral("Outline"));

    const QString first = f.detail.subtasks()->rows().at(0).value("subtaskId").toString();
    f.detail.toggleSubtask(first);
    QVERIFY(f.detail.subtasks()->rows().at(0).value("done").toBool());

    // The request only opens the store's confirmation, so both rows remain until
    // confirmDialogAccept runs the delete.
    f.detail.requestDeleteSubtask(first);
    QCOMPARE(f.detail.subtasks()->rowCount(), 2);
    f.store.confirmDialogAccept();
    QCOMPARE(f.detail.subtasks()->rowCount(), 1);
}

void TestTaskDetail::focusButton() {
    DetailFixture f;
    // Edits a copy and writes it back through updateTask, since current() gives only const access.
    Task t = f.current();
    t.pomodoro_count = 3;
    QVERIFY(f.store.updateTask(t).ok());
    QVERIFY(f.detail.focusLabel().endsWith(QStringLiteral(" (3)")));

    f.detail.startFocus();
    QCOMPARE(f.store.pomodoroState().status, QStringLiteral("running"));
    QCOMPARE(f.store.pomodoroState().associatedTaskId, OptText(t.id));
    QCOMPARE(f.store.activeFilter(), QStringLiteral("pomodoro"));
    QCOMPARE(f.store.selectedTaskId(), t.id);  // the panel stays open
}

void TestTaskDetail::deleteClosesThePanelOnlyAfterConfirming() {
    DetailFixture f;
    // The subtask is there so the end of the test can show that deleting the task takes its
    // subtasks along.
    QVERIFY(f.store.addSubtask(f.selected.id, QStringLiteral("step")).ok());
    f.detail.requestDelete();
    // Closing the dialog without accepting must leave the task in place and the panel open.
    f.store.closeConfirmDialog();
    QVERIFY(f.detail.hasTask());

    f.detail.requestDelete();
    f.store.confirmDialogAccept();
    QVERIFY(!f.detail.hasTask());
    QVERIFY(f.store.selectedTaskId().isEmpty());
    // The id comes from the fixture's own copy, so it can still be read after the store has
    // dropped the task.
    QVERIFY(f.store.findTask(f.selected.id) == nullptr);
    QVERIFY(f.store.subtasks().isEmpty());
}

void TestTaskDetail::droppedFiles() {
    DetailFixture f;
    // Three files around the size limit: 3,000,000 bytes is over it, exactly kMaxAttachmentBytes
    // is still accepted, and 5 bytes is well below.
    const QUrl big = f.file(QStringLiteral("big.bin"), qint64{3} * 1000 * 1000);
    const QUrl exact = f.file(QStringLiteral("exact.txt"), kMaxAttachmentBytes);
    const QUrl small = f.file(QStringLiteral("note.txt"), 5);
    const QUrl missing = QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("missing.txt")));

    // The result is the number of files refused for their size, not the number stored.
    QCOMPARE(f.detail.dropFiles({big}), 1);
    QVERIFY(f.store.attachments().isEmpty());

    // The refused file does not stop the others; an unreadable one is skipped.
    QCOMPARE(f.detail.dropFiles({small, big, missing, exact}), 1);
    // Of the four, small and exact are stored, big is counted as refused, and missing is neither
    // stored nor counted. That gives the result 1 and two attachments.
    QCOMPARE(f.store.attachments().size(), 2);
    const Attachment &a = f.store.attachments().at(0);
    QCOMPARE(a.task_id, f.selected.id);
    QCOMPARE(a.name, QStringLiteral("note.txt"));
    QCOMPARE(a.type, OptText(QStringLiteral("text/plain")));
    QCOMPARE(a.size, OptInt(5));
    // The content is stored, not kept in memory.
    QVERIFY(!a.content);
    // The content is a data URL read back from the record store. Five 'x' bytes encode as "eHh4"
    // for the first three and "eHg=" for the last two.
    QCOMPARE(f.store.recordStore().findAttachment(a.id).value()->content,
             OptText(QStringLiteral("data:text/plain;base64,eHh4eHg=")));
    QCOMPARE(f.store.attachments().at(1).size, OptInt(kMaxAttachmentBytes));
}

void TestTaskDetail::noTaskDrawsNothing() {
    DetailFixture f;
    QSignalSpy changed(&f.detail, &TaskDetailController::taskChanged);
    // Deletes through the store and not through the panel, so the controller has to notice by
    // itself that its task is gone.
    QVERIFY(f.store.deleteTask(f.selected.id).ok());
    QVERIFY(!f.detail.hasTask());
    // Asks for at least one signal, since the exact number does not matter.
    QVERIFY(changed.count() > 0);
    f.detail.setTitle(QStringLiteral("ignored"));  // no task: no write, no crash
    QVERIFY(f.store.tasks().isEmpty());
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestTaskDetail)
#include "test_taskdetail.moc"
