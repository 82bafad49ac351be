#include "addtaskform.h"

#include "clock.h"
#include "dates.h"
#include "projecttree.h"
#include "quickentry.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcAddTask, "vantrel.ui")

namespace vantrel {

namespace {

const QString kTagPrefix = QStringLiteral("tag:");

// Lists on which a new task gets its project only from the form's pick.
bool isSharedList(const QString &filter)
{
    return filter == QLatin1String("inbox") || filter == QLatin1String("today") || filter == QLatin1String("week")
        || filter.startsWith(kTagPrefix);
}

OptText nonEmpty(const QString &v)
{
    return v.isEmpty() ? OptText() : OptText(v);
}

}  // namespace

qint64 intervalFromText(const QString &text)
{
    // Leading whole-number part, as a number field reports it ("3.7" is 3).
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = leading.match(text);
    if (!m.hasMatch())
        return 1;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    return ok && n >= 1 ? n : 1;
}

AddTaskForm::AddTaskForm(QObject *parent) : QObject(parent) {}

void AddTaskForm::setStore(AppStore *store)
{
    if (m_store == store)
        return;
    if (m_store)
        m_store->disconnect(this);
    m_store = store;
    if (m_store) {
        for (auto sig : {&AppStore::projectsChanged, &AppStore::activeFilterChanged})
            connect(m_store, sig, this, &AddTaskForm::contextChanged);
        connect(m_store, &AppStore::languageChanged, this, &AddTaskForm::changed);
    }
    reparse();
    Q_EMIT storeChanged();
    Q_EMIT contextChanged();
    Q_EMIT changed();
}

template <typename T>
void AddTaskForm::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void AddTaskForm::setText(const QString &v)
{
    if (m_text == v)
        return;
    m_text = v;
    reparse();
    Q_EMIT changed();
}

void AddTaskForm::setPriority(int v) { assign(m_priority, v); }
void AddTaskForm::setDate(const QString &v)
{
    if (v.isEmpty() || isValidLocalDate(v))
        assign(m_date, v);
}

void AddTaskForm::setTime(const QString &v)
{
    if (v.isEmpty() || isValidTimeOfDay(v))
        assign(m_time, v);
}

void AddTaskForm::setProject(const QString &v) { assign(m_project, v); }
void AddTaskForm::setRecurrence(const QString &v) { assign(m_recurrence, v.isEmpty() ? QStringLiteral("none") : v); }
void AddTaskForm::setIntervalText(const QString &text) { assign(m_interval, intervalFromText(text)); }
void AddTaskForm::setUntil(const QString &v)
{
    if (v.isEmpty() || isValidLocalDate(v))
        assign(m_until, v);
}

void AddTaskForm::setEntryUnfinished(const QString &field, bool unfinished)
{
    const bool changedState = unfinished ? !m_unfinished.contains(field) : m_unfinished.contains(field);
    if (!changedState)
        return;
    if (unfinished)
        m_unfinished.insert(field);
    else
        m_unfinished.remove(field);
    Q_EMIT changed();
}
void AddTaskForm::setReminder(const QString &v) { assign(m_reminder, v); }

void AddTaskForm::reparse()
{
    if (m_text.trimmed().isEmpty() || !m_store) {
        m_parsedDate.reset();
        m_parsedTime.reset();
        return;
    }
    const QuickEntryResult r = parseQuickEntry(m_text, m_store->clock().now());
    m_parsedDate = r.date;
    m_parsedTime = r.time;
}

bool AddTaskForm::hasPreview() const
{
    return canSubmit() && (hasValue(m_parsedDate) || hasValue(m_parsedTime));
}

QString AddTaskForm::previewDate() const
{
    if (!hasPreview() || !hasValue(m_parsedDate))
        return {};
    return formatShortDate(*m_parsedDate, m_store ? m_store->language() : QString());
}

QString AddTaskForm::previewTime() const
{
    return hasPreview() ? m_parsedTime.value_or(QString()) : QString();
}

bool AddTaskForm::showProjectField() const
{
    return m_store && isSharedList(m_store->activeFilter());
}

QVariantList AddTaskForm::projectChoices() const
{
    QVariantList out{QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("name"), QStringLiteral("Inbox")}}};
    if (!m_store)
        return out;
    for (const ProjectChoice &c : orderProjectTree(m_store->projects()))
        out.append(QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.name}});
    return out;
}

bool AddTaskForm::submit()
{
    if (!m_store || !canSubmit())
        return false;
    const QDateTime now = m_store->clock().now();
    const QString filter = m_store->activeFilter();
    const QuickEntryResult parsed = parseQuickEntry(m_text, now);

    NewTask args;
    args.title = parsed.title;

    QString project = m_project;
    if (project.isEmpty() && !isSharedList(filter))
        project = filter;
    if (!project.isEmpty() && m_store->findProject(project))
        args.project_id = project;

    args.due_date = !m_date.isEmpty() ? OptText(m_date) : parsed.date;
    args.due_time = !m_time.isEmpty() ? OptText(m_time) : parsed.time;
    if (!hasValue(args.due_date) && (filter == QLatin1String("today") || hasValue(args.due_time)))
        args.due_date = formatLocalDate(now.date());

    args.priority = m_priority;
    args.recurrence = m_recurrence;
    args.recurrence_interval = m_interval;
    args.recurrence_end_date = nonEmpty(m_until);
    if (!m_reminder.isEmpty()) {
        bool ok = false;
        const qint64 minutes = m_reminder.toLongLong(&ok);
        if (ok)
            args.reminder_1 = minutes;
    }

    const auto added = m_store->addTask(args);
    if (!added.ok()) {
        // The form keeps what the user typed.
        qCWarning(lcAddTask) << "Failed to add task:" << added.error();
        return false;
    }
    m_text.clear();
    m_priority = 0;
    m_date.clear();
    m_time.clear();
    m_project.clear();
    m_recurrence = QStringLiteral("none");
    m_interval = 1;
    m_until.clear();
    m_reminder.clear();
    reparse();
    Q_EMIT changed();
    return true;
}

}  // namespace vantrel
