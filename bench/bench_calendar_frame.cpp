// Time from choosing the calendar to its first frame on screen, with 10 000
// tasks (500 recurring) in the store, and from "next month" to the frame that
// shows it: the main window's frame in an offscreen QQuickView, timed to the
// frameSwapped that follows the change. Then a run of steps back and forth
// between two months on one calendar, with the interface thread's CPU time
// per step: until the model's change returns (the model and every binding it
// touches) and from there to the frame (layout and drawing). On a shared
// machine the CPU time is the steadier figure. The first step after opening
// also gets the interface thread's CPU time; the task list that the switch
// takes down is deleted between the calendar's first frame and that step
// (as the app's event loop does it) and timed on its own.
//
//   bench_calendar_frame [runs=10] [steps=100]
#include "appstore.h"
#include "calendar_tasks.h"
#include "clock.h"
#include "fallbackhost.h"
#include "pagerecordstore.h"
#include "pagestorage.h"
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

#include <time.h>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VantrelPlugin)

using namespace vantrel;

namespace {

double waitForFrame(QQuickView &view, const std::function<void()> &change) {
    QEventLoop loop;
    auto conn = QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(5000);
    QElapsedTimer t;
    t.start();
    change();
    view.update();
    loop.exec();
    QObject::disconnect(conn);
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// CPU time of the calling thread, in ms.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double mean(const std::vector<double> &v) {
    double sum = 0;
    for (const double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QObject *findByName(QObject *root, const QString &name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems()) {
            if (QObject *found = findByName(child, name)) return found;
        }
    }
    for (QObject *child : root->children()) {
        if (QObject *found = findByName(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 100;

    QTemporaryDir home;
    FixedClock clock(bench::kCalendarNow);
    PageStorage pages(home.filePath(QStringLiteral("pages.json")));
    QJsonArray tasks, projects;
    for (const Project &p : bench::calendarProjects()) projects.append(toJson(p));
    for (const Task &t : bench::calendarTasks(10000)) tasks.append(toJson(t));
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

    QQuickView view;
    prepareUiEngine(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1200, 800);
    store.setActiveFilter(QStringLiteral("today"));
    waitForFrame(view, [&] {
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantrel/qml/AppFrame.qml")));
        view.show();
    });
    // The frame builds its layout off the first frame: wait until it is in.
    QElapsedTimer built;
    built.start();
    while (!findByName(view.rootObject(), QStringLiteral("fullLayout")) && built.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    // From the switch to the first frame swapped once the calendar exists
    // (the screen may be built over more than one turn of the event loop).
    // The screen's loader is looked up once: walking the whole tree on every
    // frame would be timed along with the calendar.
    QObject *screen = findByName(view.rootObject(), QStringLiteral("currentScreen"));
    if (!screen) {
        std::fprintf(stderr, "no screen loader\n");
        return 1;
    }
    const auto calendarShown = [screen] {
        const auto *item = screen->property("item").value<QObject *>();
        return item && item->objectName() == QStringLiteral("calendarScreen");
    };
    // The switch is made from inside a running event loop, as a click is in
    // the app.
    const auto showCalendar = [&]() -> double {
        QEventLoop loop;
        auto conn = QObject::connect(&view, &QQuickWindow::frameSwapped, &loop, [&] {
            if (calendarShown()) loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        QTimer::singleShot(0, &loop, [&] {
            t.start();
            store.setActiveFilter(QStringLiteral("calendar"));
        });
        loop.exec();
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        QObject::disconnect(conn);
        return ms;
    };
    std::vector<double> toCalendar;
    std::vector<double> takeDown;
    std::vector<double> nextMonth;
    std::vector<double> firstChangeCpu;
    std::vector<double> firstFrameCpu;
    for (int r = 0; r < runs; ++r) {
        waitForFrame(view, [&] { store.setActiveFilter(QStringLiteral("today")); });
        toCalendar.push_back(showCalendar());
        // The task list the switch took down is deleted once control is back
        // in the app's event loop, right after the calendar's first frame and
        // long before a person can click "next": done here, timed apart, so
        // that it is not counted in the step.
        QElapsedTimer deleting;
        deleting.start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        takeDown.push_back(static_cast<double>(deleting.nsecsElapsed()) / 1e6);
        auto *calendar = screen->property("item").value<QObject *>();
        auto *model = calendar ? calendar->property("model").value<QObject *>() : nullptr;
        if (!model) {
            std::fprintf(stderr, "no calendar on screen\n");
            return 1;
        }
        const double start = threadCpuMs();
        double changed = start;
        nextMonth.push_back(waitForFrame(view, [&] {
            QMetaObject::invokeMethod(model, "next");
            changed = threadCpuMs();
        }));
        firstChangeCpu.push_back(changed - start);
        firstFrameCpu.push_back(threadCpuMs() - changed);
    }
    std::printf("switch to the calendar to first frame: median %.1f ms over %d runs\n", median(toCalendar),
                runs);
    std::printf("the task list taken down after that frame: median %.1f ms\n", median(takeDown));
    std::printf(
        "next month to its frame: median %.1f ms over %d runs; CPU of the interface thread %.1f ms (change "
        "%.1f ms, layout and drawing %.1f ms)\n",
        median(nextMonth), runs, median(firstChangeCpu) + median(firstFrameCpu), median(firstChangeCpu),
        median(firstFrameCpu));

    // Back and forth between two months on the calendar now shown.
    auto *calendar = screen->property("item").value<QObject *>();
    auto *model = calendar ? calendar->property("model").value<QObject *>() : nullptr;
    if (!model) {
        std::fprintf(stderr, "no calendar on screen\n");
        return 1;
    }
    std::vector<double> wall;
    std::vector<double> changeCpu;
    std::vector<double> frameCpu;
    for (int s = 0; s < steps; ++s) {
        const double start = threadCpuMs();
        double changed = start;
        wall.push_back(waitForFrame(view, [&] {
            QMetaObject::invokeMethod(model, s % 2 == 0 ? "previous" : "next");
            changed = threadCpuMs();
        }));
        changeCpu.push_back(changed - start);
        frameCpu.push_back(threadCpuMs() - changed);
    }
    std::printf(
        "month steps to their frames: median %.1f ms over %d steps; CPU of the interface thread "
        "per step %.1f ms (change %.1f ms, layout and drawing %.1f ms)\n",
        median(wall), steps, mean(changeCpu) + mean(frameCpu), mean(changeCpu), mean(frameCpu));
    return 0;
}
