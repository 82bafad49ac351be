// Vantrel's desktop program: builds every service, the two windows, the tray
// and Alt+Space, then serves events until the tray's quit item.
#include "appframecontroller.h"
#include "appstore.h"
#include "appwindows.h"
#include "caldavcontroller.h"
#include "catalogue.h"
#include "clock.h"
#include "cloudaccount.h"
#include "cloudconfig.h"
#include "cloudlog.h"
#include "database.h"
#include "databasewatcher.h"
#include "deeplinkhandler.h"
#include "desktophost.h"
#include "desktopnotifier.h"
#include "globalshortcut.h"
#include "hostconfig.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "paths.h"
#include "productlinks.h"
#include "recordstore.h"
#include "savedialog.h"
#include "secretstore.h"
#include "singleinstance.h"
#include "startupprobe.h"
#include "syncengine.h"
#include "theme.h"
#include "translator.h"
#include "tray.h"
#include "uiservices.h"

#ifdef VANTREL_TEST_CONTROL
#include "testcommands.h"
#include "testcontrol.h"
#endif

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>
#include <QTimer>

#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Q_IMPORT_QML_PLUGIN(VantrelPlugin)

Q_LOGGING_CATEGORY(lcApp, "vantrel.host")

using namespace vantrel;

namespace {

// Without a GPU render node, OpenGL would run on Mesa's software rasterizer,
// which costs about twice the memory and more start-up time than Qt Quick's
// own software renderer for an interface of flat shapes and text. An explicit
// QT_QUICK_BACKEND still wins.
void chooseSceneGraphBackend() {
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) return;
    const QStringList renderNodes =
        QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System);
    if (renderNodes.isEmpty()) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
}

// What a load and the building of the screens needed only for a while
// (rows as read, SQLite's pages, the QML compiler's work, script values no
// longer referenced) goes back to the system instead of waiting in the
// allocator's free lists.
void returnFreeMemory(Database *db, QQmlEngine &engine) {
    engine.collectGarbage();
    if (db) db->releaseCache();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Runs `work` once, on the event loop's pass after the first frame of the
// main window for which `shown` holds (outside the render pass); at the
// latest after `latestMs`, for a window never exposed or closed before.
void afterFrame(QQuickView *main, const std::function<bool(QQuickView *)> &shown, int latestMs,
                const std::function<void()> &work) {
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work] {
        timer->deleteLater();  // the frame connection goes with it
        work();
    });
    if (main) {
        const QPointer<QQuickView> view(main);
        QObject::connect(main, &QQuickWindow::frameSwapped, timer, [timer, view, shown] {
            if (view && timer->isActive() && timer->remainingTime() > 0 && shown(view)) timer->start(0);
        });
    }
    timer->start(latestMs);
}

bool anyFrame(QQuickView * /*main*/) {
    return true;
}

// The main window has drawn its full layout, not just the loading screen.
bool fullLayoutFrame(QQuickView *main) {
    const QObject *root = main->rootObject();
    return root && root->property("ready").toBool();
}

}  // namespace

int main(int argc, char *argv[]) {
    StartupProbe probe;
    chooseSceneGraphBackend();
    QGuiApplication::setApplicationName(QString::fromLatin1(appconfig::ProductName));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(appconfig::Version));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(appconfig::Identifier));
    QApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // One running copy per data folder: a later start (by hand, or a browser
    // handing back a "korvel://" address) gives its addresses to the running
    // copy, which has the tray and the shortcut, and ends.
    const QStringList deepLinks = deepLinksFromArguments(app.arguments().mid(1));
    SingleInstance instance(dataDirectory());
    if (instance.forwardToRunning(deepLinks)) return 0;
    instance.listen();

    SystemClock clock;
    PageStorage pages(pageStoragePath());
    std::shared_ptr<Database> db = initDatabase(databasePath(), pages, clock.now());
    const std::unique_ptr<RecordStore> records = makeRecordStore(db, pages);
    AppStore store(*records, pages, clock);
    Translator translator;

#ifdef Q_OS_WIN
    auto ownedNotifier = std::make_unique<TrayNotifier>();
    TrayNotifier *trayNotifier = ownedNotifier.get();
#else
    auto ownedNotifier = std::make_unique<DBusNotifier>();
#endif
    auto ownedDialog = std::make_unique<SystemSaveDialog>();
    SystemSaveDialog *saveDialog = ownedDialog.get();
    DesktopHost host(std::move(ownedNotifier), std::move(ownedDialog), deepLinks);
    store.setNotifier(&host);

    // The cloud account: the session lives in the system keychain, under the
    // data folder's name; the sync engine runs its passes.
    CloudAccount account(store, pages, loadCloudConfig(),
                         std::make_unique<KeychainSecretStore>(dataDirectory()),
                         db ? databasePath() : QString());
    account.setUrlOpener([&host](const QUrl &url) { return host.openUrl(url.toString(QUrl::FullyEncoded)); });
    SyncEngine sync(store, *records, pages, account);
    sync.install();

    // The CalDAV account: its password in the keychain beside the cloud's
    // session, its passes on a worker thread.
    CalDavController caldav(store, std::make_unique<KeychainSecretStore>(dataDirectory()),
                            db ? databasePath() : QString());

    QQmlEngine engine;
    prepareUiEngine(engine);
    saveDialog->setOwner(&engine, [&host] { return host.dialogOwner(); });
    ProductLinks links(readLinkSettings(QSettings()));
    registerUiServices({&store, &translator, &host, &account, &links, &caldav});
    account.restoreSession();

    // The main window first, with its start-up screen drawn without QML,
    // so that it shows at once; its interface is built once the records are
    // read, and the quick-add window once the full layout is up (or when
    // Alt+Space asks for it before).
    // Started with the session (--hidden): no window until the tray, Alt+Space
    // or a second start asks for one; the start goes on as it would behind it.
    AppWindows windows(engine, QUrl(QString::fromLatin1(appconfig::FrameUrl)));
    QString windowError;
    const bool hidden = app.arguments().mid(1).contains(QStringLiteral("--hidden"));
    if (!hidden)
        windows.showMainStarting(translate(QStringLiteral("loading"), store.language()),
                                 Theme::fontFile("Inter-SemiBold.otf"));
    host.setWindows(&windows);
    probe.watch(windows);

    std::unique_ptr<GlobalShortcut> shortcut = createGlobalShortcut();
    if (shortcut && !shortcut->registerShortcut())
        shortcut.reset();  // another program holds Alt+Space: run without it
    if (shortcut) {
        QObject::connect(shortcut.get(), &GlobalShortcut::pressed, &windows, [&] {
            probe.shortcutPressed();
            windows.toggleQuickAdd();
        });
    }

    Tray tray(windows, [] { QCoreApplication::exit(0); });
    QObject::connect(&tray, &Tray::availableChanged, &app, [](bool available) {
        qCInfo(lcApp) << (available ? "A system tray appeared" : "The system tray went away");
    });
    // Without a tray nothing could reach a program whose main window is gone,
    // so closing the main window then ends it.
    QObject::connect(&windows, &AppWindows::mainClosed, &app, [&tray] {
        if (!tray.available()) QCoreApplication::exit(0);
    });

    QObject::connect(&instance, &SingleInstance::activated, &host, [&](const QStringList &links) {
        if (links.isEmpty())
            windows.reopenMain();
        else
            host.receiveDeepLinks(links);
    });

    // The records are read once the main window shows its loading screen;
    // the full layout follows them. Reminders are checked from then on.
    AppFrameController frame(store);
    std::unique_ptr<DatabaseWatcher> watcher;
#ifdef VANTREL_TEST_CONTROL
    TestControl control;
#endif
    // What the first look at the window does not need: the quick-add
    // window, the icons, the tray, the test socket; then the start-up's
    // temporary memory goes back to the system.
    const auto finishStart = [&] {
        if (!windows.createQuickAdd(&windowError))
            qFatal("Set-up failed: a window could not be created: %s", qPrintable(windowError));
        probe.watchKeys(windows.window(QStringLiteral("quick-add")));
        // The scalable icon, drawn at each size asked for; the bitmap (half
        // a MiB once decoded) only where no SVG icon engine is installed.
        QIcon icon(QStringLiteral(":/app/icons/vantrel.svg"));
        if (icon.isNull()) icon = QIcon(QStringLiteral(":/app/icons/vantrel.png"));
        QGuiApplication::setWindowIcon(icon);
        if (!tray.create(icon))
            qCWarning(lcApp)
                << "No system tray yet: closing the main window will end Vantrel until one appears";
#ifdef Q_OS_WIN
        trayNotifier->setTray(&tray);
#endif
#ifdef VANTREL_TEST_CONTROL
        // Tests talk to a program whose records are loaded and whose
        // windows both exist.
        if (control.listenFromEnvironment()) {
            addTestCommands(control, windows, tray, store, host, shortcut != nullptr);
            addCloudTestCommands(control, account, windows, host);
        }
#endif
        returnFreeMemory(db.get(), engine);
    };
    const auto loadRecords = [&] {
        if (Status loaded = store.loadAllData(); !loaded)
            qCWarning(lcApp).noquote() << "Loading the records failed:" << loaded.error();
        if (!windows.loadMain(&windowError))
            qFatal("Set-up failed: a window could not be created: %s", qPrintable(windowError));
        frame.start();
        // Changes committed by other processes (the command line, a script)
        // reach the lists without a restart.
        if (db) {
            watcher = std::make_unique<DatabaseWatcher>(DatabaseWatcher::dataVersionProbe(*db));
            QObject::connect(watcher.get(), &DatabaseWatcher::changed, &store, [&store, &db, &engine] {
                if (Status loaded = store.loadAllData(); !loaded)
                    qCWarning(lcApp).noquote() << "Reloading the records failed:" << loaded.error();
                returnFreeMemory(db.get(), engine);
            });
            // The sync worker's own writes reach the store through its result.
            QObject::connect(&sync, &SyncEngine::passStarted, watcher.get(), &DatabaseWatcher::pause);
            QObject::connect(&sync, &SyncEngine::storeUpdated, watcher.get(), &DatabaseWatcher::resume);
            if (store.isSyncing()) watcher->pause();
            watcher->start();
            // The CalDAV pass commits on a connection of its own; the store
            // takes what it changed from the controller, not by a reload.
            QObject::connect(&caldav, &CalDavController::workerStarted, watcher.get(),
                             &DatabaseWatcher::stop);
            QObject::connect(&caldav, &CalDavController::workerFinished, watcher.get(),
                             [&watcher] { watcher->start(); });
        }
        caldav.start();
        afterFrame(windows.window(QStringLiteral("main")), fullLayoutFrame, hidden ? 0 : 5000, finishStart);
    };
    afterFrame(windows.window(QStringLiteral("main")), anyFrame, hidden ? 0 : 1000, loadRecords);

    // "korvel://" addresses: those of this start once the windows are up,
    // then those handed over by later starts. Each is announced with an
    // alert; a sign-in callback signs in and runs a pass.
    DeepLinkHandler deepLinkHandler(account,
                                    [&host](const QString &text, const std::function<void()> &closed) {
                                        host.showMessage(QString(), text, closed);
                                    });
    auto shown = [](const QStringList &urls) {
        QStringList out;
        for (const QString &url : urls) out.append(DeepLinkHandler::displayAddress(url));
        return out.join(QLatin1Char(' '));
    };
    if (!deepLinks.isEmpty()) {
        QTimer::singleShot(0, &deepLinkHandler, [&deepLinkHandler, deepLinks, shown] {
            qCInfo(lcCloud).noquote() << "[DeepLink] Startup URLs detected:" << shown(deepLinks);
            deepLinkHandler.handle(deepLinks);
        });
    }
    QObject::connect(&host, &HostServices::deepLinkReceived, &deepLinkHandler,
                     [&deepLinkHandler, shown](const QStringList &urls) {
                         qCInfo(lcCloud).noquote() << "[DeepLink] Runtime URLs detected:" << shown(urls);
                         deepLinkHandler.handle(urls);
                     });

    return QApplication::exec();
}
