// The two windows, the tray menu and the shortcut's toggle, on the offscreen
// platform with a stand-in frame.
#include "appwindows.h"
#include "globalshortcut.h"
#include "startupscreen.h"
#include "theme.h"
#include "tray.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

// Each test that needs windows builds its own engine and AppWindows, so no window state passes
// from one test to the next. The engine is declared first and therefore outlives the windows that
// use it.
class TestWindows : public QObject {
    Q_OBJECT

    static QUrl frame() { return QUrl::fromLocalFile(QStringLiteral(VANTREL_TEST_DATA "/host/frame.qml")); }

    // The available geometry leaves out panels and docks, so it is the centre of the usable area
    // that counts.
    static QPoint screenCentre(QQuickView *v) { return v->screen()->availableGeometry().center(); }

private Q_SLOTS:
    void startUp_mainShownQuickAddHiddenAsDefined() {
        QQmlEngine engine;
        AppWindows windows(engine, frame());
        QVERIFY(windows.create());
        QQuickView *main = windows.window(QStringLiteral("main"));
        QQuickView *quick = windows.window(QStringLiteral("quick-add"));
        if (!main || !quick) QFAIL("both windows exist");  // QFAIL always returns: the analyzer sees that
        // An unknown label gives null instead of creating a window.
        QVERIFY(!windows.window(QStringLiteral("other")));

        QVERIFY(main->isVisible());
        QCOMPARE(main->title(), QStringLiteral("Vantrel"));
        QCOMPARE(main->size(), QSize(1200, 800));
        QCOMPARE(main->minimumSize(), QSize(800, 600));
        QVERIFY(!main->flags().testFlag(Qt::FramelessWindowHint));
        // Both windows load the same frame, and windowLabel is how its root item learns which of
        // the two it is in.
        QCOMPARE(main->rootObject()->property("windowLabel").toString(), QStringLiteral("main"));

        // Created, loaded and hidden; not resizable, frameless, on top, transparent.
        QVERIFY(!quick->isVisible());
        QCOMPARE(quick->status(), QQuickView::Ready);
        QCOMPARE(quick->title(), QStringLiteral("Quick Add Task"));
        // Equal minimum and maximum sizes are what make the window impossible to resize.
        QCOMPARE(quick->minimumSize(), QSize(550, 180));
        QCOMPARE(quick->maximumSize(), QSize(550, 180));
        QVERIFY(quick->flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(quick->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(quick->color(), QColor(Qt::transparent));
        QCOMPARE(quick->rootObject()->property("windowLabel").toString(), QStringLiteral("quick-add"));
    }

    void startUp_startupScreenUntilTheFullLayoutIsUp() {
        QQmlEngine engine;
        // This frame has a startupScreen and a ready property, so the test itself decides when the
        // full layout counts as up.
        AppWindows windows(engine,
                           QUrl::fromLocalFile(QStringLiteral(VANTREL_TEST_DATA "/host/frame-loading.qml")));
        QVERIFY(windows.showMainStarting(QStringLiteral("Loading Vantrel..."),
                                         Theme::fontFile("Inter-SemiBold.otf")));
        QQuickView *main = windows.window(QStringLiteral("main"));
        if (!main) QFAIL("the main window exists");
        QVERIFY(main->isVisible());
        QCOMPARE(main->title(), QStringLiteral("Vantrel"));
        QCOMPARE(main->size(), QSize(1200, 800));
        QCOMPARE(main->minimumSize(), QSize(800, 600));
        QVERIFY(!main->rootObject());  // no QML yet
        // A QPointer turns null when the object is deleted, which is how the end of the startup
        // screen is detected further down.
        QPointer<StartupScreen> screen = main->contentItem()->findChild<StartupScreen *>();
        QVERIFY(screen);
        // The startup screen can be shown only once; a second call is refused while the main
        // window exists.
        QVERIFY(!windows.showMainStarting(QStringLiteral("again"), QString()));

        // Its look: the background, the ring open at the top, the text below
        // it, all centred in the window.
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QImage shot = main->grabWindow();
        const QColor background = namedShade(QStringLiteral("zinc"), 950);
        // Adds up the differences of the three channels, so slight rendering deviations pass. A
        // colour off by 3 in each channel sums to 9 and is near; one off by 4 in each sums to 12
        // and is not.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue()) <
                   12;
        };
        QVERIFY(near(shot.pixelColor(3, 3), background));
        // The opposite corner of the 1200 by 800 window, so the background has to cover all of it.
        QVERIFY(near(shot.pixelColor(1196, 796), background));
        const QRectF ring = screen->ringRect();
        const QRectF text = screen->textRect();
        QCOMPARE(ring.size(), QSizeF(32, 32));
        QVERIFY(text.width() > 60 && text.height() >= 12 && text.height() <= 18);
        QCOMPARE(text.top(), ring.bottom() + 12);
        QVERIFY(std::abs(ring.center().x() - 600) < 1 && std::abs(text.center().x() - 600) < 1);
        // Ring, gap and text are centred as one block. With a text 16 high the block is 32 + 12 +
        // 16 = 60, so it runs from 370 to 430 and its middle is 400.
        QVERIFY(std::abs((ring.top() + text.bottom()) / 2 - 400) < 1);
        // The bottom of a QRectF is its top plus its height, just past the last row, so one is
        // subtracted to land on the stroke. A ring from 370 to 402 is sampled at 401 here and at
        // 371 for the top.
        const QPoint bottomOfRing(int(ring.center().x()), int(ring.bottom()) - 1);
        const QPoint topOfRing(int(ring.center().x()), int(ring.top()) + 1);
        QVERIFY(near(shot.pixelColor(bottomOfRing), namedShade(QStringLiteral("indigo"), 600)));
        QVERIFY(near(shot.pixelColor(topOfRing), background));
        // Counts the pixels that differ from the background inside the text's rectangle, which
        // proves that glyphs were drawn and not merely that room was kept for them.
        int inked = 0;
        for (int y = int(text.top()); y < int(text.bottom()); ++y)
            for (int x = int(text.left()); x < int(text.right()); ++x)
                if (!near(shot.pixelColor(x, y), background)) ++inked;
        QVERIFY2(inked > 100, qPrintable(QString::number(inked)));

        // The interface is built under it; it goes when the full layout is up.
        QVERIFY(windows.loadMain());
        QObject *root = main->rootObject();
        if (!root) QFAIL("the interface is loaded");
        QCOMPARE(root->property("windowLabel").toString(), QStringLiteral("main"));
        QVERIFY(root->property("startupScreen").toBool());
        QVERIFY(screen);
        // Loading moves the startup screen from the content item into the new root item, so the
        // root is left as the only child.
        QCOMPARE(main->contentItem()->childItems(), QList<QQuickItem *>{main->rootObject()});
        QCOMPARE(screen->parentItem(), main->rootObject());
        QCOMPARE(screen->size(), main->rootObject()->size());
        // Strictly lower, because siblings of equal z stack by their order and a later one would
        // cover the screen.
        for (QQuickItem *item : main->rootObject()->childItems())
            QVERIFY(item == screen || item->z() < screen->z());
        root->setProperty("ready", true);
        // Checked without waiting: the screen has to be deleted by the time setting the property
        // returns.
        QVERIFY(screen.isNull());
        // A repeated call reports success but keeps the root already loaded, as the next line
        // confirms.
        QVERIFY(windows.loadMain());  // once only
        QCOMPARE(main->rootObject(), root);

        // The quick-add window as at any start.
        QVERIFY(windows.createQuickAdd());
        QVERIFY(!windows.window(QStringLiteral("quick-add"))->isVisible());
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
        // The window is still visible after being moved, so this toggle hides it and the next one
        // shows it again.
        windows.toggleQuickAdd();
        windows.toggleQuickAdd();
        QCOMPARE(quick->geometry().center(), screenCentre(quick));
    }

    void trayMenu_itemsInOrderAndActions() {
        QQmlEngine engine;
        AppWindows windows(engine, frame());
        QVERIFY(windows.create());
        int quits = 0;
        // The quit action is handed in as a callback, so the test can count quits without ending
        // the application.
        Tray tray(windows, [&quits] { ++quits; });
        // Offscreen there is no tray: the icon waits for one, the menu is there.
        QVERIFY(!tray.create(QIcon()));
        QVERIFY(tray.iconGeometry().isNull());
        QMenu *menu = tray.menu();
        QVERIFY(menu);
        QQuickView *main = windows.window(QStringLiteral("main"));
        QQuickView *quick = windows.window(QStringLiteral("quick-add"));

        QStringList texts;
        // The separator is an action too and takes an index: 0 opens the main window, 1 adds a
        // task, 2 is the separator and 3 quits.
        for (const QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, QStringList({QStringLiteral("Apri Vantrel"), QStringLiteral("Aggiungi Task..."),
                                     QStringLiteral("-"), QStringLiteral("Esci")}));

        // Hidden first, so that the open item has something to change.
        main->hide();
        menu->actions().at(0)->trigger();
        QVERIFY(main->isVisible());
        // "Aggiungi Task..." only ever shows: twice leaves the window visible and centred.
        for (int round = 0; round < 2; ++round) {
            menu->actions().at(1)->trigger();
            QVERIFY(quick->isVisible());
            QCOMPARE(quick->geometry().center(), screenCentre(quick));
            // Moved away while still visible, so the second round proves that showing an already
            // visible window centres it again.
            quick->setPosition(0, 0);
        }
        QCOMPARE(quits, 0);
        menu->actions().at(3)->trigger();
        QCOMPARE(quits, 1);
        // An unknown item id is ignored; in particular it must not fall through to quitting.
        tray.activate(QStringLiteral("no-such-item"));
        QCOMPARE(quits, 1);
    }

    void closingMain_destroysItAndTheRestKeepsWorking() {
        QQmlEngine engine;
        AppWindows windows(engine, frame());
        QVERIFY(windows.create());
        QSignalSpy closed(&windows, &AppWindows::mainClosed);
        Tray tray(windows, [] {});

        // Held weakly because closing leads to the window's deletion.
        QPointer<QQuickView> main = windows.window(QStringLiteral("main"));
        main->close();
        // The signal arrives during close() itself, while the deletion may need the event loop,
        // hence the polling on the next line.
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(main.isNull());
        QVERIFY(!windows.window(QStringLiteral("main")));

        windows.toggleQuickAdd();
        QVERIFY(windows.window(QStringLiteral("quick-add"))->isVisible());

        // The tray's open item builds the main window again.
        tray.activate(QStringLiteral("open-main"));
        // The label now finds a newly built window, since the first one is gone.
        QVERIFY(windows.window(QStringLiteral("main")));
        QVERIFY(windows.window(QStringLiteral("main"))->isVisible());
        // Building the window again must not report another close.
        QCOMPARE(closed.size(), 1);
    }

    void keyRepeat_foldsIntoOnePress() {
        // Timestamps as X reports them. A held key arrives either as repeated
        // presses (detectable auto-repeat) or as release/press pairs sharing
        // a timestamp; both must act once.
        KeyRepeatFilter f;
        QVERIFY(f.press(100));
        // No release came since the press at 100, so the key is still held.
        QVERIFY(!f.press(600));  // detectable repeat
        QVERIFY(!f.press(633));
        f.release(700);
        // The release at 700 and this press are 200 apart; only a press with the same timestamp as
        // the release is folded.
        QVERIFY(f.press(900));  // a real second press
        f.release(1400);
        QVERIFY(!f.press(1400));  // classic repeat pair
        // The press folded at 1400 leaves the key held, so the following pair at 1433 is folded in
        // the same way.
        f.release(1433);
        QVERIFY(!f.press(1433));
        f.release(1500);  // the real release
        // No press shares the timestamp 1500, so that release stands and this press counts as new.
        QVERIFY(f.press(2000));
    }
};

// The tray menu is a widget and needs a QApplication, which this macro creates when Qt Widgets is
// enabled for the build.
QTEST_MAIN(TestWindows)
#include "test_windows.moc"
