/*
 * Holds the state behind a quick-add form and turns it into a stored task. Setters normalise or
 * refuse a value, then signal formChanged if the form really changed. Text edits, store changes
 * and keepAsText also run updatePreview, which parses the text into m_parsed, the shared source
 * for the preview and the parsed values. What the user picked stays in m_form, apart from what the
 * parser found. submit builds the task from m_form and the store's current data, and the form is
 * emptied only after the store accepts it.
 */
#include "quickaddcontroller.h"

#include "appstore.h"
#include "clock.h"
#include "dates.h"
#include "hostservices.h"
#include "projecttree.h"
#include "quickadd.h"
#include "quickentry.h"
#include "rebind.h"
#include "theme.h"

#include <QLoggingCategory>

namespace vantrel {

namespace {
Q_LOGGING_CATEGORY(lcQuickAdd, "vantrel.ui")

QVariantMap option(const QVariant &value, const char *key) {
    // Carries a message key rather than translated text, so the option lists can be CONSTANT
    // properties and still follow a language change.
    return {{QStringLiteral("value"), value}, {QStringLiteral("key"), QString::fromLatin1(key)}};
}
}  // namespace

QuickAddController::QuickAddController(QObject *parent) : QObject(parent) {}

void QuickAddController::setStore(AppStore *store) {
    // Stopping when the store is already held also keeps the connections below from being made
    // twice.
    if (!rebind(m_store, store, this)) return;
    if (m_store) {
        connect(m_store, &AppStore::languageChanged, this, &QuickAddController::updatePreview);
        connect(m_store, &AppStore::projectsChanged, this, [this] {
            updatePreview();
            Q_EMIT projectOptionsChanged();
        });
    }
    // Runs for a null store as well: the project list shrinks to its first entry and the preview
    // is cleared.
    Q_EMIT storeChanged();
    Q_EMIT projectOptionsChanged();
    updatePreview();
}

void QuickAddController::setHost(HostServices *host) {
    if (!rebind(m_host, host, this)) return;
    Q_EMIT hostChanged();
}

void QuickAddController::setText(const QString &text) {
    if (m_form.text == text) return;
    setFormText(m_form, text);
    Q_EMIT formChanged();
    updatePreview();
}

void QuickAddController::setPriority(int priority) {
    // Clamped before the comparison, so 7 counts as 3 and signals nothing when 3 is already set.
    priority = std::clamp(priority, 0, 3);
    if (m_form.priority == priority) return;
    m_form.priority = priority;
    Q_EMIT formChanged();
}

void QuickAddController::setDate(const QString &date) {
    // An empty string clears the date. Text that is no real date is ignored without a signal, and
    // the earlier date stays.
    if (m_form.date == date || (!date.isEmpty() && !isValidLocalDate(date))) return;
    m_form.date = date;
    Q_EMIT formChanged();
}

void QuickAddController::setProject(const QString &project) {
    if (m_form.project == project) return;
    m_form.project = project;
    Q_EMIT formChanged();
}

void QuickAddController::setTime(const QString &time) {
    if (m_form.time == time || (!time.isEmpty() && !isValidTimeOfDay(time))) return;
    m_form.time = time;
    Q_EMIT formChanged();
}

void QuickAddController::setRecurrence(const QString &recurrence) {
    static const QStringList kinds = {QStringLiteral("none"),     QStringLiteral("daily"),
                                      QStringLiteral("weekly"),   QStringLiteral("monthly"),
                                      QStringLiteral("weekdays"), QStringLiteral("custom")};
    // An unknown kind falls back to "none", which also makes showInterval and showUntil false.
    const QString kind = kinds.contains(recurrence) ? recurrence : QStringLiteral("none");
    if (m_form.recurrence == kind) return;
    m_form.recurrence = kind;
    Q_EMIT formChanged();
}

void QuickAddController::setInterval(int interval) {
    interval = std::max(interval, 1);
    if (m_form.interval == interval) return;
    m_form.interval = interval;
    Q_EMIT formChanged();
}

void QuickAddController::setIntervalText(const QString &text) {
    bool ok = false;
    // toInt fails on empty text, on letters and on numbers too large for an int, and each of these
    // gives 1. "0" parses, and setInterval then raises it to 1.
    const int value = text.trimmed().toInt(&ok);
    setInterval(ok ? value : 1);
}

void QuickAddController::setUntil(const QString &until) {
    if (m_form.until == until || (!until.isEmpty() && !isValidLocalDate(until))) return;
    m_form.until = until;
    Q_EMIT formChanged();
}

void QuickAddController::setReminder(const QString &reminder) {
    if (m_form.reminder == reminder) return;
    m_form.reminder = reminder;
    Q_EMIT formChanged();
}

bool QuickAddController::canSave() const {
    return !m_form.text.trimmed().isEmpty() && m_unfinished.isEmpty();
}

void QuickAddController::setEntryUnfinished(const QString &field, bool unfinished) {
    // A repeated report of the same state ends here; only a field entering or leaving the set goes
    // on to signal.
    if (unfinished == m_unfinished.contains(field)) return;
    if (unfinished)
        m_unfinished.insert(field);
    else
        m_unfinished.remove(field);
    // canSave depends on the set and is notified through formChanged.
    Q_EMIT formChanged();
}

QColor QuickAddController::priorityColor() const {
    // The priority the field shows: the picked one, else the typed one.
    switch (m_form.priority != 0 ? m_form.priority : m_parsed.priority) {
        case 3:
            return namedShade(QStringLiteral("red"), 500);
        case 2:
            return namedShade(QStringLiteral("orange"), 500);
        case 1:
            return namedShade(QStringLiteral("blue"), 500);
        default:
            return namedShade(QStringLiteral("zinc"), 400);
    }
}

QVariantList QuickAddController::priorityOptions() const {
    // Choice 0 reads "Priority", like a field label, not "No priority".
    return {option(0, "priority"), option(1, "priority_low"), option(2, "priority_medium"),
            option(3, "priority_high")};
}

// The values must match the kinds listed in setRecurrence, which turns any other into "none".
QVariantList QuickAddController::recurrenceOptions() const {
    return {option(QStringLiteral("none"), "recurrence_none"),
            option(QStringLiteral("daily"), "recurrence_daily"),
            option(QStringLiteral("weekly"), "recurrence_weekly"),
            option(QStringLiteral("monthly"), "recurrence_monthly"),
            option(QStringLiteral("weekdays"), "recurrence_weekdays"),
            option(QStringLiteral("custom"), "recurrence_custom")};
}

// Values are minutes held as strings, such as "60" for one hour; the empty one stands for no
// reminder and differs from "0", which is at the exact time.
QVariantList QuickAddController::reminderOptions() const {
    return {option(QString(), "reminders"),
            option(QStringLiteral("0"), "reminder_exact"),
            option(QStringLiteral("5"), "reminder_5m"),
            option(QStringLiteral("30"), "reminder_30m"),
            option(QStringLiteral("60"), "reminder_1h"),
            option(QStringLiteral("1440"), "reminder_1d")};
}

QVariantList QuickAddController::projectOptions() const {
    QVariantList out{
        QVariantMap{{QStringLiteral("value"), QString()}, {QStringLiteral("name"), QStringLiteral("Inbox")}}};
    if (m_store) {
        // c.name already carries the indent of a sub-project, while the value stays the bare id
        // that setProject takes.
        for (const ProjectChoice &c : orderProjectTree(m_store->projects()))
            out.append(QVariantMap{{QStringLiteral("value"), c.id}, {QStringLiteral("name"), c.name}});
    }
    return out;
}

QString QuickAddController::parsedProjectName() const {
    // The lookup needs both a store and a parsed id; an id the store can't find gives an empty
    // name.
    const Project *p = m_store && m_parsed.projectId ? m_store->findProject(*m_parsed.projectId) : nullptr;
    return p ? p->name : QString();
}

bool QuickAddController::hasPreview() const {
    return foundAnything(m_parsed);
}

bool QuickAddController::keepAsText(int position) {
    // The position is matched against m_parsed, so m_parsed has to describe the current text;
    // setText keeps it so by parsing after each change.
    if (!keepPartAsText(m_form, m_parsed, position)) return false;
    Q_EMIT formChanged();
    updatePreview();
    return true;
}

// Parses the form again and signals only on a visible difference. With no store or blank text the
// result stays empty, which clears an earlier preview.
void QuickAddController::updatePreview() {
    QuickEntryResult parsed;
    if (m_store && !m_form.text.trimmed().isEmpty())
        parsed = parseForm(m_form, m_store->projects(), m_store->clock().now());
    // A parsed date implies a store, since parsing needs one, so language() is never reached
    // through a null m_store.
    const QString date = parsed.date ? formatShortDate(*parsed.date, m_store->language()) : QString();
    const QString time = parsed.time.value_or(QString());
    // The formatted date is compared too: after a language change the parse result can be equal
    // while the short date reads differently.
    if (parsed == m_parsed && date == m_previewDate && time == m_previewTime) return;
    // Must be worked out before m_parsed is overwritten.
    const bool priorityShown = parsed.priority != m_parsed.priority;
    m_parsed = parsed;
    m_previewDate = date;
    m_previewTime = time;
    Q_EMIT previewChanged();
    if (priorityShown) Q_EMIT formChanged();  // the priority field's colour
}

bool QuickAddController::submit() {
    if (!m_store || !canSave()) return false;
    // Built from the form with the clock's time at saving, not from the preview, which may have
    // been parsed a while ago.
    const std::optional<NewTask> task = quickAddTask(m_form, m_store->projects(), m_store->clock().now());
    if (!task) return false;
    const Result<Task> added = m_store->addTask(*task);
    if (!added) {
        // The store has logged the database's error; the text stays for another try.
        qCWarning(lcQuickAdd).noquote() << "Failed to add task:" << added.error();
        return false;
    }
    // Sent before close, so listeners run while the form still holds the entry.
    Q_EMIT saved(added.value().id);
    close();
    return true;
}

void QuickAddController::reset() {
    m_form = {};
    Q_EMIT formChanged();
    // Follows the emptied form, so no preview of the old text is left behind.
    updatePreview();
}

// The form is emptied whether or not a host is set; without one, hiding the window is replaced by
// a log line.
void QuickAddController::close() {
    reset();
    if (m_host)
        m_host->hideWindow(QStringLiteral("quick-add"));
    else
        qCInfo(lcQuickAdd, "Close quick-add window (browser mock)");
}

QVariantList QuickAddController::previewChips() const {
    // The qualification is needed: inside the class, the plain name finds this method and hides
    // the free function.
    return m_store ? vantrel::previewChips(m_parsed, m_store->projects(), m_store->language())
                   : QVariantList();
}

}  // namespace vantrel
