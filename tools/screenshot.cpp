// Renders a window of the interface to a PNG file without a display:
//
//   screenshot --window main|quick-add [--filter today] [--width 1200]
//              [--height 800] [--scheme dark|light] [--language en]
//              [--select <task id>] [--confirm] --out shot.png
//
// Runs on a fresh temporary data folder with the sample data, at a fixed
// moment (Monday 10 March 2025, 09:00), so two runs give the same picture.
#include "appstore.h"
#include "clock.h"
#include "fallbackhost.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "paths.h"
#include "recordstore.h"
#include "theme.h"
#include "translator.h"
#include "uiservices.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QSurfaceFormat>
#include <QTemporaryDir>

#include <cstdio>

// Builds the store and its services over a throwaway folder, loads the interface into a view,
// applies the options and saves the picture. main() is one straight sequence whose order matters:
// environment before application, services before QML, theme after the QML has loaded, and options
// that touch items once the root reports `ready`. There is no app.exec(); waitFor() turns the
// event loop whenever something has to happen in between. A failed step ends the run through
// fail().
Q_IMPORT_QML_PLUGIN(VantrelPlugin)

using namespace vantrel;

namespace {

// Answers the exit code, so main() can report and leave in one statement. Messages go to stderr,
// which leaves stdout to the path of the picture.
int fail(const QString &message) {
    std::fprintf(stderr, "screenshot: %s\n", qPrintable(message));
    return 1;
}

// An object by name among the items and objects below `root` (items made by
// a Loader are not QObject children of the items above them).
QObject *findInTree(QObject *root, const QString &name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    // Goes depth first through the visual children, then through the QObject children, and the
    // first match wins. An object that is both may be visited twice, which costs time but does not
    // change the answer.
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems()) {
            if (QObject *found = findInTree(child, name)) return found;
        }
    }
    for (QObject *child : root->children()) {
        if (QObject *found = findInTree(child, name)) return found;
    }
    return nullptr;
}

// Lets the event loop run until `done` or the time is up.
template <typename F>
bool waitFor(F done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns at once. The
    // time is only looked at between rounds of events, so a slow handler can stretch the wait
    // beyond `timeoutMs`.
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        // Handles pending events for up to 20 ms and returns earlier when there are none; it does
        // not sleep, so the loop keeps polling.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    // A platform chosen by the caller is kept. The default has to be set before QGuiApplication is
    // constructed, because that is when the platform plugin is loaded.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The renderer the program uses on machines without a GPU render node,
    // so the picture shows what such a user sees; QT_QUICK_BACKEND wins.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("screenshot"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Renders a Vantrel window to PNG."));
    cli.addHelpOption();
    const QCommandLineOption windowOpt(QStringLiteral("window"), QStringLiteral("main or quick-add"),
                                       QStringLiteral("label"), QStringLiteral("main"));
    const QCommandLineOption filterOpt(QStringLiteral("filter"), QStringLiteral("activeFilter"),
                                       QStringLiteral("filter"), QStringLiteral("today"));
    // Width and height have no default here, because it depends on the window: 550 by 180 for
    // quick-add, 1200 by 800 for main.
    const QCommandLineOption widthOpt(QStringLiteral("width"), QStringLiteral("width in px"),
                                      QStringLiteral("px"));
    const QCommandLineOption heightOpt(QStringLiteral("height"), QStringLiteral("height in px"),
                                       QStringLiteral("px"));
    const QCommandLineOption schemeOpt(QStringLiteral("scheme"), QStringLiteral("dark or light"),
                                       QStringLiteral("scheme"), QStringLiteral("dark"));
    const QCommandLineOption languageOpt(QStringLiteral("language"), QStringLiteral("it, en, es, fr or de"),
                                         QStringLiteral("code"), QStringLiteral("en"));
    const QCommandLineOption selectOpt(QStringLiteral("select"),
                                       QStringLiteral("task id to open in the detail panel"),
                                       QStringLiteral("id"));
    const QCommandLineOption textOpt(
        QStringLiteral("text"), QStringLiteral("text typed into the quick-add form"), QStringLiteral("text"));
    const QCommandLineOption confirmOpt(QStringLiteral("confirm"),
                                        QStringLiteral("show the confirmation dialog"));
    const QCommandLineOption drawerOpt(QStringLiteral("drawer"),
                                       QStringLiteral("open the drawer (narrow layout)"));
    const QCommandLineOption calendarOpt(QStringLiteral("calendar-mode"),
                                         QStringLiteral("month, week or day (with --filter calendar)"),
                                         QStringLiteral("mode"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("PNG file to write"),
                                    QStringLiteral("file"));
    cli.addOptions({windowOpt, filterOpt, widthOpt, heightOpt, schemeOpt, languageOpt, selectOpt, textOpt,
                    confirmOpt, calendarOpt, drawerOpt, outOpt});
    // Handles --help and unknown options itself and ends the program there, so the code below sees
    // only options it knows.
    cli.process(app);

    const QString label = cli.value(windowOpt);
    if (label != QLatin1String("main") && label != QLatin1String("quick-add"))
        return fail(QStringLiteral("--window must be main or quick-add"));
    if (!cli.isSet(outOpt)) return fail(QStringLiteral("--out is required"));
    const bool quickAdd = label == QLatin1String("quick-add");
    // Both start as true because toInt() runs only for an option that was given. "--width 12x"
    // sets okW to false, while leaving the option out keeps it true.
    bool okW = true;
    bool okH = true;
    const int width = cli.isSet(widthOpt) ? cli.value(widthOpt).toInt(&okW) : (quickAdd ? 550 : 1200);
    const int height = cli.isSet(heightOpt) ? cli.value(heightOpt).toInt(&okH) : (quickAdd ? 180 : 800);
    // The limits themselves are allowed: 100 and 8000 pass, 99 and 8001 do not.
    if (!okW || !okH || width < 100 || height < 100 || width > 8000 || height > 8000)
        return fail(QStringLiteral("--width and --height must be whole numbers from 100 to 8000"));

    // Declared before the services and the view, so it is destroyed after them and the folder is
    // removed last, on the early returns below as well.
    QTemporaryDir home;
    if (!home.isValid()) return fail(QStringLiteral("cannot create a temporary folder"));
    // Must be set before pageStoragePath() and databasePath() are called, so that the run works on
    // the temporary folder.
    qputenv("VANTREL_HOME", home.path().toUtf8());

    FixedClock clock(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    PageStorage pages(pageStoragePath());
    (void)pages.setItem(QStringLiteral("korvel_language"), cli.value(languageOpt));
    // Follows the storing of the language in `pages`, which it is handed, and takes the fixed
    // moment instead of the real time, so the sample data comes out the same on each run.
    auto db = initDatabase(databasePath(), pages, clock.now());
    const std::unique_ptr<RecordStore> records = makeRecordStore(db, pages);
    AppStore store(*records, pages, clock);
    Translator translator;
    FallbackHost host;
    store.setNotifier(&host);
    registerUiServices({&store, &translator, &host});
    store.setLanguage(cli.value(languageOpt));
    (void)store.loadAllData();
    // Set before the interface is loaded, so it comes up on the wanted screen and needs no switch
    // afterwards.
    store.setActiveFilter(cli.value(filterOpt));
    if (cli.isSet(selectOpt)) store.setSelectedTaskId(cli.value(selectOpt));

    // Declared after the services, so it is destroyed before them; the interface works with plain
    // pointers to these local objects.
    QQuickView view;
    prepareUiEngine(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    if (quickAdd) {
        // As the program makes it: an alpha channel, so the rounded corners
        // come out see-through rather than black.
        QSurfaceFormat format = view.format();
        format.setAlphaBufferSize(8);
        // The surface format counts only if it is set before the native window is created, hence
        // ahead of show().
        view.setFormat(format);
        view.setColor(Qt::transparent);
    }
    view.setInitialProperties({{QStringLiteral("windowLabel"), label}});
    view.resize(width, height);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantrel/qml/AppFrame.qml")));
    // A qrc address is loaded within setSource(), so the status is final here and there is no
    // loading to wait for.
    if (view.status() != QQuickView::Ready) {
        for (const auto &e : view.errors()) std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return fail(QStringLiteral("the interface did not load"));
    }
    // The module's types are known only once it has been imported.
    if (auto *theme = view.engine()->singletonInstance<Theme *>(qmlTypeId("Vantrel", 1, 0, "Theme")))
        theme->setDark(cli.value(schemeOpt) != QLatin1String("light"));
    else
        return fail(QStringLiteral("no Theme in the interface"));
    // Comes after the theme is set, so that the window is first drawn in the chosen scheme.
    view.show();

    QQuickItem *root = view.rootObject();
    if (!waitFor([root] { return root->property("ready").toBool(); }, 10000))
        return fail(QStringLiteral("the interface did not become ready"));
    if (cli.isSet(drawerOpt)) root->setProperty("drawerOpen", true);
    if (cli.isSet(confirmOpt)) {
        ConfirmDialogState request;
        request.title = translator.tr(QStringLiteral("confirm_delete_title"));
        request.message = translator.tr(QStringLiteral("confirm_delete_task"));
        store.showConfirmDialog(std::move(request));
    }
    // The text is handed to the form's controller, not typed key by key. With the main window the
    // option has no effect.
    if (quickAdd && cli.isSet(textOpt)) {
        if (auto *form = root->findChild<QObject *>(QStringLiteral("quickAddView"))) {
            if (auto *controller = form->property("controller").value<QObject *>())
                controller->setProperty("text", cli.value(textOpt));
        }
    }
    if (cli.isSet(calendarOpt)) {
        QObject *calendar = nullptr;
        // The calendar may be created some time after the root is ready, so the search is repeated
        // for up to 5 seconds. The lambda stores what it found and answers whether that was
        // anything.
        waitFor([&] { return (calendar = findInTree(root, QStringLiteral("calendarModel"))) != nullptr; },
                5000);
        if (!calendar) return fail(QStringLiteral("--calendar-mode needs --filter calendar"));
        calendar->setProperty("mode", cli.value(calendarOpt));
    }
    // Let animations (the dialog's opening) finish and a few frames pass.
    waitFor([] { return false; }, 600);

    // Stays null if the item grab cannot start or is not done within 10 seconds, so both branches
    // share the isNull() check below.
    QImage image;
    if (quickAdd) {
        // The window grab of the software renderer has no alpha channel; the
        // item's own grab keeps the see-through corners.
        QSharedPointer<QQuickItemGrabResult> grab = root->grabToImage();
        bool done = false;
        if (grab) {
            // The item grab only starts a request; the image can be read once `ready` has been
            // emitted, and that needs the event loop to run.
            QObject::connect(grab.data(), &QQuickItemGrabResult::ready, [&done] { done = true; });
            waitFor([&done] { return done; }, 10000);
        }
        if (done) image = grab->image();
    } else {
        image = view.grabWindow();
    }
    if (image.isNull()) return fail(QStringLiteral("nothing was rendered"));
    // The format is named, so the output is PNG whatever ending the file name has.
    if (!image.save(cli.value(outOpt), "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(cli.value(outOpt)));
    std::printf("%s\n", qPrintable(cli.value(outOpt)));
    return 0;
}
