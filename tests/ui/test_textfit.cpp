// Every screen of both windows in the five languages, with the sample data of
// each language: no text is elided, cut by a clipping parent or the window's
// edge, or spills out of its own box, unless it shows the user's own words
// (a Text marked `mayElide`).
#include "appstore.h"
#include "backup.h"
#include "caldavcontroller.h"
#include "clock.h"
#include "fallbackhost.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "paths.h"
#include "recordstore.h"
#include "secretstore.h"
#include "theme.h"
#include "translator.h"
#include "uiservices.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// Loads the real interface, puts it through a list of named states in each language and walks the
// item tree for texts that do not fit. check() drives this: it resets the data, applies one state,
// lets the window lay itself out and hands the content item to collect(). That asks faultsOf()
// about each visible text and overlapsAmong() about each parent's texts. Faults travel upwards as
// plain lines, so a test slot fails once, with the complete list for its window.
Q_IMPORT_QML_PLUGIN(VantrelPlugin)

using namespace vantrel;

namespace {

// These codes are written to the page storage and passed to setLanguage(); each one here adds a
// full pass over all the states of a check.
const QStringList Languages = {QStringLiteral("it"), QStringLiteral("en"), QStringLiteral("es"),
                               QStringLiteral("fr"), QStringLiteral("de")};

// The class is given by name because QQuickText and QQuickRectangle belong to Qt's private
// headers. QObject::inherits() also answers true for subclasses, so QML types built on Text or
// Rectangle count too.
bool inherits(const QObject *o, const char *className) {
    return o->inherits(className);
}

// Names the text by its words and by the named items above it, outermost first, because each step
// up prepends. Items without an objectName are skipped: a text "Save" in "footer" inside "panel"
// reads as "Save" in panel/footer.
QString describe(const QQuickItem *item) {
    QStringList path;
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->objectName().isEmpty()) path.prepend(i->objectName());
    }
    return QStringLiteral("\"%1\" in %2").arg(item->property("text").toString(), path.join(QLatin1Char('/')));
}

// The faults of one text item, as readable lines.
QStringList faultsOf(QQuickItem *text, QQuickItem *windowRoot) {
    QStringList out;
    // A text without a `mayElide` property gives an invalid variant, which reads as false, so
    // texts are checked unless they opt out.
    if (text->property("text").toString().isEmpty() || text->property("mayElide").toBool()) return out;
    // `truncated` covers both eliding and a reached maximumLineCount. The other measures are
    // skipped then, since what is drawn has already been shortened to fit.
    if (text->property("truncated").toBool()) {
        out << QStringLiteral("elided: ") + describe(text);
        return out;
    }
    const qreal contentWidth = text->property("contentWidth").toReal();
    // 0 is Text.NoWrap. A wrapping text is excused only from the width comparison just below; the
    // checks against the window and the boxes still apply to it.
    const bool wraps = text->property("wrapMode").toInt() != 0;
    // The 1.5 px of slack absorbs fractional text metrics: in a box 100 wide, a content width of
    // 101.2 passes and 102 is reported.
    if (!wraps && contentWidth > text->width() + 1.5)
        out << QStringLiteral("wider than its box (%1 > %2): ").arg(contentWidth).arg(text->width()) +
                   describe(text);

    const QRectF drawn = text->mapRectToScene(text->boundingRect());
    // Starts as the window's area and shrinks with each clipping ancestor. In a window 800 wide
    // with a clipping panel from 500 to 780, a text drawn up to 790 is cut off, as 790 is more
    // than 781.5.
    QRectF visible = windowRoot->mapRectToScene(QRectF(0, 0, windowRoot->width(), windowRoot->height()));
    for (QQuickItem *a = text->parentItem(); a; a = a->parentItem()) {
        if (a->clip()) visible = visible.intersected(a->mapRectToScene(a->clipRect()));
    }
    // Only across: a list scrolls its rows out of view on purpose.
    if (drawn.top() < visible.bottom() && drawn.bottom() > visible.top() &&
        (drawn.left() < visible.left() - 1.5 || drawn.right() > visible.right() + 1.5))
        out << QStringLiteral("cut off: ") + describe(text);
    // Nor out of the boxes it is drawn in (a button, a panel), where nothing
    // clips it but it runs over what is beside them.
    for (QQuickItem *a = text->parentItem(); a && a != windowRoot; a = a->parentItem()) {
        // Only rectangles count as boxes, as plain items and layouts have no visible edge to run
        // over. One without width is passed over, or nearly any text inside it would be reported.
        if (!inherits(a, "QQuickRectangle") || a->width() <= 0) continue;
        const QRectF box = a->mapRectToScene(QRectF(0, 0, a->width(), a->height()));
        if (drawn.left() < box.left() - 1.5 || drawn.right() > box.right() + 1.5) {
            out << QStringLiteral("out of its box: ") + describe(text);
            // The nearest box that is overrun is enough; the ones further out would only repeat
            // the same line.
            break;
        }
    }
    return out;
}

// Texts side by side (a label and its arrow, an icon and its text) that
// are drawn over each other.
QStringList overlapsAmong(QQuickItem *parent) {
    QList<QQuickItem *> texts;
    // Only direct children are compared, so two texts with different parents are never set against
    // each other here. Hidden, nearly transparent and empty ones draw nothing that could collide.
    for (QQuickItem *child : parent->childItems())
        if (child->isVisible() && child->opacity() > 0.01 && inherits(child, "QQuickText") &&
            !child->property("text").toString().isEmpty())
            texts << child;
    QStringList out;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Starting after i compares each pair once and keeps a text from being compared with
        // itself.
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            // Each box loses 1 px on every side, so texts have to share more than 2 px both across
            // and down to count. Spans 0 to 50 and 49 to 90 become 1 to 49 and 50 to 89, which do
            // not meet.
            const QRectF a = texts[i]->mapRectToScene(texts[i]->boundingRect()).adjusted(1, 1, -1, -1);
            const QRectF b = texts[j]->mapRectToScene(texts[j]->boundingRect()).adjusted(1, 1, -1, -1);
            if (a.intersects(b))
                out << QStringLiteral("drawn over each other: ") + describe(texts[i]) +
                           QStringLiteral(" and ") + describe(texts[j]);
        }
    }
    return out;
}

// Adds the faults of an item and everything below it to `faults`. A hidden or nearly transparent
// item ends the descent, because its children are not seen either, whatever their own opacity
// says.
void collect(QQuickItem *item, QQuickItem *windowRoot, QStringList &faults) {
    if (!item->isVisible() || item->opacity() <= 0.01) return;
    if (inherits(item, "QQuickText")) faults << faultsOf(item, windowRoot);
    faults << overlapsAmong(item);
    const auto children = item->childItems();
    for (QQuickItem *child : children) collect(child, windowRoot, faults);
}

// Searches all levels of the QObject tree below `root` and answers null when the name is not
// there, so callers test the result before using it.
QObject *child(QQuickItem *root, const char *name) {
    return root->findChild<QObject *>(QLatin1String(name));
}

}  // namespace

// One set of services serves both test slots, so the store carries its state from one check to the
// next. That is why check() reloads and resets instead of relying on a fresh start.
class TestTextFit : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so this order follows who was built on whom: the
    // controller on the store, the store on records, pages and clock. The temporary folder comes
    // first and is therefore removed last.
    QTemporaryDir m_home;
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<PageStorage> m_pages;
    std::shared_ptr<Database> m_db;
    std::unique_ptr<RecordStore> m_records;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<FallbackHost> m_host;
    std::unique_ptr<CalDavController> m_caldav;

    // Shows the window at the size, then for every language and state checks
    // every text; answers the faults, each with the language and state.
    QStringList check(const QString &label, QSize size,
                      const QList<QPair<QString, std::function<void(QQuickItem *)>>> &states) {
        (void)m_store->loadAllData();  // the layout waits for the records, as at a start
        // Each call gets its own view and engine, which go away on return; the services registered
        // in initTestCase() stay.
        QQuickView view;
        prepareUiEngine(*view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // Initial properties are applied while the root object is being created, so they must be
        // in place before setSource().
        view.setInitialProperties({{QStringLiteral("windowLabel"), label}});
        view.resize(size);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vantrel/qml/AppFrame.qml")));
        if (view.status() != QQuickView::Ready) return {QStringLiteral("the interface did not load")};
        view.show();
        QQuickItem *root = view.rootObject();
        // Waits with the event loop running, since `ready` can only change while events are
        // handled, and gives up after 10 seconds.
        if (!QTest::qWaitFor([root] { return root->property("ready").toBool(); }, 10000))
            return {QStringLiteral("the interface did not become ready")};

        QStringList faults;
        for (const QString &language : Languages) {
            (void)m_pages->setItem(QStringLiteral("korvel_language"), language);
            // Runs after the language has been written to the same page storage, so that the new
            // sample data can follow it. The store then switches its own language and loads the
            // records again, as it still holds those from before the reset.
            resetLocalData(databasePath(), *m_pages, m_clock->now());
            m_store->setLanguage(language);
            (void)m_store->loadAllData();
            for (const auto &[name, apply] : states) {
                // Closes the confirmation and the accounts form and clears selection, filter and
                // drawer, so these do not carry over between states. A state that sets no filter
                // of its own, such as the detail panel, is therefore shown over "today".
                m_store->closeConfirmDialog();
                if (QObject *form = child(root, "calDavDialog")) QMetaObject::invokeMethod(form, "close");
                m_store->setSelectedTaskId({});
                m_store->setActiveFilter(QStringLiteral("today"));
                root->setProperty("drawerOpen", false);
                apply(root);
                // Lets the event loop deliver what the state has set off, such as items being
                // created, before the window is grabbed.
                QTest::qWait(30);
                (void)view.grabWindow();  // lays out and polishes everything
                QStringList found;
                // The walk starts at the window's content item, not at the root, so that items
                // placed beside the root are visited as well. The root still gives the area in
                // which a text must be visible.
                collect(view.contentItem(), root, found);
                // Repeated rows can give the same line several times within one state. The same
                // fault in another state or language stays, because the prefix is added
                // afterwards.
                found.removeDuplicates();
                for (const QString &f : std::as_const(found))
                    faults << QStringLiteral("[%1 %2] %3").arg(language, name, f);
            }
        }
        return faults;
    }

private Q_SLOTS:
    void initTestCase() {
        // Has to come before the first use of pageStoragePath() and databasePath(), so that the
        // test's data goes to the temporary folder.
        qputenv("VANTREL_HOME", m_home.path().toUtf8());
        // With a fixed moment, what counts as today or overdue does not depend on the day the test
        // runs.
        m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        m_pages = std::make_unique<PageStorage>(pageStoragePath());
        m_db = initDatabase(databasePath(), *m_pages, m_clock->now());
        QVERIFY(m_db);
        m_records = makeRecordStore(m_db, *m_pages);
        m_store = std::make_unique<AppStore>(*m_records, *m_pages, *m_clock);
        m_translator = std::make_unique<Translator>();
        m_host = std::make_unique<FallbackHost>();
        m_store->setNotifier(m_host.get());
        m_caldav = std::make_unique<CalDavController>(*m_store, std::make_unique<MemorySecretStore>(),
                                                      databasePath());
        // The services must be registered before check() loads the QML that uses them.
        registerUiServices(
            {m_store.get(), m_translator.get(), m_host.get(), nullptr, nullptr, m_caldav.get()});
    }

    void cleanupTestCase() {
        // The controller was built on a reference to the store, so it goes first. The store in
        // turn goes while its notifier, records and clock still exist.
        m_caldav.reset();
        m_store.reset();
    }

    void mainWindow() {
        AppStore *store = m_store.get();
        // The returned function keeps the bare pointer `f` and runs later, inside check(). That
        // works because the names passed in are string literals, which last as long as the
        // program.
        const auto filter = [store](const char *f) {
            return [store, f](QQuickItem *) { store->setActiveFilter(QLatin1String(f)); };
        };
        const QList<QPair<QString, std::function<void(QQuickItem *)>>> states = {
            {QStringLiteral("today"), filter("today")},
            {QStringLiteral("overdue"), filter("overdue")},
            {QStringLiteral("week"), filter("week")},
            {QStringLiteral("all"), filter("inbox")},
            {QStringLiteral("project"), filter("work")},
            {QStringLiteral("tag"), filter("tag:urgent")},
            {QStringLiteral("calendar"), filter("calendar")},
            {QStringLiteral("focus timer"), filter("pomodoro")},
            {QStringLiteral("add form with every option"),
             [store](QQuickItem *root) {
                 // The filter is switched first and the event loop runs briefly, so the form of
                 // that screen can exist before it is looked up.
                 store->setActiveFilter(QStringLiteral("inbox"));
                 QTest::qWait(10);
                 if (QObject *form = child(root, "addTaskForm"))
                     form->setProperty("recurrence", QStringLiteral("custom"));
             }},
            {QStringLiteral("detail panel"),
             [store](QQuickItem *) { store->setSelectedTaskId(QStringLiteral("s2")); }},
            {QStringLiteral("confirmation"),
             [store](QQuickItem *) {
                 ConfirmDialogState request;
                 request.message = QStringLiteral("?");
                 store->showConfirmDialog(std::move(request));
             }},
            {QStringLiteral("calendar accounts form"),
             [](QQuickItem *root) {
                 // Emits the entry's signal, so its own click handler opens the form, without the
                 // test having to know how.
                 if (QObject *entry = child(root, "calDavAccounts"))
                     QMetaObject::invokeMethod(entry, "clicked");
             }},
            {QStringLiteral("shortcut sheet"),
             [](QQuickItem *root) {
                 if (QObject *keys = child(root, "shortcuts")) keys->setProperty("sheetOpen", true);
             }},
        };
        const QStringList wide = check(QStringLiteral("main"), QSize(1200, 800), states);
        // The second size runs even if the first found faults, so one run reports both layouts.
        const QStringList narrow = check(QStringLiteral("main"), QSize(800, 600),
                                         {{QStringLiteral("narrow with the drawer"),
                                           [](QQuickItem *root) { root->setProperty("drawerOpen", true); }},
                                          {QStringLiteral("narrow detail panel"), [store](QQuickItem *) {
                                               store->setSelectedTaskId(QStringLiteral("w1"));
                                           }}});
        const QStringList faults = wide + narrow;
        // QFAIL returns only from the function it stands in, which is why check() hands back its
        // faults and the slot itself fails.
        if (!faults.isEmpty()) QFAIL(qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void quickAddWindow() {
        const QStringList faults =
            check(QStringLiteral("quick-add"), QSize(550, 180),
                  {{QStringLiteral("quick-add"), [](QQuickItem *) {}},
                   {QStringLiteral("quick-add with every option"), [](QQuickItem *root) {
                        if (QObject *view = child(root, "quickAddView")) {
                            // The property holds an object pointer inside a variant; value() gives
                            // null if it is unset or of another type, and then the option is not
                            // set.
                            if (auto *controller = view->property("controller").value<QObject *>())
                                controller->setProperty("recurrence", QStringLiteral("custom"));
                        }
                    }}});
        if (!faults.isEmpty()) QFAIL(qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// Showing a QQuickView needs a GUI application object, which this macro creates before it runs the
// slots.
QTEST_MAIN(TestTextFit)
#include "test_textfit.moc"
