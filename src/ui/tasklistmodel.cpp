/*
 * Turns the store's tasks into the lines of the task list: project cards or a flat list, then the
 * completed tasks. The store's signals lead to refresh(), which picks the matching tasks, groups
 * them, lays them out as lines and hands the result to applyItems(), which updates the model in
 * small steps. Lines hold positions in m_groups or m_completed, which in turn point into m_tasks,
 * so these lists have to fit m_items whenever a view reads them. Clicks go to the store, and their
 * effect comes back through its signals.
 */
#include "tasklistmodel.h"

#include "appstore.h"
#include "catalogue.h"
#include "clock.h"
#include "confirmdeletion.h"
#include "dates.h"
#include "rebind.h"
#include "tasklist.h"

#include <QColor>
#include <QLoggingCategory>
#include <QTime>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTaskList, "vantrel.ui")

namespace vantrel {

namespace {

// Stands in where a project or tag has no color, and in withAlpha() for text that isn't a color.
const QString kGrey = QStringLiteral("#6b7280");
const QString kTeal = QStringLiteral("#14b8a6");

QString label(const char *key, const QString &language) {
    return translate(QString::fromLatin1(key), language);
}

}  // namespace

// A tag that isn't found gives the bare tags label, while a project that isn't found falls through
// to the general label at the end, which the calendar and focus timer kinds also get.
ListHeading listHeading(const ListFilter &filter, const QList<Project> &projects, const QList<Tag> &tags,
                        const QString &language) {
    switch (filter.kind()) {
        case ListFilter::Kind::Inbox:
            return {label("all_tasks", language), kTeal};
        case ListFilter::Kind::Today:
            return {label("today", language), QStringLiteral("#ef4444")};
        case ListFilter::Kind::Week:
            return {label("next_7_days", language), QStringLiteral("#3b82f6")};
        case ListFilter::Kind::Overdue:
            return {label("overdue", language), QStringLiteral("#ef4444")};
        case ListFilter::Kind::Tag:
            for (const Tag &t : tags) {
                if (t.id == filter.id())
                    return {label("tags", language) + QStringLiteral(": ") + t.name,
                            hasValue(t.color) ? *t.color : kGrey};
            }
            return {label("tags", language), kGrey};
        case ListFilter::Kind::Project:
            for (const Project &p : projects) {
                if (p.id == filter.id()) return {p.name, hasValue(p.color) ? *p.color : kGrey};
            }
            break;
        case ListFilter::Kind::Calendar:
        case ListFilter::Kind::Pomodoro:
            break;
    }
    return {label("task_count_plural", language), kGrey};
}

// Pending rows are first sorted into buckets by project id, then the groups are built in the order
// of projects, so the cards follow that list and not the tasks. Rows keep their order within a
// group, and empty groups are left out. Example: rows 0, 1, 2 with projects B, none, B give the
// inbox group with row 1, then B with rows 0 and 2.
QList<TaskGroup> groupTasks(const QList<Task> &tasks, const QList<qsizetype> &pending,
                            const QList<Project> &projects, const QString &language) {
    TaskGroup none{QString(), label("inbox", language), kTeal, {}};
    QHash<QString, QList<qsizetype>> byProject;
    for (const qsizetype row : pending) {
        const Task &t = tasks.at(row);
        if (hasValue(t.project_id))
            byProject[*t.project_id].append(row);
        else
            none.rows.append(row);
    }
    QList<TaskGroup> groups;
    if (!none.rows.isEmpty()) groups.append(std::move(none));
    for (const Project &p : projects) {
        auto it = byProject.find(p.id);
        if (it == byProject.end() || it->isEmpty()) continue;
        groups.append({p.id, p.name, hasValue(p.color) ? *p.color : kGrey, std::move(*it)});
        // The rows were moved out, so the entry goes too; a project id listed twice gets one card.
        byProject.erase(it);
    }
    return groups;
}

// Compares days as text, so both sides have to be in the form formatLocalDate() writes. On the
// last day of a month the 1st of the next reads "tomorrow", since addDays() carries over.
QString dueLabel(const QString &dueDate, const QDateTime &now, const QString &language) {
    const QString day = dayOf(dueDate);
    if (day == formatLocalDate(now.date())) return label("today", language);
    if (day == formatLocalDate(now.date().addDays(1))) return label("tomorrow", language);
    return formatShortDate(day, language);
}

// A task without a readable time is due at 23:59 of its day. It is not yet overdue at 23:59:00
// sharp but is a moment later, because the comparison is strict. Done tasks, tasks without a date
// and dates that can't be parsed are not overdue.
bool isRowOverdue(const Task &task, const QDateTime &now) {
    if (task.status == 1 || !hasValue(task.due_date)) return false;
    const QDate day = parseLocalDate(*task.due_date);
    if (!day.isValid()) return false;
    QTime time =
        hasValue(task.due_time) ? QTime::fromString(*task.due_time, QStringLiteral("HH:mm")) : QTime();
    if (!time.isValid()) time = QTime(23, 59);
    return QDateTime(day, time) < now;
}

// Writes the color as #aarrggbb, the form QML reads: "#14b8a6" with alpha 0x40 becomes
// "#4014b8a6". Alpha has to lie in 0 to 255.
QString withAlpha(const QString &color, int alpha) {
    QColor c(color);
    if (!c.isValid()) c = QColor(kGrey);
    c.setAlpha(alpha);
    return c.name(QColor::HexArgb);
}

TaskListModel::TaskListModel(QObject *parent) : QAbstractListModel(parent) {}

int TaskListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QHash<int, QByteArray> TaskListModel::roleNames() const {
    return {{KindRole, "kind"},
            {TaskIdRole, "taskId"},
            {TitleRole, "title"},
            {PriorityRole, "priority"},
            {DueLabelRole, "dueLabel"},
            {DueOverdueRole, "dueOverdue"},
            {DueTimeRole, "dueTime"},
            {PomodoroCountRole, "pomodoroCount"},
            {ChecklistRole, "checklist"},
            {SubtasksRole, "subtasks"},
            {TagsRole, "tags"},
            {SelectedRole, "selected"},
            {GroupNameRole, "groupName"},
            {GroupColorRole, "groupColor"},
            {GroupGroundRole, "groupGround"},
            {GroupCountRole, "groupCount"},
            {CompactRole, "compact"},
            {SplitRole, "split"},
            {RightRole, "right"}};
}

// The task index means different things by kind: for a TaskRow it is a place in the group's rows,
// for a CompletedRow a place in m_completed. Either leads to a position in m_tasks. With group
// rows {4, 7}, task 1 is the task at position 7. Other kinds have no task and give null.
const Task *TaskListModel::taskOf(const Piece &item) const {
    if (item.kind == TaskRow) return &m_tasks.at(m_groups.at(item.group).rows.at(item.task));
    if (item.kind == CompletedRow) return &m_tasks.at(m_completed.at(item.task));
    return nullptr;
}

// A line's identity: what it shows and whose it is (a card's project, a
// row's task). The texts are shared with the records, so nothing is copied.
TaskListModel::LineKey TaskListModel::keyOf(const Item &item) const {
    // The cast picks the Piece overload; passing the Item itself would call this method again
    // without end. An unsplit line gets an empty right key.
    return {keyOf(static_cast<const Piece &>(item)), item.split ? keyOf(item.right) : PieceKey{}, item.split};
}

// Reads m_groups, m_completed and m_tasks, so these must be the lists the piece was built for;
// applyItems() swaps them in to get the keys of new lines. Kinds without an owner are told apart
// by the kind alone.
TaskListModel::PieceKey TaskListModel::keyOf(const Piece &item) const {
    switch (item.kind) {
        case GroupHead:
        case GroupEnd:
        case CardFiller:
            return {item.kind, m_groups.at(item.group).key};
        case TaskRow:
        case CompletedRow:
            return {item.kind, taskOf(item)->id};
        case EmptyNote:
        case CompletedToggle:
        case NoCard:
            break;
    }
    return {item.kind, {}};
}

QVariantList TaskListModel::tagChips(const Task &task) const {
    QVariantList chips;
    if (!m_store) return chips;
    for (const Tag &tag : m_store->tags()) {
        if (!mentionsTag(task, tag)) continue;
        const QString color = hasValue(tag.color) ? *tag.color : kGrey;
        chips.append(QVariantMap{{QStringLiteral("name"), tag.name},
                                 {QStringLiteral("color"), color},
                                 {QStringLiteral("border"), withAlpha(color, 0x40)},
                                 {QStringLiteral("ground"), withAlpha(color, 0x10)}});
    }
    return chips;
}

QVariantList TaskListModel::subtaskRows(const Task &task) const {
    QVariantList rows;
    if (!m_store) return rows;
    for (const Subtask &s : m_store->subtasksOf(task.id)) {
        rows.append(QVariantMap{{QStringLiteral("id"), s.id},
                                {QStringLiteral("title"), s.title},
                                {QStringLiteral("done"), s.status == 1}});
    }
    return rows;
}

// The plain roles describe the left piece. The right piece travels as one map under RightRole,
// keyed by the role names and empty for an unsplit line, because a model row has just one value
// per role.
QVariant TaskListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Item &line = m_items.at(index.row());
    if (role == SplitRole) return line.split;
    if (role != RightRole) return pieceData(line, role);
    QVariantMap right;
    if (line.split) {
        const QHash<int, QByteArray> names = roleNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (it.key() != RightRole && it.key() != SplitRole)
                right.insert(QString::fromLatin1(it.value()), pieceData(line.right, it.key()));
        }
    }
    return right;
}

QVariant TaskListModel::pieceData(const Piece &item, int role) const {
    if (role == KindRole) return item.kind;
    if (role == CompactRole) return m_grouped;

    // Task rows of a card belong to a group as well, so they answer the group roles too; other
    // roles fall through to the task.
    if (item.group >= 0) {
        const TaskGroup &g = m_groups.at(item.group);
        switch (role) {
            case GroupNameRole:
                return g.name;
            case GroupColorRole:
                return g.color;
            case GroupGroundRole:
                return withAlpha(g.color, 0x15);
            case GroupCountRole:
                return g.rows.size();
            default:
                break;
        }
    }
    if (item.kind == CompletedToggle && role == GroupCountRole) return m_completed.size();

    const Task *task = taskOf(item);
    if (!task) return {};
    const QString language = m_store ? m_store->language() : QString();
    switch (role) {
        case TaskIdRole:
            return task->id;
        case TitleRole:
            return task->title;
        case PriorityRole:
            return task->priority;
        case DueLabelRole:
            return hasValue(task->due_date) ? dueLabel(*task->due_date, m_now, language) : QString();
        case DueOverdueRole:
            return isRowOverdue(*task, m_now);
        case DueTimeRole:
            return task->due_time.value_or(QString());
        case PomodoroCountRole:
            return task->pomodoro_count;
        case ChecklistRole: {
            const QList<Subtask> subs = m_store ? m_store->subtasksOf(task->id) : QList<Subtask>();
            if (subs.isEmpty()) return QString();
            const auto done =
                std::count_if(subs.begin(), subs.end(), [](const Subtask &s) { return s.status == 1; });
            return QStringLiteral("%1/%2 Checklist").arg(done).arg(subs.size());
        }
        case SubtasksRole:
            return subtaskRows(*task);
        case TagsRole:
            return tagChips(*task);
        case SelectedRole:
            // Completed rows are not marked as selected, even when their task is the selected one.
            return item.kind == TaskRow && m_store && m_store->selectedTaskId() == task->id;
        default:
            return {};
    }
}

void TaskListModel::setStore(AppStore *store) {
    if (!rebind(m_store, store, this)) return;
    if (m_store) {
        for (auto sig :
             {&AppStore::tasksChanged, &AppStore::projectsChanged, &AppStore::tagsChanged,
              &AppStore::subtasksChanged, &AppStore::activeFilterChanged, &AppStore::languageChanged})
            connect(m_store, sig, this, &TaskListModel::refresh);
        // A new selection moves no lines, so the rows stay and just two roles are announced.
        // RightRole is one of them because the right piece's selected state travels in that map.
        connect(m_store, &AppStore::selectedTaskIdChanged, this, [this] {
            if (!m_items.isEmpty())
                Q_EMIT dataChanged(index(0), index(static_cast<int>(m_items.size()) - 1),
                                   {SelectedRole, RightRole});
        });
    }
    refresh();
    Q_EMIT storeChanged();
}

void TaskListModel::setCompletedOpen(bool open) {
    if (m_completedOpen == open) return;
    m_completedOpen = open;
    Q_EMIT completedOpenChanged();
    refresh();
}

void TaskListModel::setColumns(int columns) {
    columns = std::clamp(columns, 1, 2);
    if (m_columns == columns) return;
    m_columns = columns;
    Q_EMIT columnsChanged();
    // Every line changes: start the view over.
    beginResetModel();
    // With no items left, applyItems() takes its short path and inserts the new lines in one go
    // instead of comparing them.
    m_items.clear();
    endResetModel();
    refresh();
}

// Builds the full set of lines anew and leaves it to applyItems() to work out what differs.
// m_grouped and m_now are set first because the layout below and the roles in pieceData() depend
// on them.
void TaskListModel::refresh() {
    // The calendar and the focus timer take the task list's place: its rows
    // are left as they are while it goes away (emptying them first would
    // take its rows down one by one just before the whole view is deleted).
    if (m_store && !m_store->listFilter().showsTaskList()) return;
    const ListHeading heading = m_store ? listHeading(m_store->listFilter(), m_store->projects(),
                                                      m_store->tags(), m_store->language())
                                        : ListHeading{};
    // Smart and tag lists show project cards; a project's own list is flat.
    const bool grouped = m_store ? m_store->listFilter().isGrouped() : true;
    if (heading != m_heading || grouped != m_grouped) {
        m_heading = heading;
        m_grouped = grouped;
        Q_EMIT headingChanged();
    }
    if (!m_store) {
        applyItems({}, {}, {}, {});
        return;
    }
    // One moment serves the whole pass, so the filter, the due labels and the overdue marks agree
    // with each other until the next refresh.
    m_now = m_store->clock().now();

    // Positions in the store's list: a row is a task of that list, not a copy.
    QList<Task> tasks = m_store->tasks();
    QList<qsizetype> pendingRows;
    QList<qsizetype> completed;
    const ListRule rule(m_store->listFilter(), m_store->tags(), m_now);
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const Task &t = tasks.at(i);
        // Status 0 is pending and 1 is completed; tasks with another status go into neither list.
        if ((t.status == 0 || t.status == 1) && rule.matches(t))
            (t.status == 0 ? pendingRows : completed).append(i);
    }
    QList<TaskGroup> groups = groupTasks(tasks, pendingRows, m_store->projects(), m_store->language());

    QList<Item> items;
    int pending = 0;
    // Counted from the groups, so the number matches the rows shown.
    for (const TaskGroup &g : std::as_const(groups)) pending += static_cast<int>(g.rows.size());
    if (m_grouped && m_columns == 2) {
        // Two cards stand side by side, so their pieces share lines. Cards with 3 rows and 1 row
        // give five lines: the heads, three lines where the second card has its row and then two
        // fillers, and the ends.
        for (int a = 0; a < groups.size(); a += 2) {
            const int b = a + 1 < groups.size() ? a + 1 : -1;
            const auto piece = [&](int g, Kind kind, int t = -1) {
                return g < 0 ? Piece{} : Piece{kind, g, t};
            };
            items.append(Item(piece(a, GroupHead), piece(b, GroupHead)));
            const qsizetype rowsA = groups.at(a).rows.size();
            const qsizetype rowsB = b < 0 ? 0 : groups.at(b).rows.size();
            for (int t = 0; t < std::max(rowsA, rowsB); ++t)
                items.append(Item(t < rowsA ? piece(a, TaskRow, t) : piece(a, CardFiller),
                                  t < rowsB ? piece(b, TaskRow, t) : piece(b, CardFiller)));
            items.append(Item(piece(a, GroupEnd), piece(b, GroupEnd)));
        }
    } else {
        for (int g = 0; g < groups.size(); ++g) {
            if (m_grouped) items.append({GroupHead, g, -1});
            for (int t = 0; t < groups.at(g).rows.size(); ++t) items.append({TaskRow, g, t});
            if (m_grouped) items.append({GroupEnd, g, -1});
        }
    }
    // Also shown when there are completed tasks, since it is about the pending ones.
    if (pending == 0) items.append({EmptyNote, -1, -1});
    if (!completed.isEmpty()) {
        items.append({CompletedToggle, -1, -1});
        if (m_completedOpen) {
            for (int i = 0; i < completed.size(); ++i) items.append({CompletedRow, -1, i});
        }
    }
    // Compared before applyItems(), which replaces m_completed; the signal waits until the rows
    // are in place.
    const bool countsDiffer = pending != m_pendingCount || completed.size() != m_completed.size();
    m_pendingCount = pending;
    applyItems(std::move(items), std::move(tasks), std::move(groups), std::move(completed));
    if (countsDiffer) Q_EMIT countsChanged();
}

// Replaces the rows with as few structural changes as it can: rows with the
// same key at the start and at the end stay (and get dataChanged); only the
// span between them is removed and inserted. A toggle or an added task thus
// keeps the view's scroll position and the other delegates.
void TaskListModel::applyItems(QList<Item> items, QList<Task> tasks, QList<TaskGroup> groups,
                               QList<qsizetype> completed) {
    if (m_items.isEmpty()) {
        // Nothing shown yet (the first pass, or after a reset): no rows to keep.
        m_tasks = std::move(tasks);
        m_groups = std::move(groups);
        m_completed = std::move(completed);
        if (!items.isEmpty()) {
            beginInsertRows({}, 0, static_cast<int>(items.size()) - 1);
            m_items = std::move(items);
            endInsertRows();
        }
        return;
    }
    // Taken now, while m_items still matches the lists it points into.
    QList<LineKey> oldKeys;
    oldKeys.reserve(m_items.size());
    for (const Item &i : std::as_const(m_items)) oldKeys.append(keyOf(i));

    QList<LineKey> newKeys;
    newKeys.reserve(items.size());
    {
        // Keys of the new items need the new tasks, groups and completed list.
        std::swap(tasks, m_tasks);
        std::swap(groups, m_groups);
        std::swap(completed, m_completed);
        for (const Item &i : std::as_const(items)) newKeys.append(keyOf(i));
        // The old lists go back in, because views may still ask for the old rows until the removal
        // below is done.
        std::swap(tasks, m_tasks);
        std::swap(groups, m_groups);
        std::swap(completed, m_completed);
    }

    const qsizetype oldN = oldKeys.size();
    const qsizetype newN = newKeys.size();
    qsizetype prefix = 0;
    while (prefix < oldN && prefix < newN && oldKeys.at(prefix) == newKeys.at(prefix)) ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix, or a line would be counted twice. Old A, A and new
    // A give prefix 1 and suffix 0, so one row is removed.
    while (suffix < oldN - prefix && suffix < newN - prefix &&
           oldKeys.at(oldN - 1 - suffix) == newKeys.at(newN - 1 - suffix))
        ++suffix;

    // Example: old H, x, y, E and new H, x, z, y, E have prefix 2 and suffix 2, so oldMid is 0 and
    // newMid is 1: one row goes in at 2.
    const int p = static_cast<int>(prefix);
    const int oldMid = static_cast<int>(oldN - prefix - suffix);
    const int newMid = static_cast<int>(newN - prefix - suffix);

    if (oldMid > 0) {
        beginRemoveRows({}, p, p + oldMid - 1);
        m_items.remove(p, oldMid);
        endRemoveRows();
    }
    // From here on the new lists count. The lines that stay have to come from the new items too,
    // since the old ones hold positions in the old lists.
    m_tasks = std::move(tasks);
    m_groups = std::move(groups);
    m_completed = std::move(completed);
    // The new lines without their middle part: as many rows as the view knows of at this point,
    // which has to hold until beginInsertRows() has announced the rest.
    QList<Item> kept = items.mid(0, p);
    kept.append(items.mid(p + newMid));
    m_items = std::move(kept);
    if (newMid > 0) {
        beginInsertRows({}, p, p + newMid - 1);
        m_items = std::move(items);
        endInsertRows();
    } else {
        m_items = std::move(items);
    }
    // Kept rows have the same identity but perhaps a new title, time or count, so the view reads
    // them again.
    if (p > 0) Q_EMIT dataChanged(index(0), index(p - 1));
    if (suffix > 0)
        Q_EMIT dataChanged(index(static_cast<int>(newN - suffix)), index(static_cast<int>(newN) - 1));
}

void TaskListModel::toggleTask(const QString &taskId) {
    if (!m_store) return;
    if (const Status st = m_store->toggleTaskStatus(taskId); !st.ok())
        qCWarning(lcTaskList) << "Failed to toggle task:" << st.error();
}

void TaskListModel::toggleSubtask(const QString &subtaskId) {
    if (!m_store) return;
    if (const Status st = m_store->toggleSubtaskStatus(subtaskId); !st.ok())
        qCWarning(lcTaskList) << "Failed to toggle subtask:" << st.error();
}

void TaskListModel::selectTask(const QString &taskId) {
    if (m_store) m_store->setSelectedTaskId(taskId);
}

void TaskListModel::requestDelete(const QString &taskId) {
    askToDelete(
        m_store, QStringLiteral("confirm_delete_task"),
        [taskId](AppStore &store) { return store.deleteTask(taskId); }, "Failed to delete task:");
}

// Past either end it stays on the first or last task: with a, b, c shown, b and step 5 give c. An
// id that isn't shown starts at the first task for a step of 0 or more and at the last for a
// negative one.
QString TaskListModel::adjacentTask(const QString &taskId, int step) const {
    // Card by card (also when two stand side by side), then the completed rows.
    QStringList shown;
    for (const TaskGroup &g : m_groups) {
        for (const qsizetype row : g.rows) shown.append(m_tasks.at(row).id);
    }
    if (m_completedOpen) {
        for (const qsizetype row : m_completed) shown.append(m_tasks.at(row).id);
    }
    if (shown.isEmpty()) return {};
    const qsizetype at = shown.indexOf(taskId);
    if (at < 0) return step >= 0 ? shown.constFirst() : shown.constLast();
    return shown.at(std::clamp<qsizetype>(at + step, 0, shown.size() - 1));
}

// Gives the line, not the place in reading order: in two columns a task of the right card can
// share its row with one of the left. The answer is -1 when no line shows the task, for example a
// completed one while that section is closed.
int TaskListModel::rowOfTask(const QString &taskId) const {
    const auto shows = [&](const Piece &piece) {
        if (piece.kind != TaskRow && piece.kind != CompletedRow) return false;
        const Task *t = taskOf(piece);
        return t && t->id == taskId;
    };
    for (int r = 0; r < m_items.size(); ++r) {
        const Item &item = m_items.at(r);
        if (shows(item) || (item.split && shows(item.right))) return r;
    }
    return -1;
}

}  // namespace vantrel
