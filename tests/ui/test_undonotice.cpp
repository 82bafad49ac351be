/*
 * Changes tasks in the fixture's store and watches how an UndoNotice attached to it follows,
 * without loading any QML.
 */
#include "test_sidebar_fixture.h"
#include "undonotice.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using vantrel::testing::ScreenFixture;

class TstUndoNotice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The notice names the last change in the interface language, undoes it
    // once, and is gone when its time is over.
    void offersTheLastChangeForAWhile() {
        ScreenFixture f;
        f.store.setLanguage(QStringLiteral("de"));
        const Task a = f.task(QStringLiteral("A"));
        const Task b = f.task(QStringLiteral("B"));
        UndoNotice notice;
        // Short, so that the expiry at the end comes well within the 2000 ms allowed for it.
        notice.setTimeoutMs(200);
        notice.setStore(&f.store);
        QVERIFY(!notice.active());
        QVERIFY(!notice.undo());

        // Two changes in a row: the notice must name the second one, and undoing must leave the
        // first in place.
        QVERIFY(f.store.toggleTaskStatus(a.id).ok());
        QVERIFY(f.store.deleteTask(b.id).ok());
        QVERIFY(notice.active());
        QCOMPARE(notice.text(), QStringLiteral("Aufgabe gelöscht"));
        // No task changes here, so the text has to follow the language by itself.
        f.store.setLanguage(QStringLiteral("it"));
        QCOMPARE(notice.text(), QStringLiteral("Attività eliminata"));

        QVERIFY(notice.undo());
        QVERIFY(!notice.active());
        QVERIFY(f.store.findTask(b.id));
        QCOMPARE(f.store.findTask(a.id)->status, 1);  // only the last change is undone
        QVERIFY(!notice.undo());

        // The task exists again after the undo, and changing it brings up a new notice.
        QVERIFY(f.store.toggleTaskStatus(b.id).ok());
        QVERIFY(notice.active());
        QTRY_VERIFY_WITH_TIMEOUT(!notice.active(), 2000);
        QVERIFY(!notice.undo());
        QCOMPARE(f.store.findTask(b.id)->status, 1);
    }
};

QTEST_GUILESS_MAIN(TstUndoNotice)
#include "test_undonotice.moc"
