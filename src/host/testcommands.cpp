/*
 * Registers named commands with which a test reads and steers the running program. A handler gets
 * one string, which many ignore, and answers with compact JSON or a short word. State is read when
 * a command comes in, while things that happen in between, such as deep links, messages and opened
 * addresses, are gathered in shared lists for a command to report. The handlers refer to the
 * program's objects without owning them, so those must live as long as commands can arrive. The
 * cloud commands also put their own message sink and address opener in place.
 */
#include "testcommands.h"

#include "appstore.h"
#include "appwindows.h"
#include "cloudaccount.h"
#include "desktophost.h"
#include "testcontrol.h"
#include "tray.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>

#include <memory>

namespace vantrel {

namespace {

// Takes arrays and objects only: toObject turns any other value into an empty object, so a plain
// string would be written as {}.
QByteArray json(const QJsonValue &value) {
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QJsonObject windowState(QQuickView *view) {
    // Only "exists" is given for a missing window, so a reader has to look at it before the other
    // fields.
    if (!view) return {{QStringLiteral("exists"), false}};
    const Qt::WindowFlags flags = view->flags();
    // The window id is sent as text because a JSON number is commonly read as a double, which is
    // exact only up to 2^53. Asking for it creates the native window if there is none yet.
    return {
        {QStringLiteral("exists"), true},
        {QStringLiteral("visible"), view->isVisible()},
        {QStringLiteral("active"), view->isActive()},
        {QStringLiteral("title"), view->title()},
        {QStringLiteral("x"), view->x()},
        {QStringLiteral("y"), view->y()},
        {QStringLiteral("width"), view->width()},
        {QStringLiteral("height"), view->height()},
        {QStringLiteral("minWidth"), view->minimumWidth()},
        {QStringLiteral("minHeight"), view->minimumHeight()},
        {QStringLiteral("maxWidth"), view->maximumWidth()},
        {QStringLiteral("maxHeight"), view->maximumHeight()},
        {QStringLiteral("frameless"), flags.testFlag(Qt::FramelessWindowHint)},
        {QStringLiteral("onTop"), flags.testFlag(Qt::WindowStaysOnTopHint)},
        {QStringLiteral("winId"), QString::number(view->winId())},
    };
}

// The first item of that name that is shown, depth first.
QQuickItem *shownItem(QQuickItem *item, const QString &name) {
    // A hidden item ends the search of its whole branch, so where two pages hold the same name,
    // the one on show is found.
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = shownItem(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

void addTestCommands(TestControl &control, AppWindows &windows, Tray &tray, AppStore &store,
                     DesktopHost &host, bool hasShortcut) {
    // The windows are looked up again for a new request, so one built later is seen; hasShortcut
    // is a copy and keeps its value from registration.
    control.addCommand(QStringLiteral("windows"), [&windows, hasShortcut](const QString &) {
        return json(QJsonObject{
            {QStringLiteral("main"), windowState(windows.window(QStringLiteral("main")))},
            {QStringLiteral("quick-add"), windowState(windows.window(QStringLiteral("quick-add")))},
            {QStringLiteral("shortcut"), hasShortcut}});
    });
    control.addCommand(QStringLiteral("tray"), [&tray](const QString &id) -> QByteArray {
        tray.activate(id);
        return "ok";
    });
    control.addCommand(QStringLiteral("tray-icon"), [&tray](const QString &) -> QByteArray {
        const QRect r = tray.iconGeometry();
        // An empty object tells the test that the tray has no place on the screen to give.
        if (r.isNull()) return "{}";
        return json(QJsonObject{{QStringLiteral("x"), r.x()},
                                {QStringLiteral("y"), r.y()},
                                {QStringLiteral("width"), r.width()},
                                {QStringLiteral("height"), r.height()}});
    });
    control.addCommand(QStringLiteral("tasks"), [&store](const QString &) {
        QJsonArray titles;
        for (const Task &task : store.tasks()) titles.append(task.title);
        return json(titles);
    });
    control.addCommand(QStringLiteral("check-reminders"), [&store](const QString &) -> QByteArray {
        store.checkUpcomingTasks();
        return "ok";
    });
    // Shared by the signal handler and the command, which both go on after this function has
    // returned; the list lives as long as either of them.
    auto received = std::make_shared<QJsonArray>();
    // With the host as context the connection ends with it. Links received before this line are
    // not in the list.
    QObject::connect(&host, &HostServices::deepLinkReceived, &host, [received](const QStringList &urls) {
        for (const QString &url : urls) received->append(url);
    });
    // Reading does not empty the list, so a later answer repeats the earlier links and a test has
    // to compare or count.
    control.addCommand(QStringLiteral("deep-links"), [received](const QString &) { return json(*received); });
    control.addCommand(QStringLiteral("menu"), [&tray](const QString &) -> QByteArray {
        return tray.menuOpen() ? "visible" : "hidden";
    });
    control.addCommand(QStringLiteral("hide"), [&windows](const QString &label) -> QByteArray {
        windows.hide(label);
        return "ok";
    });
    control.addCommand(QStringLiteral("item"), [&windows](const QString &name) -> QByteArray {
        QQuickView *main = windows.window(QStringLiteral("main"));
        QQuickItem *item = main ? shownItem(main->contentItem(), name) : nullptr;
        if (!item) return "{}";
        // Rounds outwards to whole pixels so that the item is fully covered: from x = 10.4 with a
        // width of 20.2 it becomes 10 to 31, a width of 21.
        const QRect r = item->mapRectToScene(item->boundingRect()).toAlignedRect();
        // The item's corner is known within the window; a test that moves the real pointer needs
        // it on the screen. The size needs no such change.
        const QPoint at = main->mapToGlobal(r.topLeft());
        return json(QJsonObject{{QStringLiteral("x"), at.x()},
                                {QStringLiteral("y"), at.y()},
                                {QStringLiteral("width"), r.width()},
                                {QStringLiteral("height"), r.height()}});
    });
    control.addCommand(QStringLiteral("close-main"), [&windows](const QString &) -> QByteArray {
        // Sends the window a close event, as closing it by its frame does, so its handling of that
        // event runs; "hide" goes through AppWindows instead.
        if (QQuickView *main = windows.window(QStringLiteral("main"))) main->close();
        return "ok";
    });
}

namespace {

// Finds the model by object name below the main window's root item. It is null while the window,
// its root or the model does not exist, and it is looked up per command so that no pointer to a
// replaced interface is kept.
QObject *sidebarModel(AppWindows &windows) {
    QQuickView *main = windows.window(QStringLiteral("main"));
    QQuickItem *root = main ? main->rootObject() : nullptr;
    return root ? root->findChild<QObject *>(QStringLiteral("sidebarModel")) : nullptr;
}

}  // namespace

void addCloudTestCommands(TestControl &control, CloudAccount &account, AppWindows &windows,
                          DesktopHost &host) {
    auto alerts = std::make_shared<QJsonArray>();
    // Keeps the text of a message and drops its first argument.
    host.setMessageSink([alerts](const QString &, const QString &text) { alerts->append(text); });
    control.addCommand(QStringLiteral("alerts"), [alerts](const QString &) { return json(*alerts); });

    auto opened = std::make_shared<QJsonArray>();
    // Records the address and reports success without opening anything itself, so the account
    // carries on as if it had been opened. The fully encoded form keeps the percent escapes, so
    // the test can parse the address again.
    account.setUrlOpener([opened](const QUrl &url) {
        opened->append(url.toString(QUrl::FullyEncoded));
        return success();
    });
    control.addCommand(QStringLiteral("opened"), [opened](const QString &) { return json(*opened); });
    control.addCommand(QStringLiteral("sign-in"), [&windows](const QString &) -> QByteArray {
        QObject *model = sidebarModel(windows);
        if (!model) return "no sidebar";
        // Called by name, as the model is known here only as a QObject. The "ok" below means that
        // the sidebar was there, not that a sign-in has finished; "account" shows how it went on.
        QMetaObject::invokeMethod(model, "signIn");
        return "ok";
    });
    control.addCommand(QStringLiteral("sync"), [&windows](const QString &) -> QByteArray {
        QObject *model = sidebarModel(windows);
        if (!model) return "no sidebar";
        QMetaObject::invokeMethod(model, "triggerSync");
        return "ok";
    });
    control.addCommand(QStringLiteral("account"), [&windows, &account](const QString &) -> QByteArray {
        // These two come straight from the account and are present even without a sidebar; the
        // fields added below are what the interface shows.
        QJsonObject state{{QStringLiteral("syncLong"), account.syncLong()},
                          {QStringLiteral("accountSignedIn"), account.signedIn()}};
        // Without a sidebar the fields are left out rather than sent empty, so a test can tell the
        // two cases apart. A name the model does not have is written as null.
        if (QObject *model = sidebarModel(windows)) {
            for (const char *name : {"signedIn", "signingIn", "cloudConfigured", "userName", "avatarUrl",
                                     "isSyncing", "syncStatus", "syncProblem", "accountNote"})
                state.insert(QLatin1String(name), QJsonValue::fromVariant(model->property(name)));
        }
        return json(state);
    });
}

}  // namespace vantrel
