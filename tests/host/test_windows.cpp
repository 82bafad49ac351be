// The two windows, the tray menu and the shortcut's toggle, on the offscreen
// platform with a stand-in frame.
#include "appwindows.h"
#include "globalshortcut.h"
#include "tray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

class TestWindows : public QObject {
    Q_OBJECT

    static QUrl frame() { return QUrl::fromLocalFile(QStringLiteral(VANTREL_TEST_DATA "/host/frame.qml")); }

    static QPoint screenCentre(QQuickView *v) { return v->screen()->availableGeometry().center(); }

private Q_SLOTS:
    void startUp_mainShownQuickAddHiddenAsDefined() {
        QQmlEngine engine;
        AppWindows windows(engine, frame());
        QVERIFY(windows.create());
        QQuickView *main = windows.window(QStringLiteral("main"));
        QQuickView *quick = windows.window(QStringLiteral("quick-add"));
        if (!main || !quick) QFAIL("both windows exist");  // QFAIL always returns: the analyzer sees that
        QVERIFY(!windows.window(QStringLiteral("other")));

        QVERIFY(main->isVisible());
        QCOMPARE(main->title(), QStringLiteral("Vantrel"));
        QCOMPARE(main->size(), QSize(1200, 800));
        QCOMPARE(main->minimumSize(), QSize(800, 600));
        QVERIFY(!main->flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(main->rootObject()->property("windowLabel").toString(), QStringLiteral("main"));

        // Created, loaded and hidden; not resizable, frameless, on top, transparent.
        QVERIFY(!quick->isVisible());
        QCOMPARE(quick->status(), QQuickView::Ready);
        QCOMPARE(quick->title(), QStringLiteral("Quick Add Task"));
        QCOMPARE(quick->minimumSize(), QSize(550, 180));
        QCOMPARE(quick->maximumSize(), QSize(550, 180));
        QVERIFY(quick->flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(quick->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(quick->color(), QColor(Qt::transparent));
        QCOMPARE(quick->rootObject()->property("windowLabel").toString(), QStringLiteral("quick-add"));
    }

    void shortcutToggles_andEveryShowingCentres() {
        QQmlEngine engine;
        AppWindows windows(engine, frame());
        QVERIFY(windows.create());
        QQuickView *quick = windows.window(QStringLiteral("quick-add"));

        windows.toggleQuickAdd();
        QVERIFY(quick->isVisible());
        QCOMPARE(quick->geometry().center(), screenCentre(quick));

        windows.toggleQuickAdd();
        QVERIFY(!quick->isVisible());

        // Dragged away, then shown again: back in the centre.
        windows.toggleQuickAdd();
        quick->setPosition(5, 5);
        windows.toggleQuickAdd();
        windows.toggleQuickAdd();
        QCOMPARE(quick->geometry().center(), screenCentre(quick));
    }

    void trayMenu_itemsInOrderAndActions() {
        QQmlEngine engine;
        AppWindows windows(engine, frame());
        QVERIFY(windows.create());
        int quits = 0;
        Tray tray(windows, [&quits] { ++quits; });
        QMenu *menu = tray.createMenu();

        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 4);
        const QStringList expected{QStringLiteral("open-main|Apri Vantrel"),
                                   QStringLiteral("quick-add|Aggiungi Task..."), QStringLiteral("|"),
                                   QStringLiteral("quit|Esci")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(actions[i]->objectName() + QLatin1Char('|') + actions[i]->text(), expected[i]);
            QVERIFY(actions[i]->isEnabled());
            QVERIFY(actions[i]->shortcut().isEmpty());
        }
        QVERIFY(actions[2]->isSeparator());

        QQuickView *main = windows.window(QStringLiteral("main"));
        QQuickView *quick = windows.window(QStringLiteral("quick-add"));
        main->hide();
        actions[0]->trigger();
        QVERIFY(main->isVisible());

        // The quick-add item only ever shows: twice leaves it visible, centred.
        actions[1]->trigger();
        quick->setPosition(0, 0);
        actions[1]->trigger();
        QVERIFY(quick->isVisible());
        QCOMPARE(quick->geometry().center(), screenCentre(quick));

        tray.activate(QStringLiteral("no-such-item"));
        QCOMPARE(quits, 0);
        actions[3]->trigger();
        QCOMPARE(quits, 1);
    }

    void closingMain_destroysItAndTheRestKeepsWorking() {
        QQmlEngine engine;
        AppWindows windows(engine, frame());
        QVERIFY(windows.create());
        QSignalSpy closed(&windows, &AppWindows::mainClosed);
        Tray tray(windows, [] {});
        tray.createMenu();

        QPointer<QQuickView> main = windows.window(QStringLiteral("main"));
        main->close();
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(main.isNull());
        QVERIFY(!windows.window(QStringLiteral("main")));

        windows.toggleQuickAdd();
        QVERIFY(windows.window(QStringLiteral("quick-add"))->isVisible());

        // The tray's open item builds the main window again.
        tray.activate(QStringLiteral("open-main"));
        QVERIFY(windows.window(QStringLiteral("main")));
        QVERIFY(windows.window(QStringLiteral("main"))->isVisible());
        QCOMPARE(closed.size(), 1);
    }

    void keyRepeat_foldsIntoOnePress() {
        // Timestamps as X reports them. A held key arrives either as repeated
        // presses (detectable auto-repeat) or as release/press pairs sharing
        // a timestamp; both must act once.
        KeyRepeatFilter f;
        QVERIFY(f.press(100));
        QVERIFY(!f.press(600));  // detectable repeat
        QVERIFY(!f.press(633));
        f.release(700);
        QVERIFY(f.press(900));  // a real second press
        f.release(1400);
        QVERIFY(!f.press(1400));  // classic repeat pair
        f.release(1433);
        QVERIFY(!f.press(1433));
        f.release(1500);  // the real release
        QVERIFY(f.press(2000));
    }
};

QTEST_MAIN(TestWindows)
#include "test_windows.moc"
