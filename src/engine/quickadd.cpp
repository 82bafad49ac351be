/*
 * Turns a task form, typed text plus picked fields, into the task to save, and describes for a
 * preview what was read from the text. The reading itself is done by parseQuickEntry, reached
 * through parseForm, which passes along the stretches the user switched off. Those stretches are
 * positions in the text, so a text change has to go through setFormText to keep them aligned, and
 * keepPartAsText needs a result parsed from the form's current text.
 */
#include "quickadd.h"

#include "catalogue.h"
#include "dates.h"
#include "quickentry.h"

#include <QHash>
#include <QVariantMap>

#include <algorithm>

namespace vantrel {

namespace {

// An empty field is "not picked"; then the parsed value, if any, applies.
OptText pickedOr(const QString &picked, const OptText &parsed) {
    return !picked.isEmpty() ? OptText(picked) : parsed;
}

}  // namespace

QuickEntryResult parseForm(const TaskForm &form, const QList<Project> &projects, const QDateTime &now) {
    return parseQuickEntry(form.text, now, projects, form.keptAsText);
}

std::optional<NewTask> newTaskFromForm(const TaskForm &form, const std::optional<ListFilter> &list,
                                       const QList<Project> &projects, const QDateTime &now) {
    if (form.text.trimmed().isEmpty()) return std::nullopt;
    const QuickEntryResult parsed = parseForm(form, projects, now);

    NewTask task;
    task.title = parsed.title;
    // 0 means nothing was picked, so a typed "p1", read as 3, still counts then.
    task.priority = form.priority != 0 ? form.priority : parsed.priority;

    QString project = !form.project.isEmpty() ? form.project : parsed.projectId.value_or(QString());
    if (project.isEmpty() && list && list->is(ListFilter::Kind::Project)) project = list->id();
    // The check covers a picked, typed or list project alike; an id that fails it is dropped
    // without falling back to the next source.
    const bool projectExists =
        std::any_of(projects.cbegin(), projects.cend(), [&](const Project &p) { return p.id == project; });
    if (!project.isEmpty() && projectExists) task.project_id = project;

    task.due_date = pickedOr(form.date, parsed.date);
    task.due_time = pickedOr(form.time, parsed.time);
    // Needs due_time settled first: "call at 9:00" alone is due today, whatever the hour is now.
    if (!hasValue(task.due_date) && (hasValue(task.due_time) || (list && list->is(ListFilter::Kind::Today))))
        task.due_date = formatLocalDate(now);

    const bool recurrencePicked = !form.recurrence.isEmpty() && form.recurrence != QLatin1String("none");
    if (recurrencePicked) {
        task.recurrence = form.recurrence;
        task.recurrence_interval = form.interval < 1 ? 1 : form.interval;
    } else {
        // "every 2 weeks" arrives as "custom" with an interval of 14 days; the other kinds carry
        // no interval and get 1.
        task.recurrence = parsed.recurrence;
        task.recurrence_interval = parsed.recurrenceInterval.value_or(1);
    }
    // An end date read from the text also applies to a picked recurrence: weekly picked over
    // "every day until 31 January" still ends that day.
    if (task.recurrence != QLatin1String("none"))
        task.recurrence_end_date = pickedOr(form.until, parsed.recurrenceEndDate);
    else if (!form.until.isEmpty())
        task.recurrence_end_date = form.until;
    // Blank or non-numeric text leaves reminder_1 untouched, while "0" counts as a number and is
    // stored.
    bool isNumber = false;
    const qint64 minutes = form.reminder.trimmed().toLongLong(&isNumber);
    if (isNumber) task.reminder_1 = minutes;
    return task;
}

void setFormText(TaskForm &form, const QString &text) {
    // `old` refers to form.text itself, so the new text is stored only at the end.
    const QString &old = form.text;
    const qsizetype shorter = std::min(old.size(), text.size());
    qsizetype prefix = 0;
    while (prefix < shorter && old.at(prefix) == text.at(prefix)) ++prefix;
    // The cap keeps prefix and suffix from claiming the same characters: from "aa" to "aaa" the
    // prefix is 2, which leaves no suffix.
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && old.at(old.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
        ++suffix;
    // The edit lies between prefix and suffix. From "buy milk tomorrow" to "buy oat milk tomorrow"
    // the prefix is 4, the suffix 13 and the shift 4, so "tomorrow" switched off at 9 moves to 13.
    // A range that only touches the edit survives.
    const qsizetype shift = text.size() - old.size();
    QList<TextRange> kept;
    for (const TextRange &range : std::as_const(form.keptAsText)) {
        if (range.end() <= prefix)
            kept.append(range);
        else if (range.start >= old.size() - suffix)
            kept.append({range.start + shift, range.length});
    }
    form.keptAsText = kept;
    form.text = text;
}

bool keepPartAsText(TaskForm &form, const QuickEntryResult &parsed, qsizetype position) {
    // The parts come sorted by start, so where two touch, the earlier one is taken. The list is
    // empty when composing accents changed the text's length, and the answer is then false.
    for (const QuickEntryPart &part : parsed.parts) {
        if (position >= part.range.start && position <= part.range.end()) {
            form.keptAsText.append(part.range);
            return true;
        }
    }
    return false;
}

bool foundAnything(const QuickEntryResult &parsed) {
    // The end date needs no test of its own, because the parser looks for one only beside a
    // recurrence.
    return hasValue(parsed.date) || hasValue(parsed.time) || parsed.priority != 0 ||
           hasValue(parsed.projectId) || parsed.recurrence != QLatin1String("none");
}

QVariantList previewChips(const QuickEntryResult &parsed, const QList<Project> &projects,
                          const QString &language) {
    QVariantList chips;
    const auto chip = [&](const char *kind, const char *icon, const QString &text) {
        chips.append(QVariantMap{{QStringLiteral("kind"), QLatin1String(kind)},
                                 {QStringLiteral("icon"), QLatin1String(icon)},
                                 {QStringLiteral("text"), text}});
    };
    // The interval is in days here, so "every 2 weeks" shows 14 with the word for days.
    if (parsed.recurrence == QLatin1String("custom")) {
        chip("recurrence", "repeat",
             QStringLiteral("%1 %2 %3")
                 .arg(translate(QStringLiteral("repeat_every"), language))
                 .arg(parsed.recurrenceInterval.value_or(1))
                 .arg(translate(QStringLiteral("days"), language)));
    } else if (parsed.recurrence != QLatin1String("none")) {
        // The catalogue key is built from the kind, as in "recurrence_daily", so a new kind needs
        // a matching entry.
        chip("recurrence", "repeat", translate(QStringLiteral("recurrence_") + parsed.recurrence, language));
    }
    if (parsed.recurrenceEndDate) {
        chip("until", "event_busy",
             translate(QStringLiteral("repeat_until"), language) + u' ' +
                 formatShortDate(*parsed.recurrenceEndDate, language));
    }
    // Indexed by priority, with an unused entry at 0; the range test below keeps the index inside
    // the array.
    static const char *const priorityKeys[] = {"", "priority_label_low", "priority_label_med",
                                               "priority_label_high"};
    if (parsed.priority >= 1 && parsed.priority <= 3)
        chip("priority", "flag", translate(QLatin1String(priorityKeys[parsed.priority]), language));
    if (parsed.projectId) {
        const auto project = std::find_if(projects.cbegin(), projects.cend(),
                                          [&](const Project &p) { return p.id == *parsed.projectId; });
        if (project != projects.cend()) chip("project", "folder", project->name);
    }
    return chips;
}

QVariantList quickEntryPartList(const QuickEntryResult &parsed) {
    // A kind left out of this table would reach the view as empty text.
    static const QHash<QuickEntryKind, QString> names{
        {QuickEntryKind::Date, QStringLiteral("date")},
        {QuickEntryKind::Time, QStringLiteral("time")},
        {QuickEntryKind::Recurrence, QStringLiteral("recurrence")},
        {QuickEntryKind::Until, QStringLiteral("until")},
        {QuickEntryKind::Priority, QStringLiteral("priority")},
        {QuickEntryKind::Project, QStringLiteral("project")},
    };
    QVariantList list;
    for (const QuickEntryPart &part : parsed.parts) {
        list.append(QVariantMap{{QStringLiteral("start"), part.range.start},
                                {QStringLiteral("length"), part.range.length},
                                {QStringLiteral("kind"), names.value(part.kind)}});
    }
    return list;
}

std::optional<NewTask> quickAddTask(const QuickAddForm &form, const QList<Project> &projects,
                                    const QDateTime &now) {
    // Without a list, neither a list's project nor the today list's due date is filled in; a time
    // alone still makes the task due today.
    return newTaskFromForm(form, std::nullopt, projects, now);
}

}  // namespace vantrel
