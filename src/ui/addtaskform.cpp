/*
 * Backs the add-task form: it holds the typed text and picked options, reads the text for dates,
 * projects and the like, and turns the result into a stored task. Setters change m_form, and those
 * touching the text call reparse() to refresh m_parsed before signalling, so bindings read both in
 * step. submit() builds the task from the form, adds it through the store, and notes where it went
 * if the open list does not show it. Without a store the text is not read and nothing can be
 * added.
 */
#include "addtaskform.h"

#include "clock.h"
#include "dates.h"
#include "projecttree.h"
#include "quickadd.h"
#include "quickentry.h"
#include "rebind.h"
#include "tasklist.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcAddTask, "vantrel.ui")

namespace vantrel {

// "12 days" gives 12, while "abc", "0", "-2" and a number too large for 64 bits all give 1.
qint64 intervalFromText(const QString &text) {
    // Leading whole-number part, as a number field reports it ("3.7" is 3).
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = leading.match(text);
    if (!m.hasMatch()) return 1;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    return ok && n >= 1 ? n : 1;
}

AddTaskForm::AddTaskForm(QObject *parent) : QObject(parent) {}

// The cached choices and the parse result come from the former store, so both are renewed before
// any signal lets QML read them.
void AddTaskForm::setStore(AppStore *store) {
    if (!rebind(m_store, store, this)) return;
    m_projectChoices.reset();
    if (m_store) {
        connect(m_store, &AppStore::projectsChanged, this, [this] {
            m_projectChoices.reset();
            reparse();
            Q_EMIT contextChanged();
            Q_EMIT changed();
        });
        connect(m_store, &AppStore::activeFilterChanged, this, &AddTaskForm::contextChanged);
        // The parse result does not depend on the language here; only its display does, and that
        // is formatted on each read.
        connect(m_store, &AppStore::languageChanged, this, &AddTaskForm::changed);
        connect(m_store, &AppStore::activeFilterChanged, this, &AddTaskForm::dismissAddedElsewhere);
    }
    reparse();
    Q_EMIT storeChanged();
    Q_EMIT contextChanged();
    Q_EMIT changed();
}

// Signals only on a real change, which stops a two-way binding from going round in circles. The
// text is not read again.
template <typename T>
void AddTaskForm::assign(T &field, const T &value) {
    if (field == value) return;
    field = value;
    Q_EMIT changed();
}

void AddTaskForm::setText(const QString &v) {
    if (m_form.text == v) return;
    setFormText(m_form, v);
    reparse();
    Q_EMIT changed();
}

void AddTaskForm::setPriority(int v) {
    // The cast gives both arguments the same type, which the template needs to deduce T.
    assign(m_form.priority, qint64(v));
}
void AddTaskForm::setDate(const QString &v) {
    // Empty clears the date. An invalid one is ignored without a signal, and the date set before
    // stays.
    if (v.isEmpty() || isValidLocalDate(v)) assign(m_form.date, v);
}

void AddTaskForm::setTime(const QString &v) {
    if (v.isEmpty() || isValidTimeOfDay(v)) assign(m_form.time, v);
}

void AddTaskForm::setProject(const QString &v) {
    assign(m_form.project, v);
}
void AddTaskForm::setRecurrence(const QString &v) {
    // An empty choice is stored as "none", so the field has one spelling for no recurrence.
    assign(m_form.recurrence, v.isEmpty() ? QStringLiteral("none") : v);
}
void AddTaskForm::setIntervalText(const QString &text) {
    assign(m_form.interval, intervalFromText(text));
}
void AddTaskForm::setUntil(const QString &v) {
    if (v.isEmpty() || isValidLocalDate(v)) assign(m_form.until, v);
}

// Fields are tracked by name, so with both date and time unfinished, each must be cleared before
// canSubmit() can be true. Repeating a known state sends no signal.
void AddTaskForm::setEntryUnfinished(const QString &field, bool unfinished) {
    const bool changedState = unfinished ? !m_unfinished.contains(field) : m_unfinished.contains(field);
    if (!changedState) return;
    if (unfinished)
        m_unfinished.insert(field);
    else
        m_unfinished.remove(field);
    Q_EMIT changed();
}
void AddTaskForm::setReminder(const QString &v) {
    assign(m_form.reminder, v);
}

// Emits nothing itself; callers signal afterwards. Blank text or no store resets the result, so no
// old preview lingers. The clock is read at this moment, and submit() reads it again for the task.
void AddTaskForm::reparse() {
    if (m_form.text.trimmed().isEmpty() || !m_store) {
        m_parsed = {};
        return;
    }
    m_parsed = parseForm(m_form, m_store->projects(), m_store->clock().now());
}

bool AddTaskForm::keepAsText(int position) {
    if (!keepPartAsText(m_form, m_parsed, position)) return false;
    reparse();
    Q_EMIT changed();
    return true;
}

// Follows canSubmit(), so the preview also disappears while a date or time field is unfinished.
bool AddTaskForm::hasPreview() const {
    return canSubmit() && foundAnything(m_parsed);
}

QString AddTaskForm::previewDate() const {
    if (!hasPreview() || !hasValue(m_parsed.date)) return {};
    return formatShortDate(*m_parsed.date, m_store ? m_store->language() : QString());
}

QString AddTaskForm::previewTime() const {
    return hasPreview() ? m_parsed.time.value_or(QString()) : QString();
}

// Empty as well when the store no longer finds the project of that id.
QString AddTaskForm::parsedProjectName() const {
    const Project *p = m_store && m_parsed.projectId ? m_store->findProject(*m_parsed.projectId) : nullptr;
    return p ? p->name : QString();
}

bool AddTaskForm::showProjectField() const {
    return m_store && m_store->listFilter().isShared();
}

// Fills the cache on first read. Only setStore() and projectsChanged reset it, and both do so
// before contextChanged makes QML read again.
QVariantList AddTaskForm::projectChoices() const {
    if (m_projectChoices) return *m_projectChoices;
    QVariantList out{
        QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("name"), QStringLiteral("Inbox")}}};
    if (m_store) {
        for (const ProjectChoice &c : orderProjectTree(m_store->projects()))
            out.append(QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.name}});
    }
    m_projectChoices = out;
    return out;
}

// Each early return leaves the form as typed. The form is cleared only once the store has accepted
// the task.
bool AddTaskForm::submit() {
    if (!m_store || !canSubmit()) return false;
    const std::optional<NewTask> newTask =
        newTaskFromForm(m_form, m_store->listFilter(), m_store->projects(), m_store->clock().now());
    if (!newTask) return false;

    const auto added = m_store->addTask(*newTask);
    if (!added.ok()) {
        // The form keeps what the user typed.
        qCWarning(lcAddTask) << "Failed to add task:" << added.error();
        return false;
    }
    // A task the open list does not show would seem to vanish: the view
    // names the list it went to instead.
    const Task &task = added.value();
    const QDateTime now = m_store->clock().now();
    QVariantMap elsewhere;
    // Picks the list to name: the task's project if the store finds it, else the first of Overdue,
    // Today and Week that shows the task, else the inbox. A task fitting both Today and Week is
    // therefore announced under Today.
    if (!belongsToList(task, m_store->listFilter(), m_store->tags(), now)) {
        QString target = QStringLiteral("inbox");
        QString projectName;
        if (const Project *p = hasValue(task.project_id) ? m_store->findProject(*task.project_id) : nullptr) {
            target = p->id;
            projectName = p->name;
        } else {
            for (const ListFilter::Kind smart :
                 {ListFilter::Kind::Overdue, ListFilter::Kind::Today, ListFilter::Kind::Week}) {
                if (belongsToList(task, ListFilter::of(smart), {}, now)) {
                    target = ListFilter::of(smart).format();
                    break;
                }
            }
        }
        elsewhere = {{QStringLiteral("taskId"), task.id},
                     {QStringLiteral("filter"), target},
                     {QStringLiteral("projectName"), projectName}};
    }
    // When the open list does show the task, elsewhere is empty and this clears the notice of an
    // earlier one.
    if (elsewhere != m_addedElsewhere) {
        m_addedElsewhere = elsewhere;
        Q_EMIT addedElsewhereChanged();
    }
    // m_unfinished needs no reset, since canSubmit() passed only with it empty.
    m_form = {};
    reparse();
    Q_EMIT changed();
    return true;
}

void AddTaskForm::showAddedElsewhere() {
    if (!m_store || m_addedElsewhere.isEmpty()) return;
    // A copy is needed: the dismissal on the next line empties the member, and the filter change
    // would do so too.
    const QVariantMap target = m_addedElsewhere;
    dismissAddedElsewhere();
    m_store->setActiveFilter(target.value(QStringLiteral("filter")).toString());
    m_store->setSelectedTaskId(target.value(QStringLiteral("taskId")).toString());
}

void AddTaskForm::dismissAddedElsewhere() {
    // Runs on every filter change, so it stays silent when there is no notice.
    if (m_addedElsewhere.isEmpty()) return;
    m_addedElsewhere.clear();
    Q_EMIT addedElsewhereChanged();
}

QVariantList AddTaskForm::previewChips() const {
    // The namespace is spelled out because this method hides the free function of the same name.
    return m_store ? vantrel::previewChips(m_parsed, m_store->projects(), m_store->language())
                   : QVariantList();
}

}  // namespace vantrel
