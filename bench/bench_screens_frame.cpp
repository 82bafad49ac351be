// Time from choosing "inbox" to the first frame on screen, with 10 000 tasks
// in the store: the task list in an offscreen QQuickView, timed to the
// frameSwapped that follows the switch. Also the cold start of the screen.
//
//   bench_screens_frame [tasks=10000] [runs=10]
#include "appstore.h"
#include "clock.h"
#include "fallbackhost.h"
#include "pagerecordstore.h"
#include "pagestorage.h"
#include "recordstore.h"
#include "translator.h"
#include "uiservices.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// Pulls in the statically linked QML module; nothing else here refers to the plugin, so the linker
// could leave it out.
Q_IMPORT_QML_PLUGIN(VantrelPlugin)

using namespace vantrel;

namespace {

// Returns the ms from just before change() to the next frameSwapped. The event loop must run for
// the signal to end the wait; after 5 s without one it ends too, giving about 5000.
double waitForFrame(QQuickView &view, const std::function<void()> &change) {
    QEventLoop loop;
    auto conn = QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    change();
    // Asks for a frame even when change() alters nothing visible; otherwise the wait could last
    // the full 5 s.
    view.update();
    loop.exec();
    QObject::disconnect(conn);
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Sorts its own copy. An even count gives the upper of the two middle values: with 10 runs, v[5],
// the sixth smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    // Must come before QGuiApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;

    QTemporaryDir home;
    FixedClock clock(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    PageStorage pages(home.filePath(QStringLiteral("pages.json")));
    QJsonArray tasks, projects;
    for (int p = 0; p < 20; ++p)
        projects.append(
            toJson(Project{QStringLiteral("p%1").arg(p), QStringLiteral("Project %1").arg(p),
                           QStringLiteral("#3b82f6"), QStringLiteral("Folder"), std::nullopt, std::nullopt}));
    for (int i = 0; i < n; ++i) {
        Task t;
        t.id = QStringLiteral("t%1").arg(i);
        t.title = QStringLiteral("Task number %1").arg(i);
        if (i % 3) t.due_date = clock.now().date().addDays(i % 21 - 10).toString(Qt::ISODate);
        if (i % 4) t.project_id = QStringLiteral("p%1").arg(i % 20);
        t.priority = i % 4;
        tasks.append(toJson(t));
    }
    // The records must be in place before loadAllData(); if the projects fail, the tasks are not
    // tried.
    if (!pages.setArray(QStringLiteral("korvel_projects"), projects).ok() ||
        !pages.setArray(QStringLiteral("korvel_tasks"), tasks).ok()) {
        std::fprintf(stderr, "cannot write the test records\n");
        return 1;
    }
    PageRecordStore records(pages);
    AppStore store(records, pages, clock);
    Translator translator;
    FallbackHost host;
    registerUiServices({&store, &translator, &host});
    (void)store.loadAllData();
    std::printf("tasks in the store: %lld\n", static_cast<long long>(store.tasks().size()));

    // Declared after the store, translator and host, so it is destroyed first, while they still
    // exist.
    QQuickView view;
    prepareUiEngine(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1200, 800);
    // Set before the source loads, so that the cold frame is of "today".
    store.setActiveFilter(QStringLiteral("today"));

    // Covers loading the QML and showing the window, not filling the store, which is done by now.
    const double coldMs = waitForFrame(view, [&] {
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantrel/qml/TaskListView.qml")));
        view.show();
    });

    std::vector<double> toInbox;
    for (int r = 0; r < runs; ++r) {
        // The result is dropped: going back to "today" first makes each "inbox" switch a real
        // change and keeps the way back out of its figure.
        waitForFrame(view, [&] { store.setActiveFilter(QStringLiteral("today")); });
        toInbox.push_back(waitForFrame(view, [&] { store.setActiveFilter(QStringLiteral("inbox")); }));
    }
    std::printf("first frame of the task list (\"today\", cold): %.1f ms\n", coldMs);
    std::printf("switch to \"inbox\" to first frame, %d tasks: median %.1f ms over %d runs\n", n,
                median(toInbox), runs);
    return 0;
}
