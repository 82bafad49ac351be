/*
 * Runs the UI against a real store and database in a test home folder, and gives QML one object to
 * drive and inspect them. That object is built before an engine exists: it joins clock, page
 * storage, database, records and store, then registers the services the UI uses. Each engine is
 * prepared afterwards and reaches the same object as a singleton, so state carries over between
 * engines. Calling reset() restores clock, filter, language and counters but deletes no rows
 * itself.
 */
#include "quicktestsetup.h"

#include "appstore.h"
#include "clock.h"
#include "database.h"
#include "fallbackhost.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "paths.h"
#include "recordstore.h"
#include "translator.h"
#include "uiservices.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>
#include <QQmlEngine>

// Stays outside the namespace, because the macro declares a symbol that must be found at global
// scope.
Q_IMPORT_QML_PLUGIN(VantrelPlugin)

namespace vantrel {

namespace {
QuickTestSupport *g_support = nullptr;  // one per test process, made in applicationAvailable()
}

QDateTime QuickTestSetup::defaultNow() {
    return QDateTime(QDate(2025, 3, 10), QTime(9, 0));
}

QuickTestSetup::QuickTestSetup() = default;
QuickTestSetup::~QuickTestSetup() = default;

void QuickTestSetup::applicationAvailable() {
    g_support = new QuickTestSupport;
    qmlRegisterSingletonType<QuickTestSupport>(
        "VantrelTest", 1, 0, "Support", [](QQmlEngine *, QJSEngine *) -> QObject * {
            // Without this the engine would own the returned object and delete it on shutdown,
            // leaving g_support dangling for the next engine and for cleanupTestCase().
            QJSEngine::setObjectOwnership(g_support, QJSEngine::CppOwnership);
            return g_support;
        });
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine *engine) {
    prepareUiEngine(*engine);
}

void QuickTestSetup::cleanupTestCase() {
    delete g_support;
    g_support = nullptr;
}

QuickTestSupport::QuickTestSupport(QObject *parent) : QObject(parent) {
    // Set before the two path calls below, so that they can see the test's home folder.
    qputenv("VANTREL_HOME", m_home.path().toUtf8());
    m_clock = std::make_unique<FixedClock>(QuickTestSetup::defaultNow());
    m_pages = std::make_unique<PageStorage>(pageStoragePath());
    m_db = initDatabase(databasePath(), *m_pages, m_clock->now());
    m_records = makeRecordStore(m_db, *m_pages);
    m_store = std::make_unique<AppStore>(*m_records, *m_pages, *m_clock);
    m_translator = std::make_unique<Translator>();
    m_host = std::make_unique<FallbackHost>();
    m_store->setNotifier(m_host.get());
    registerUiServices({m_store.get(), m_translator.get(), m_host.get()});
    (void)m_store->loadAllData();
    connect(m_host.get(), &FallbackHost::recorded, this, &QuickTestSupport::changed);
}

QuickTestSupport::~QuickTestSupport() {
    // The store refers to the records and the pages: it goes first.
    m_store.reset();
}

QStringList QuickTestSupport::hiddenWindows() const {
    return m_host->hiddenWindows();
}

void QuickTestSupport::reset() {
    // Lifted first, so that a later step that saves something is not refused.
    setDatabaseReadOnly(false);
    // Set before the reload, so the data is loaded under the default time and not one left by
    // setNow().
    m_clock->set(QuickTestSetup::defaultNow());
    (void)m_store->loadAllData();
    m_store->closeConfirmDialog();
    m_store->setSelectedTaskId({});
    m_store->setActiveFilter(QStringLiteral("today"));
    m_store->setLanguage(QStringLiteral("en"));
    m_host->clearRecords();
    m_confirmCalls = 0;
    m_lastConfirmed.clear();
    Q_EMIT changed();
}

void QuickTestSupport::setBackupFile(const QString &path) {
    m_host->setBackupFile(path);
}

// Text without an offset is read as local time: "2025-03-10T09:00:00" gives the same moment as
// defaultNow().
void QuickTestSupport::setNow(const QString &isoLocal) {
    m_clock->set(QDateTime::fromString(isoLocal, Qt::ISODate));
}

int QuickTestSupport::taskCount() const {
    return int(m_store->tasks().size());
}

// Counts rows in the database, where taskCount() counts the store's list; a difference shows that
// the two have drifted apart. A failed query gives -1, which cannot be mistaken for an empty
// table.
int QuickTestSupport::storedTaskCount() const {
    const auto rows = m_db->select(QStringLiteral("SELECT COUNT(*) AS n FROM tasks"));
    return rows.ok() && !rows.value().isEmpty() ? rows.value().first().value(QStringLiteral("n")).toInt()
                                                : -1;
}

QVariantMap QuickTestSupport::newestTask() const {
    return m_store->tasks().isEmpty() ? QVariantMap() : taskById(m_store->tasks().first().id);
}

QVariantMap QuickTestSupport::taskById(const QString &id) const {
    const Task *found = m_store->findTask(id);
    if (!found) return {};
    const Task &t = *found;
    // An unset optional becomes an invalid QVariant, so QML sees undefined and can tell it from an
    // empty text or a 0.
    const auto text = [](const OptText &v) { return v ? QVariant(*v) : QVariant(); };
    const auto number = [](const OptInt &v) { return v ? QVariant(*v) : QVariant(); };
    return {
        {QStringLiteral("id"), t.id},
        {QStringLiteral("title"), t.title},
        {QStringLiteral("project_id"), text(t.project_id)},
        {QStringLiteral("due_date"), text(t.due_date)},
        {QStringLiteral("due_time"), text(t.due_time)},
        {QStringLiteral("priority"), t.priority},
        {QStringLiteral("status"), t.status},
        {QStringLiteral("recurrence"), t.recurrence},
        {QStringLiteral("recurrence_interval"), t.recurrence_interval},
        {QStringLiteral("recurrence_end_date"), text(t.recurrence_end_date)},
        {QStringLiteral("reminder_1"), number(t.reminder_1)},
        {QStringLiteral("reminder_2"), number(t.reminder_2)},
    };
}

void QuickTestSupport::showConfirm(const QString &tag, const QString &title, const QString &message,
                                   const QString &confirmLabel, const QString &cancelLabel) {
    ConfirmDialogState request;
    request.title = title;
    request.message = message;
    // The tag is captured by value because the callback runs after this call has returned.
    request.onConfirm = [this, tag] {
        ++m_confirmCalls;
        m_lastConfirmed = tag;
        Q_EMIT changed();
    };
    // An empty label keeps the default of ConfirmDialogState.
    if (!confirmLabel.isEmpty()) request.confirmLabel = confirmLabel;
    if (!cancelLabel.isEmpty()) request.cancelLabel = cancelLabel;
    m_store->showConfirmDialog(std::move(request));
}

// SQLite then refuses writes on this connection while reads still work, so storedTaskCount() can
// check that a failed save left the table unchanged.
void QuickTestSupport::setDatabaseReadOnly(bool readOnly) {
    (void)m_db->exec(readOnly ? QStringLiteral("PRAGMA query_only = ON")
                              : QStringLiteral("PRAGMA query_only = OFF"));
}

}  // namespace vantrel
