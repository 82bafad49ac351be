/*
 * Works out which tasks fall on which day and turns them into the rows of a month, week or day
 * view. The state is a mode, a reference day that picks the range shown, and a selected day for
 * the side panel; navigation changes it and ends in `refresh`, which gathers the range's tasks,
 * sorts them and refills the row models. Drops and the quick-add form write to the store, whose
 * change signals also lead to `refresh`. The gathered lists hold pointers into the store's tasks,
 * so they must not outlive a change there.
 */
#include "calendarmodel.h"

#include "catalogue.h"
#include "clock.h"
#include "dates.h"
#include "quickadd.h"
#include "quickentry.h"
#include "rebind.h"

#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcCalendar, "vantrel.ui.calendar")

namespace vantrel {

namespace {

const QString kMonth = QStringLiteral("month");
const QString kWeek = QStringLiteral("week");
const QString kDay = QStringLiteral("day");
constexpr int kMonthChips = 3;
constexpr int kMonthCells = 6 * 7;
// 42 cells of three places make 126 rows. Place p belongs to cell p / 3, the layout that the chip
// painter counts on.
constexpr qsizetype kMonthPlaces = qsizetype{kMonthCells} * kMonthChips;
// Both ends count, which gives 13 hour rows, 08:00 to 20:00.
constexpr int kFirstHour = 8;
constexpr int kLastHour = 20;

const char *const kMonthKeys[] = {"january", "february", "march",     "april",   "may",      "june",
                                  "july",    "august",   "september", "october", "november", "december"};
const char *const kWeekdayKeys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

QString msg(const char *key, const QString &language) {
    return translate(QString::fromLatin1(key), language);
}

// `month` has to be 1 to 12: an invalid QDate reports month 0 and would read before the table.
QString monthName(int month, const QString &language) {
    return msg(kMonthKeys[month - 1], language);
}

QString upperFirst(QString text) {
    if (!text.isEmpty()) text[0] = text.at(0).toUpper();
    return text;
}

// A stored time of nothing but spaces counts as no time, so such a task is sorted and shown as an
// all-day one.
bool hasTime(const Task &task) {
    return hasValue(task.due_time) &&
           std::any_of(task.due_time->cbegin(), task.due_time->cend(), [](QChar c) { return !c.isSpace(); });
}

// The "HH" of a time text, padded to two digits.
QString hourOf(const QString &time) {
    // "9:30" gives "09" and "14:05" gives "14". A text without a colon is taken whole, and an
    // empty one becomes "00".
    return time.section(QLatin1Char(':'), 0, 0).trimmed().rightJustified(2, QLatin1Char('0'));
}

// A LocalDate text exactly as formatLocalDate writes it: only those take the
// quick path of forEachOccurrence.
bool isCanonicalDay(const QString &text, QDate *out) {
    // A time part is cut off first, so "2024-05-01T10:00" is judged by its first ten characters;
    // "2024-5-1" fails on its length.
    QStringView view(text);
    if (const qsizetype t = view.indexOf(QLatin1Char('T')); t >= 0) view = view.left(t);
    // YYYY-MM-DD with four-digit years: what formatLocalDate writes for them.
    if (view.size() != 10 || view.at(4) != u'-' || view.at(7) != u'-') return false;
    const QDate day = parseLocalDate(text);
    // `out` is written on success only. The caller reads a date left invalid as "none given".
    if (!day.isValid() || day.year() < 1000) return false;
    *out = day;
    return true;
}

}  // namespace

// Calls `visit` in ascending order, at most once for each day of [first, last] that the task shows
// on. Well-formed dates are worked out here and the others are left to `occursOnDate`, so a new
// kind of recurrence has to be added here as well: a kind this function does not know shows on its
// due day only.
void forEachOccurrence(const Task &task, const QDate &first, const QDate &last,
                       const std::function<void(const QDate &)> &visit) {
    if (!hasValue(task.due_date) || !first.isValid() || !last.isValid() || first > last) return;
    QDate due;
    QDate end;
    // Only an open task repeats; once its status is no longer 0 it shows on its due day alone.
    const bool recurring = task.status == 0 && !task.recurrence.isEmpty() && task.recurrence != u"none";
    const bool endOk = !hasValue(task.recurrence_end_date) || isCanonicalDay(*task.recurrence_end_date, &end);
    // A bad end date matters only to a recurring task, since the other path never reads it.
    if (!isCanonicalDay(*task.due_date, &due) || (recurring && !endOk)) {
        // Odd stored texts: ask the rule itself, day by day.
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            if (occursOnDate(task, formatLocalDate(d))) visit(d);
        }
        return;
    }
    if (!recurring) {
        if (due >= first && due <= last) visit(due);
        return;
    }
    const QDate from = std::max(due, first);
    // The end date itself still counts. Without one, `end` is invalid and only the range limits
    // the walk.
    const QDate to = end.isValid() ? std::min(end, last) : last;
    const QString &kind = task.recurrence;
    std::function<bool(const QDate &)> rule;
    if (kind == u"daily") {
        rule = [](const QDate &) { return true; };
    } else if (kind == u"weekdays") {
        // Qt counts Monday as 1 and Saturday as 6, so this is Monday to Friday.
        rule = [](const QDate &d) { return d.dayOfWeek() < Qt::Saturday; };
    } else if (kind == u"weekly") {
        rule = [due](const QDate &d) { return d.dayOfWeek() == due.dayOfWeek(); };
    } else if (kind == u"monthly") {
        // A task due on the 31st skips the months without one: after 31 March comes 31 May.
        rule = [due](const QDate &d) { return d.day() == due.day(); };
    } else if (kind == u"custom") {
        // An interval of 0 is taken as 1, because a remainder by zero is undefined. Due on 1 May
        // with an interval of 3, the task shows on 1, 4 and 7 May (0, 3 and 6 days on).
        const qint64 k = task.recurrence_interval != 0 ? task.recurrence_interval : 1;
        rule = [due, k](const QDate &d) { return due.daysTo(d) % k == 0; };
    } else {
        rule = [](const QDate &) { return false; };
    }
    // The due day itself always counts, even when it lies past the end date.
    if (due >= first && due <= last && (to < due || !rule(due))) visit(due);
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        if (rule(d)) visit(d);
    }
}

// Puts tasks without a time first, highest priority leading, then the timed ones by time: priority
// 1, 09:00, priority 3, 08:30 becomes priority 3, priority 1, 08:30, 09:00. With a `head` from 0
// up to below the size only that many leading places are in order and the rest follow in no set
// order; with any other value the whole list is sorted.
void sortDayTasks(QList<const Task *> &tasks, qsizetype head) {
    // Each task's sort key is worked out once; the position breaks ties, so
    // the order is total and a partial sort puts the same tasks first as a
    // full one would.
    struct Key {
        const Task *task;
        // A view into the task's own string, so the tasks have to stay unchanged while the keys
        // are in use. Times compare as text, which matches the clock for padded "HH:mm" texts.
        QStringView time;
        qint64 priority;
        qsizetype position;
        bool timed;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(tasks.size()));
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const Task *t = tasks.at(i);
        const bool timed = hasTime(*t);
        keys.push_back({t, timed ? QStringView(*t->due_time) : QStringView(), t->priority, i, timed});
    }
    const auto before = [](const Key &a, const Key &b) {
        if (a.timed != b.timed) return !a.timed;
        if (a.timed) {
            if (const int c = a.time.compare(b.time); c != 0) return c < 0;
        } else if (a.priority != b.priority) {
            return a.priority > b.priority;
        }
        return a.position < b.position;
    };
    if (head >= 0 && head < tasks.size())
        std::partial_sort(keys.begin(), keys.begin() + head, keys.end(), before);
    else
        std::sort(keys.begin(), keys.end(), before);
    // All tasks are written back, also those past `head`, so the list keeps its length and a day's
    // count stays right.
    for (qsizetype i = 0; i < tasks.size(); ++i) tasks[i] = keys[static_cast<std::size_t>(i)].task;
}

namespace {

// The tasks of every day in [first, last] in store order; one pass over `tasks`.
QList<QList<const Task *>> collectDays(const QList<Task> &tasks, const QDate &first, const QDate &last) {
    // One list per day, empty days included, so a day's index is its distance from `first`. A
    // reversed or invalid range gives no lists at all.
    QList<QList<const Task *>> days(first.isValid() && last >= first ? first.daysTo(last) + 1 : 0);
    if (days.isEmpty()) return days;
    const QString firstText = formatLocalDate(first);
    const QString lastText = formatLocalDate(last);
    const auto add = [&](const Task &task, const QDate &d) { days[first.daysTo(d)].append(&task); };
    for (const Task &task : tasks) {
        if (!hasValue(task.due_date)) continue;
        const bool recurring = task.status == 0 && !task.recurrence.isEmpty() && task.recurrence != u"none";
        if (!recurring) {
            // Shown on its due day only, which must be one of the range's
            // LocalDates: a text comparison rules out almost every task.
            QStringView day(*task.due_date);
            if (const qsizetype t = day.indexOf(QLatin1Char('T')); t >= 0) day = day.left(t);
            // Ten-character ISO dates sort as text in calendar order: for May 2024, "2024-04-30"
            // lies below "2024-05-01" and is dropped without parsing a date.
            if (day.size() != 10 || day < firstText || day > lastText) continue;
        }
        forEachOccurrence(task, first, last, [&](const QDate &d) { add(task, d); });
    }
    return days;
}

}  // namespace

// Every day comes back fully sorted, and an invalid range gives an empty list. The pointers lead
// into `tasks`, so the caller has to keep that list alive and unchanged while using them.
QList<QList<const Task *>> tasksByDay(const QList<Task> &tasks, const QDate &first, const QDate &last) {
    QList<QList<const Task *>> days = collectDays(tasks, first, last);
    for (auto &day : days) sortDayTasks(day);
    return days;
}

QString monthTitle(const QDate &day, const QString &language) {
    return upperFirst(monthName(day.month(), language) + QLatin1Char(' ') + QString::number(day.year()));
}

// Weeks start on Monday: Wednesday 15 May 2024 has day number 3 and goes back two days to the
// 13th. With English names the three forms are "13 - 19 May 2024", "29 Apr - 5 May 2024" and "30
// Dec 2024 - 5 Jan 2025"; month and year are written twice only where the two ends differ.
QString weekTitle(const QDate &day, const QString &language) {
    const QDate f = day.addDays(1 - day.dayOfWeek());
    const QDate l = f.addDays(6);
    const auto mon3 = [&](const QDate &d) { return monthName(d.month(), language).left(3); };
    const QString sp = QStringLiteral(" ");
    const QString dash = QStringLiteral(" - ");
    QString text;
    if (f.year() == l.year() && f.month() == l.month()) {
        text = QString::number(f.day()) + dash + QString::number(l.day()) + sp +
               monthName(f.month(), language) + sp + QString::number(f.year());
    } else if (f.year() == l.year()) {
        text = QString::number(f.day()) + sp + mon3(f) + dash + QString::number(l.day()) + sp + mon3(l) + sp +
               QString::number(l.year());
    } else {
        text = QString::number(f.day()) + sp + mon3(f) + sp + QString::number(f.year()) + dash +
               QString::number(l.day()) + sp + mon3(l) + sp + QString::number(l.year());
    }
    return upperFirst(text);
}

QString longDayText(const QDate &day, const QString &language) {
    return formatDaySkeleton(day, language, u"EEEEdMMMMy");
}

QString dayNameText(const QDate &day, const QString &language) {
    return formatDaySkeleton(day, language, u"dMMMMy");
}

QString shortWeekdayText(const QDate &day, const QString &language) {
    return formatDaySkeleton(day, language, u"EEE");
}

// The role names have to match the keys of the maps that `refresh` builds; a key spelled
// differently there would not reach its role. The models are children of this object and go with
// it.
CalendarModel::CalendarModel(QObject *parent)
    : QObject(parent),
      m_days(new RowListModel({"date", "dayNumber", "label", "weekday", "empty", "filler", "today",
                               "selected", "count", "tasks", "more"},
                              this)),
      m_chips(new RowListModel({"taskId", "title", "time", "edge", "completed", "shown"}, this)),
      m_hours(new RowListModel({"time", "tasks"}, this)),
      m_dayTasks(
          new RowListModel({"taskId", "title", "time", "color", "completed", "priority", "project"}, this)) {}

void CalendarModel::setStore(AppStore *store) {
    if (!rebind(m_store, store, this)) return;
    // The side panel's rows belong to the old store; an invalid day makes `refresh` build them
    // anew even if the selected day stays the same.
    m_sideDay = {};
    if (m_store) {
        for (auto sig : {&AppStore::tasksChanged, &AppStore::projectsChanged, &AppStore::languageChanged}) {
            connect(m_store, sig, this, [this] {
                // The day is unchanged but its tasks, project names or colours may not be, so the
                // kept side rows are given up before the refresh.
                m_sideDay = {};
                refresh();
            });
        }
        connect(m_store, &AppStore::languageChanged, this, &CalendarModel::reparse);
        m_reference = m_selected = today();
    }
    refresh();
    Q_EMIT storeChanged();
}

// Goes by the store's clock where there is one, so the marked day agrees with the rest of the
// program. The conversion to local time matters near midnight, when the UTC date can be another
// day.
QDate CalendarModel::today() const {
    return m_store ? m_store->clock().now().toLocalTime().date() : QDate::currentDate();
}

QString CalendarModel::language() const {
    return m_store ? m_store->language() : QString();
}

// An unknown mode is ignored. The reference day stays, so a switch from month to week shows the
// week that holds it.
void CalendarModel::setMode(const QString &mode) {
    if (mode == m_mode || (mode != kMonth && mode != kWeek && mode != kDay)) return;
    m_mode = mode;
    refresh();
}

QString CalendarModel::referenceDate() const {
    return formatLocalDate(m_reference);
}

QString CalendarModel::selectedDay() const {
    return formatLocalDate(m_selected);
}

// Navigation goes through here. If either date is invalid nothing changes, so a day text that does
// not parse leaves the view as it was.
void CalendarModel::setView(const QDate &reference, const QDate &selected) {
    if (!reference.isValid() || !selected.isValid()) return;
    m_reference = reference;
    m_selected = selected;
    refresh();
}

// A month step lands on the first of the month, whatever day the reference stood on: 31 May goes
// to 1 April. Month and week steps leave the selected day alone, while in day mode the selection
// moves along with the day shown.
void CalendarModel::previous() {
    if (m_mode == kMonth) {
        const QDate first(m_reference.year(), m_reference.month(), 1);
        setView(first.addMonths(-1), m_selected);
    } else if (m_mode == kWeek) {
        setView(m_reference.addDays(-7), m_selected);
    } else {
        setView(m_reference.addDays(-1), m_reference.addDays(-1));
    }
}

void CalendarModel::next() {
    if (m_mode == kMonth) {
        const QDate first(m_reference.year(), m_reference.month(), 1);
        setView(first.addMonths(1), m_selected);
    } else if (m_mode == kWeek) {
        setView(m_reference.addDays(7), m_selected);
    } else {
        setView(m_reference.addDays(1), m_reference.addDays(1));
    }
}

void CalendarModel::goToday() {
    setView(today(), today());
}

void CalendarModel::selectDay(const QString &day) {
    const QDate d = parseLocalDate(day);
    setView(d, d);
}

// Counts from the selected day, not the reference, and moves both, so the selection cannot leave
// the view: one day on from 31 May turns a month view to June.
void CalendarModel::moveSelection(int days) {
    const QDate d = m_selected.addDays(days);
    setView(d, d);
}

void CalendarModel::openTask(const QString &taskId) {
    if (m_store) m_store->setSelectedTaskId(taskId);
}

void CalendarModel::toggleTask(const QString &taskId) {
    if (!m_store) return;
    if (const Status st = m_store->toggleTaskStatus(taskId); !st.ok())
        qCWarning(lcCalendar) << "Failed to toggle task:" << st.error();
}

void CalendarModel::startDrag(const QString &taskId) {
    if (m_draggedTaskId == taskId) return;
    m_draggedTaskId = taskId;
    Q_EMIT draggedTaskIdChanged();
}

// No drag is an empty id; ending one that never began emits nothing.
void CalendarModel::endDrag() {
    startDrag(QString());
}

// `time` has two levels: no outer value keeps the task's time, an outer value holding an empty
// OptText clears it. Returns false, with the task left as it was, when there is no store, no such
// task or no valid day.
bool CalendarModel::moveTask(const QString &taskId, const QDate &day, const std::optional<OptText> &time) {
    if (!m_store || taskId.isEmpty() || !day.isValid()) return false;
    const Task *found = m_store->findTask(taskId);
    if (!found) return false;
    // The edit is made on a copy, so the store's own task changes only through `updateTask` and a
    // refused update leaves no half-made change behind.
    Task task = *found;
    // For a recurring task this moves the due date the whole series counts from, not just the day
    // that was dragged.
    task.due_date = formatLocalDate(day);
    if (time) task.due_time = *time;
    if (const Status st = m_store->updateTask(task); !st.ok()) {
        qCWarning(lcCalendar) << "Failed to move task:" << st.error();
        return false;
    }
    return true;
}

bool CalendarModel::dropOnDay(const QString &taskId, const QString &day) {
    return moveTask(taskId, parseLocalDate(day), std::nullopt);
}

bool CalendarModel::dropOnAllDay(const QString &taskId) {
    // In day mode the reference is the day shown. The empty OptText takes the time away.
    return moveTask(taskId, m_reference, OptText());
}

bool CalendarModel::dropOnHour(const QString &taskId, const QString &time) {
    const QString hour = hourOf(time);
    const int h = hour.toInt();
    // Minutes are dropped, so "14:30" becomes "14:00". A text that is no number converts to 0 and
    // is refused here too.
    if (h < kFirstHour || h > kLastHour) return false;
    return moveTask(taskId, m_reference, OptText(hour + QStringLiteral(":00")));
}

void CalendarModel::setQuickText(const QString &text) {
    if (text == m_quick.text) return;
    setFormText(m_quick, text);
    reparse();
}

void CalendarModel::reparse() {
    // Without a store, or with a form that cannot be added yet, an empty result replaces the last
    // one, so no old preview stays on screen.
    m_parsed = m_store && canAdd() ? parseForm(m_quick, m_store->projects(), m_store->clock().now())
                                   : QuickEntryResult();
    // Sent even if the text is the same: a part kept as text or a new language changes the preview
    // alone.
    Q_EMIT quickTextChanged();
}

bool CalendarModel::keepAsText(int position) {
    if (!keepPartAsText(m_quick, m_parsed, position)) return false;
    reparse();
    return true;
}

bool CalendarModel::hasPreview() const {
    return canAdd() && foundAnything(m_parsed);
}

QString CalendarModel::previewDate() const {
    return hasPreview() && hasValue(m_parsed.date) ? formatShortDate(*m_parsed.date, language()) : QString();
}

QString CalendarModel::previewTime() const {
    return hasPreview() && hasValue(m_parsed.time) ? *m_parsed.time : QString();
}

QString CalendarModel::parsedProjectName() const {
    const Project *p = m_store && m_parsed.projectId ? m_store->findProject(*m_parsed.projectId) : nullptr;
    return p ? p->name : QString();
}

// The task as the task list's form would add it, on the selected day when
// the text names no date.
bool CalendarModel::addQuickTask() {
    if (!m_store || !canAdd()) return false;
    // Read once and used for both parses, so a word like "tomorrow" cannot mean two different days
    // around midnight.
    const QDateTime now = m_store->clock().now();
    std::optional<NewTask> args = newTaskFromForm(m_quick, std::nullopt, m_store->projects(), now);
    if (!args) return false;
    const QuickEntryResult parsed = parseForm(m_quick, m_store->projects(), now);
    args->due_date = hasValue(parsed.date) ? parsed.date : OptText(formatLocalDate(m_selected));
    if (const auto r = m_store->addTask(*args); !r.ok()) {
        qCWarning(lcCalendar) << "Failed to add task:" << r.error();
        return false;
    }
    // Reached only after the store took the task; a failure returns earlier and leaves the typed
    // text in the form.
    m_quick = {};
    reparse();
    return true;
}

// Rebuilds the whole view in one go: the range from mode and reference, the tasks by day, then the
// rows for each model. Pointers and references into the store's tasks and projects are used right
// up to the rows, so nothing in between may change the store.
void CalendarModel::refresh() {
    const QString lang = language();
    if (!m_reference.isValid()) m_reference = m_selected = today();
    const QDate todayDate = today();

    QDate first;
    QDate last;
    int leading = 0;
    if (m_mode == kMonth) {
        first = QDate(m_reference.year(), m_reference.month(), 1);
        last = first.addDays(first.daysInMonth() - 1);
        // Blank cells before the 1st in a week that starts on Monday: 1 June 2024 is a Saturday,
        // day 6, so five.
        leading = first.dayOfWeek() - 1;
        m_title = monthTitle(m_reference, lang);
    } else if (m_mode == kWeek) {
        first = m_reference.addDays(1 - m_reference.dayOfWeek());
        last = first.addDays(6);
        m_title = weekTitle(m_reference, lang);
    } else {
        first = last = m_reference;
        m_title = upperFirst(longDayText(m_reference, lang));
    }
    m_selectedDayLabel = longDayText(m_selected, lang);
    QStringList weekdayNames;
    for (const char *key : kWeekdayKeys) weekdayNames.append(msg(key, lang));
    if (weekdayNames != m_weekdayNames) {
        m_weekdayNames = weekdayNames;
        Q_EMIT weekdayNamesChanged();
    }

    static const QList<Task> kNoTasks;
    const QList<Task> &tasks = m_store ? m_store->tasks() : kNoTasks;
    // Left unsorted on purpose: the side panel needs its day in full order, a month cell only its
    // first three.
    QList<QList<const Task *>> byDay = collectDays(tasks, first, last);
    // The side panel's rows change with the selected day or the store only:
    // moving to another month keeps them without another pass over the tasks.
    const bool sideKept = m_sideDay.isValid() && m_sideDay == m_selected;
    QList<const Task *> selectedTasks;
    if (!sideKept && m_selected >= first && m_selected <= last) {
        // A copy, taken before the partial sort below. That sort leaves the tail in no set order,
        // and equal tasks would then lose their store order here.
        selectedTasks = byDay.at(first.daysTo(m_selected));
        sortDayTasks(selectedTasks);
    } else if (!sideKept) {
        // The selected day can lie outside the range, for example after a step to another month,
        // and then needs its own pass.
        selectedTasks = tasksByDay(tasks, m_selected, m_selected).value(0);
    }
    // A month cell shows its first three tasks only: just those are put in order.
    for (auto &day : byDay) sortDayTasks(day, m_mode == kMonth ? kMonthChips : -1);

    QHash<QString, const Project *> projects;
    if (m_store) {
        for (const Project &p : m_store->projects()) projects.insert(p.id, &p);
    }
    // One chip per task, shared by every day it shows on and by the side
    // panel (recurring tasks show on many days).
    QHash<const Task *, QVariantMap> chips;
    // The reference points into the hash and the next new task may move it, so each caller copies
    // the map at once. A task without a known project, or whose project has no colour, gets the
    // grey.
    const auto chip = [&](const Task *t) -> const QVariantMap & {
        auto it = chips.find(t);
        if (it != chips.end()) return *it;
        const Project *p = hasValue(t->project_id) ? projects.value(*t->project_id) : nullptr;
        const QString color = p && hasValue(p->color) ? *p->color : QString::fromLatin1(kCalendarGrey);
        return *chips.insert(t, QVariantMap{{QStringLiteral("id"), t->id},
                                            {QStringLiteral("taskId"), t->id},
                                            {QStringLiteral("title"), t->title},
                                            {QStringLiteral("time"), hasTime(*t) ? *t->due_time : QString()},
                                            {QStringLiteral("color"), color},
                                            {QStringLiteral("completed"), t->status == 1},
                                            {QStringLiteral("priority"), t->priority},
                                            {QStringLiteral("project"), p ? p->name : QString()}});
    };

    QList<QVariantMap> cells;
    QList<QVariantMap> monthChips;
    QVariantList allDay;
    QList<QVariantMap> hours;
    if (m_mode == kDay) {
        QList<QVariantList> byHour(kLastHour - kFirstHour + 1);
        for (const Task *t : byDay.at(0)) {
            if (!hasTime(*t)) {
                allDay.append(chip(t));
                continue;
            }
            const QString hour = hourOf(*t->due_time);
            for (int h = kFirstHour; h <= kLastHour; ++h) {
                // "9:30" becomes "09" and lands in list 1, since the lists start at hour 8.
                if (hour == QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')))
                    byHour[h - kFirstHour].append(chip(t));
            }
        }
        for (int h = kFirstHour; h <= kLastHour; ++h) {
            const QString time = QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'));
            hours.append({{QStringLiteral("id"), time},
                          {QStringLiteral("time"), time},
                          {QStringLiteral("tasks"), byHour.at(h - kFirstHour)}});
        }
    } else {
        // A month's chip places start out unused; an unused place keeps what
        // it showed last (it is hidden), so it is not laid out again for
        // nothing.
        const QList<QVariantMap> &before = m_chips->rows();
        if (m_mode == kMonth) {
            monthChips.reserve(kMonthPlaces);
            for (qsizetype i = 0; i < kMonthPlaces; ++i) {
                // Starts from the place's last row to keep its title, time, edge and state, then
                // marks it as hidden. The task id is emptied, so a hidden place no longer stands
                // for a task.
                QVariantMap unused =
                    i < before.size()
                        ? before.at(i)
                        : QVariantMap{{QStringLiteral("title"), QString()},
                                      {QStringLiteral("time"), QString()},
                                      {QStringLiteral("edge"), QString::fromLatin1(kCalendarGrey)},
                                      {QStringLiteral("completed"), false}};
                unused.insert(QStringLiteral("id"), static_cast<int>(i));
                unused.insert(QStringLiteral("taskId"), QString());
                unused.insert(QStringLiteral("shown"), false);
                monthChips.append(std::move(unused));
            }
        }
        const auto monthChip = [&chip](const Task *t, qsizetype place) {
            const QVariantMap &c = chip(t);
            return QVariantMap{{QStringLiteral("id"), static_cast<int>(place)},
                               {QStringLiteral("taskId"), c.value(QStringLiteral("taskId"))},
                               {QStringLiteral("title"), c.value(QStringLiteral("title"))},
                               {QStringLiteral("time"), c.value(QStringLiteral("time"))},
                               {QStringLiteral("edge"), c.value(QStringLiteral("color"))},
                               {QStringLiteral("completed"), c.value(QStringLiteral("completed"))},
                               {QStringLiteral("shown"), true}};
        };
        // Blank cells carry the same keys as real ones. `filler` is false for the blanks before
        // the 1st and true for those after the month's end. The id is the cell's position, which
        // is why it is read from the list's size just before the append.
        const auto emptyCell = [&cells](bool filler) {
            cells.append({{QStringLiteral("id"), static_cast<int>(cells.size())},
                          {QStringLiteral("date"), QString()},
                          {QStringLiteral("dayNumber"), 0},
                          {QStringLiteral("label"), QString()},
                          {QStringLiteral("weekday"), QString()},
                          {QStringLiteral("empty"), true},
                          {QStringLiteral("filler"), filler},
                          {QStringLiteral("today"), false},
                          {QStringLiteral("selected"), false},
                          {QStringLiteral("count"), 0},
                          {QStringLiteral("tasks"), QVariantList()},
                          {QStringLiteral("more"), 0}});
        };
        for (int i = 0; i < leading; ++i) emptyCell(false);
        for (int i = 0; i < byDay.size(); ++i) {
            const QDate d = first.addDays(i);
            const QList<const Task *> &dayTasks = byDay.at(i);
            const int count = static_cast<int>(dayTasks.size());
            // A month day with five tasks shows three and reports count 5 and more 2; a week day
            // shows them all, with more 0.
            const int shown = m_mode == kMonth ? std::min(kMonthChips, count) : count;
            QVariantList dayChips;
            if (m_mode == kMonth) {
                // The cells added so far, blanks included, number this one: with five blanks the
                // 1st is cell 5 and fills places 15 to 17. At most 6 blanks and 31 days give 37
                // cells, so the place stays inside the 126.
                const qsizetype place = cells.size() * kMonthChips;
                for (int c = 0; c < shown; ++c) monthChips[place + c] = monthChip(dayTasks.at(c), place + c);
            } else {
                // Only a week's cells carry their tasks themselves; in a month they go to the chip
                // model and the cell's own list stays empty.
                dayChips.reserve(shown);
                for (int c = 0; c < shown; ++c) dayChips.append(chip(dayTasks.at(c)));
            }
            const QString date = formatLocalDate(d);
            cells.append({{QStringLiteral("id"), static_cast<int>(cells.size())},
                          {QStringLiteral("date"), date},
                          {QStringLiteral("dayNumber"), d.day()},
                          {QStringLiteral("label"), dayNameText(d, lang)},
                          {QStringLiteral("weekday"), shortWeekdayText(d, lang)},
                          {QStringLiteral("empty"), false},
                          {QStringLiteral("filler"), false},
                          {QStringLiteral("today"), d == todayDate},
                          {QStringLiteral("selected"), d == m_selected},
                          {QStringLiteral("count"), dayTasks.size()},
                          {QStringLiteral("tasks"), dayChips},
                          {QStringLiteral("more"), dayTasks.size() - shown}});
        }
        // Every month has six weeks of cells, so the next one updates them
        // in place instead of building or taking down cells and their chips.
        if (m_mode == kMonth) {
            while (cells.size() < kMonthCells) emptyCell(true);
        }
    }
    QList<QVariantMap> side;
    side.reserve(selectedTasks.size());
    for (const Task *t : selectedTasks) side.append(chip(t));

    // What the current mode does not fill is handed over empty, so a change of mode clears the
    // other views' rows.
    m_allDay = allDay;
    m_days->setRows(std::move(cells));
    m_chips->setRows(std::move(monthChips));
    m_hours->setRows(std::move(hours));
    // When the panel was kept, `side` is empty and must not be handed over. The day is noted only
    // together with its rows, so the two stay in step.
    if (!sideKept) {
        m_dayTasks->setRows(std::move(side));
        m_sideDay = m_selected;
    }
    // Comes last, so whoever listens finds titles, cells and chips that belong together.
    Q_EMIT viewChanged();
}

QVariantList CalendarModel::previewChips() const {
    // The namespace is spelled out because this method's own name hides the free function.
    return m_store ? vantrel::previewChips(m_parsed, m_store->projects(), language()) : QVariantList();
}

}  // namespace vantrel
