/*
 * Keeps the lists of projects, tags, tasks, subtasks and attachments in memory, along with the
 * interface's state, and carries edits through to the record store. An edit goes to the store
 * first and returns on failure with the lists untouched; then the list is replaced, the revision
 * goes up, the sync rule runs and, for some edits, a snapshot for undo is emitted. Deletes learn
 * from the store which ids went and leave the lists to applyRecordChanges. restoreSnapshot takes
 * such a snapshot back into both the store and the lists.
 */
#include "appstore.h"

#include "clock.h"
#include "dates.h"
#include "engine_log.h"
#include "pagestorage.h"
#include "recordimport.h"
#include "recordstore.h"

#include <QHash>
#include <QUuid>

#include <algorithm>
#include <type_traits>

namespace vantrel {

Q_LOGGING_CATEGORY(lcEngine, "vantrel.engine")

namespace {

const QString LanguageKey = QStringLiteral("korvel_language");
const QString LastSyncedKey = QStringLiteral("korvel_last_synced");

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Copy of `list` with the record whose id matches replaced; the list itself
// is never edited in place so that anyone holding the old one keeps it whole.
template <typename T>
QList<T> replacedById(const QList<T> &list, const T &record) {
    // A record whose id is not in the list is not added: the copy comes out equal to the old list.
    QList<T> out;
    out.reserve(list.size());
    for (const T &r : list) out.append(r.id == record.id ? record : r);
    return out;
}

// The pointer leads into the list's own storage, so it goes stale once that list is replaced;
// callers copy the record before they call a setter. Null means no match.
template <typename T>
const T *findById(const QList<T> &list, const QString &id) {
    auto it = std::find_if(list.cbegin(), list.cend(), [&](const T &r) { return r.id == id; });
    return it == list.cend() ? nullptr : &*it;
}

// The records of `list` whose ids are in `ids`, each with its place.
template <typename T>
QList<Placed<T>> placedOf(const QList<T> &list, const QSet<QString> &ids) {
    // The places are indexes in the full list, in ascending order, not counting earlier removals:
    // from a, b, c, d the ids b and d give 1 and 3. putBack relies on them.
    QList<Placed<T>> out;
    if (ids.isEmpty()) return out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (ids.contains(list.at(i).id)) out.append({i, list.at(i)});
    }
    return out;
}

// Whatever hasValue refuses becomes nullopt, so that one form of absence reaches the records and
// the comparisons in updateTask.
OptText nonEmpty(const OptText &v) {
    return hasValue(v) ? v : std::nullopt;
}

}  // namespace

AppStore::AppStore(RecordStore &records, PageStorage &pages, const Clock &clock, QObject *parent)
    : QObject(parent), m_records(records), m_pages(pages), m_clock(clock) {
    const auto stored = m_pages.getItem(LanguageKey);
    m_language = stored && !stored->isEmpty() ? *stored : QStringLiteral("it");
    m_lastSyncedAt = m_pages.getItem(LastSyncedKey).value_or(QString());
}

const Task *AppStore::findTask(const QString &id) const {
    return findById(m_tasks, id);
}
const Project *AppStore::findProject(const QString &id) const {
    return findById(m_projects, id);
}
const Tag *AppStore::findTag(const QString &id) const {
    return findById(m_tags, id);
}

// ---------------------------------------------------------------------------
// Plain fields

void AppStore::setLanguage(const QString &code) {
    // A failed write is only logged: the language still changes for this run of the program. The
    // write comes before the equality test, so choosing the current language again stores it
    // again.
    const Status stored = m_pages.setItem(LanguageKey, code);
    if (!stored) qCWarning(lcEngine).noquote() << "Failed to store the language:" << stored.error();
    if (m_language == code) return;
    m_language = code;
    Q_EMIT languageChanged();
}

void AppStore::setListFilter(const ListFilter &filter) {
    if (m_listFilter == filter) return;
    m_listFilter = filter;
    Q_EMIT activeFilterChanged();
}

void AppStore::selectList(const QString &filter) {
    const ListFilter picked = ListFilter::parse(filter);
    // Picking the tag that is already shown switches it off and goes to Today. Picking any other
    // kind twice changes nothing, as setListFilter ignores an equal filter.
    if (picked.is(ListFilter::Kind::Tag) && picked == m_listFilter)
        setListFilter(ListFilter::of(ListFilter::Kind::Today));
    else
        setListFilter(picked);
}

void AppStore::setSelectedTaskId(const QString &id) {
    if (m_selectedTaskId == id) return;
    m_selectedTaskId = id;
    Q_EMIT selectedTaskIdChanged();
}

void AppStore::setUser(const QVariantMap &user) {
    if (m_user == user) return;
    m_user = user;
    Q_EMIT userChanged();
}

void AppStore::setSyncing(bool syncing) {
    if (m_isSyncing == syncing) return;
    m_isSyncing = syncing;
    Q_EMIT isSyncingChanged();
}

void AppStore::setLastSyncedAt(const QString &text) {
    if (m_lastSyncedAt == text) return;
    m_lastSyncedAt = text;
    Q_EMIT lastSyncedAtChanged();
}

// ---------------------------------------------------------------------------
// State changes

void AppStore::setTasks(QList<Task> tasks) {
    // The list setters emit without comparing old and new, so applyRecordChanges checks for a
    // change before it calls them. Pointers from findTask must not be used after this line.
    m_tasks = std::move(tasks);
    Q_EMIT tasksChanged();
}

void AppStore::setProjects(QList<Project> projects) {
    m_projects = std::move(projects);
    Q_EMIT projectsChanged();
}

void AppStore::setTags(QList<Tag> tags) {
    m_tags = std::move(tags);
    Q_EMIT tagsChanged();
}

void AppStore::setSubtasks(QList<Subtask> subtasks) {
    m_subtasks = std::move(subtasks);
    // The index holds positions in m_subtasks, so it has to go together with the old list, and
    // before the signal: a listener may call subtasksOf at once.
    m_subtasksIndexed = false;
    m_firstSubtask.clear();
    m_nextSubtask.clear();
    Q_EMIT subtasksChanged();
}

// Builds one chain of positions per task: m_firstSubtask gives the first, m_nextSubtask the one
// after each position, and -1 ends the chain. With subtasks of tasks A, B, A, the loop sets A to
// 2, then B to 1, then links 0 to 2 and sets A to 0, so A's chain reads 0, 2.
void AppStore::indexSubtasks() const {
    m_firstSubtask.clear();
    m_firstSubtask.reserve(m_tasks.size());
    // This also sizes the list to the subtasks, which the writes by position in the loop need.
    m_nextSubtask.fill(-1, m_subtasks.size());
    // Backwards, so that each task's chain runs in list order.
    for (qsizetype i = m_subtasks.size() - 1; i >= 0; --i) {
        auto first = m_firstSubtask.find(m_subtasks.at(i).task_id);
        // The -1 put in here is copied to m_nextSubtask just below and becomes the end mark of the
        // task's chain.
        if (first == m_firstSubtask.end()) first = m_firstSubtask.insert(m_subtasks.at(i).task_id, -1);
        m_nextSubtask[i] = *first;
        *first = i;
    }
    m_subtasksIndexed = true;
}

QList<Subtask> AppStore::subtasksOf(const QString &taskId) const {
    // Built on first use after a change, so several changes in a row cost one indexing. A task
    // without subtasks starts at -1 and gets an empty list.
    if (!m_subtasksIndexed) indexSubtasks();
    QList<Subtask> out;
    for (qsizetype i = m_firstSubtask.value(taskId, -1); i >= 0; i = m_nextSubtask.at(i))
        out.append(m_subtasks.at(i));
    return out;
}

void AppStore::setAttachments(QList<Attachment> attachments) {
    m_attachments = std::move(attachments);
    Q_EMIT attachmentsChanged();
}

void AppStore::bumpRevision() {
    ++m_revision;
    Q_EMIT revisionChanged();
}

void AppStore::setLoaded() {
    if (m_loaded) return;
    m_loaded = true;
    Q_EMIT loadedChanged();
}

void AppStore::clearReminderKeys(const QString &taskId) {
    // The underscore belongs to the prefix so that clearing task "ab" leaves the keys of task
    // "abc" alone: "abc_1" does not start with "ab_".
    const QString prefix = taskId + QLatin1Char('_');
    QSet<QString> kept;
    for (const QString &key : std::as_const(m_notifiedTaskIds)) {
        if (!key.startsWith(prefix)) kept.insert(key);
    }
    if (kept.size() == m_notifiedTaskIds.size()) return;
    m_notifiedTaskIds = std::move(kept);
    Q_EMIT notifiedTaskIdsChanged();
}

void AppStore::applySyncRule() {
    // The signal goes out even when nobody is signed in; the trigger needs a user and a callback.
    // Edits call this after the store and lists hold the change. loadAllData and
    // applyRecordChanges do not, so taking in changes made elsewhere does not itself ask for a
    // sync.
    Q_EMIT changedHere();
    if (!m_user.isEmpty() && m_syncTrigger) m_syncTrigger();
}

// ---------------------------------------------------------------------------
// Loading

Status AppStore::loadAllData() {
    // All five reads finish before any list is assigned, so one failed read leaves every old list
    // as it was.
    auto projects = m_records.getProjects();
    auto tags = m_records.getTags();
    auto tasks = m_records.getTasks();
    auto subtasks = m_records.getSubtasks();
    // Attachments without their content: a file is read back from the
    // record store when it is needed (an export, an undo, a sync).
    auto attachments = m_records.getAttachmentsWithoutContent();
    // Only the first failure in this order is logged and returned.
    for (const QString *error :
         {projects.ok() ? nullptr : &projects.error(), tags.ok() ? nullptr : &tags.error(),
          tasks.ok() ? nullptr : &tasks.error(), subtasks.ok() ? nullptr : &subtasks.error(),
          attachments.ok() ? nullptr : &attachments.error()}) {
        if (error) {
            qCWarning(lcEngine).noquote() << "Failed to load store data:" << *error;
            setLoaded();  // the screens show what there is rather than wait for ever
            return failure(*error);
        }
    }
    // A task whose due moment or reminders changed elsewhere (another copy of
    // the program, the command line, a sync) may remind again, exactly as after
    // an edit in this window.
    QStringList rescheduled;
    QHash<QString, const Task *> before;
    // The map points into m_tasks, so the comparison has to be done before setTasks replaces that
    // list.
    before.reserve(m_tasks.size());
    for (const Task &t : std::as_const(m_tasks)) before.insert(t.id, &t);
    for (const Task &fresh : std::as_const(tasks.value())) {
        const Task *old = before.value(fresh.id);
        // A task not held before has nothing to compare with and is passed over; on the first load
        // that goes for all of them.
        if (old && (old->due_date != fresh.due_date || old->due_time != fresh.due_time ||
                    old->reminder_1 != fresh.reminder_1 || old->reminder_2 != fresh.reminder_2))
            rescheduled.append(fresh.id);
    }
    setProjects(std::move(projects).value());
    setTags(std::move(tags).value());
    setTasks(std::move(tasks).value());
    // Done after setTasks, so that whoever reacts to the cleared keys finds the new due moments in
    // the list.
    for (const QString &id : std::as_const(rescheduled)) clearReminderKeys(id);
    setSubtasks(std::move(subtasks).value());
    setAttachments(std::move(attachments).value());
    // The list signals above go out while later lists are still old; the revision changes once all
    // five are new.
    bumpRevision();
    setLoaded();
    return success();
}

namespace {

// `list` without the records `drop` names and with `written` in place of
// their former copies, each where a read of the record store would put it.
// Every save renews a record's created_at, so a written record is the
// newest: last in a list read oldest first, first of its priority in the
// task list (newest first within each priority). The others keep their
// order. Answers whether anything changed.
template <typename T, typename Drop>
bool merge(QList<T> &list, QList<T> written, Drop drop) {
    if (written.isEmpty() && std::none_of(list.cbegin(), list.cend(), drop)) return false;
    // A later insert overwrites an earlier one: written as a, b, a the map holds a at 2 and b at
    // 1, and the loop below keeps b and the second a. Moving a record out is harmless there, since
    // each position is read before its own move and not again.
    QHash<QString, qsizetype> latest;  // the last copy of each id written
    latest.reserve(written.size());
    for (qsizetype i = 0; i < written.size(); ++i) latest.insert(written.at(i).id, i);
    QList<T> fresh;
    fresh.reserve(latest.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (latest.value(written.at(i).id) == i && !drop(written.at(i))) fresh.append(std::move(written[i]));
    }
    QList<T> out;
    out.reserve(list.size() + fresh.size());
    // latest also names written records that drop refuses. For those the old copy goes and the new
    // one was not taken into fresh either, so a removal wins over a write of the same id.
    auto keep = [&](const T &r) { return !latest.contains(r.id) && !drop(r); };
    if constexpr (std::is_same_v<T, Task>) {
        std::reverse(fresh.begin(), fresh.end());  // the last written is the newest
        // The sort must be stable to keep the newest first within a priority. Written x with
        // priority 1, y with 3 and z with 1, the reversal gives z, y, x and the sort y, z, x.
        std::stable_sort(fresh.begin(), fresh.end(),
                         [](const Task &a, const Task &b) { return a.priority > b.priority; });
        // Merges two runs that must both be in descending priority. The test with >= puts a fresh
        // task ahead of kept ones of equal priority: y(3), z(1), x(1) merged into a(3), b(1) gives
        // y, a, z, x, b.
        auto next = fresh.begin();
        for (const Task &t : std::as_const(list)) {
            if (!keep(t)) continue;
            for (; next != fresh.end() && next->priority >= t.priority; ++next) out.append(std::move(*next));
            out.append(t);
        }
        // What is left has a lower priority than every task kept, or there was none to keep.
        for (; next != fresh.end(); ++next) out.append(std::move(*next));
    } else {
        for (const T &r : std::as_const(list)) {
            if (keep(r)) out.append(r);
        }
        for (T &r : fresh) out.append(std::move(r));
    }
    // With nothing fresh and the same length, no old record was left out. This happens when the
    // written records were all dropped and the list held none of them.
    if (fresh.isEmpty() && out.size() == list.size()) return false;
    list = std::move(out);
    return true;
}

}  // namespace

// Brings the lists in line with changes the record store already holds; it saves nothing itself.
// New lists are worked out on copies first, then set, and the selection and filter follow.
void AppStore::applyRecordChanges(RecordChanges changes) {
    if (changes.isEmpty()) return;
    QList<Project> projects = m_projects;
    // Only the written records are moved out of changes. The sets of removed ids stay whole, as
    // the lambdas read them during the merge and the steps at the end read them again.
    const bool projectsChanged = merge(projects, std::move(changes.projects), [&](const Project &p) {
        return changes.removedProjects.contains(p.id);
    });
    QList<Tag> tags = m_tags;
    const bool tagsChanged = merge(tags, std::move(changes.tags),
                                   [&](const Tag &t) { return changes.removedTags.contains(t.id); });

    // As after a reload: a task whose due moment or reminders changed may remind again.
    QStringList rescheduled;
    QHash<QString, const Task *> before;
    if (!changes.tasks.isEmpty()) {
        before.reserve(m_tasks.size());
        for (const Task &t : std::as_const(m_tasks)) before.insert(t.id, &t);
    }
    // This has to come before the merge of the tasks, which moves changes.tasks away.
    for (const Task &fresh : changes.tasks) {
        const Task *old = before.value(fresh.id);
        if (old && (old->due_date != fresh.due_date || old->due_time != fresh.due_time ||
                    old->reminder_1 != fresh.reminder_1 || old->reminder_2 != fresh.reminder_2))
            rescheduled.append(fresh.id);
    }
    QList<Task> tasks = m_tasks;
    bool tasksChanged = false;
    // Runs before the merge, so that a written copy of the same task replaces the one changed here
    // and keeps the project it was written with.
    if (!changes.unprojectedTasks.isEmpty()) {
        for (Task &t : tasks) {
            if (t.project_id && changes.unprojectedTasks.contains(t.id)) {
                t.project_id.reset();
                tasksChanged = true;
            }
        }
    }
    // The merge stands on the left of || so that it runs even when tasksChanged is already true;
    // the other way round it would be skipped and the written and removed tasks lost.
    tasksChanged = merge(tasks, std::move(changes.tasks),
                         [&](const Task &t) { return changes.removedTasks.contains(t.id); }) ||
                   tasksChanged;
    QList<Subtask> subtasks = m_subtasks;
    const bool subtasksChanged = merge(subtasks, std::move(changes.subtasks), [&](const Subtask &r) {
        return changes.removedSubtasks.contains(r.id);
    });
    // Attachments are kept without their content, as the load keeps them.
    for (Attachment &a : changes.attachments) a.content.reset();
    QList<Attachment> attachments = m_attachments;
    const bool attachmentsChanged =
        merge(attachments, std::move(changes.attachments),
              [&](const Attachment &r) { return changes.removedAttachments.contains(r.id); });

    // Projects and tags are set ahead of tasks, and tasks ahead of subtasks and attachments, so a
    // listener finds what a record refers to already in place.
    if (projectsChanged) setProjects(std::move(projects));
    if (tagsChanged) setTags(std::move(tags));
    if (tasksChanged) setTasks(std::move(tasks));
    for (const QString &id : std::as_const(rescheduled)) clearReminderKeys(id);
    for (const QString &id : std::as_const(changes.removedTasks)) clearReminderKeys(id);
    if (subtasksChanged) setSubtasks(std::move(subtasks));
    if (attachmentsChanged) setAttachments(std::move(attachments));
    // Neither the selection nor the filter may go on naming a removed record. A project's list
    // gives way to Inbox, a tag's to Today.
    if (changes.removedTasks.contains(m_selectedTaskId)) setSelectedTaskId(QString());
    if (m_listFilter.is(ListFilter::Kind::Project) && changes.removedProjects.contains(m_listFilter.id()))
        setListFilter(ListFilter::of(ListFilter::Kind::Inbox));
    if (m_listFilter.is(ListFilter::Kind::Tag) && changes.removedTags.contains(m_listFilter.id()))
        setListFilter(ListFilter::of(ListFilter::Kind::Today));
    bumpRevision();
}

// ---------------------------------------------------------------------------
// Projects

Result<Project> AppStore::addProject(const QString &name, const OptText &color, const OptText &icon,
                                     const OptText &parentId) {
    Project p;
    p.id = newId();
    p.name = name;
    p.color = color;
    p.icon = icon;
    p.parent_id = nonEmpty(parentId);
    // Saved before the list is touched: on failure no project appears that the store does not
    // have.
    if (Status s = m_records.saveProject(p); !s) return failure(s.error());
    QList<Project> projects = m_projects;
    // The end of the list is also where merge puts a written project.
    projects.append(p);
    setProjects(std::move(projects));
    bumpRevision();
    applySyncRule();
    return p;
}

Status AppStore::updateProject(Project project) {
    if (Status s = m_records.saveProject(project); !s) return s;
    // The project keeps its place here, while a copy that comes in through applyRecordChanges
    // moves to the end.
    setProjects(replacedById(m_projects, project));
    bumpRevision();
    applySyncRule();
    return success();
}

Status AppStore::deleteProject(QString id) {
    auto changes = m_records.deleteProject(id);
    if (!changes) return failure(changes.error());
    // The snapshot has to be built between the store's delete and applyRecordChanges: it needs the
    // ids the store answers and the records the lists still hold.
    UndoSnapshot before{UndoSnapshot::Kind::ProjectDeleted, {}, {}, {}, {}, {}};
    before.projects = placedOf(m_projects, changes.value().removedProjects);
    // These copies still carry their project_id, so restoring them links the tasks to the project
    // again.
    before.tasks = placedOf(m_tasks, changes.value().unprojectedTasks);
    applyRecordChanges(std::move(changes).value());
    applySyncRule();
    Q_EMIT undoableChange(before);
    return success();
}

// ---------------------------------------------------------------------------
// Tags

Result<Tag> AppStore::addTag(const QString &name, const OptText &color) {
    Tag t;
    t.id = newId();
    t.name = name;
    t.color = color;
    if (Status s = m_records.saveTag(t); !s) return failure(s.error());
    QList<Tag> tags = m_tags;
    tags.append(t);
    setTags(std::move(tags));
    bumpRevision();
    applySyncRule();
    return t;
}

Status AppStore::updateTag(Tag tag) {
    if (Status s = m_records.saveTag(tag); !s) return s;
    // An edited tag stays at its old position, as an edited project does.
    setTags(replacedById(m_tags, tag));
    bumpRevision();
    applySyncRule();
    return success();
}

Status AppStore::deleteTag(QString id) {
    auto changes = m_records.deleteTag(id);
    if (!changes) return failure(changes.error());
    UndoSnapshot before{UndoSnapshot::Kind::TagDeleted, {}, {}, {}, {}, {}};
    before.tags = placedOf(m_tags, changes.value().removedTags);
    // If this tag is the one being shown, the filter falls back to Today within this call. The
    // snapshot does not record the filter, so an undo brings back the tag but not the view.
    applyRecordChanges(std::move(changes).value());
    applySyncRule();
    Q_EMIT undoableChange(before);
    return success();
}

// ---------------------------------------------------------------------------
// Tasks

Result<Task> AppStore::addTask(const NewTask &args) {
    Task t;
    t.id = newId();
    t.title = args.title;
    t.description = args.description;
    t.due_date = nonEmpty(args.due_date);
    t.due_time = nonEmpty(args.due_time);
    t.priority = args.priority;
    t.status = 0;
    t.project_id = nonEmpty(args.project_id);
    t.pomodoro_count = 0;
    t.recurrence = args.recurrence;
    t.recurrence_interval = args.recurrence_interval;
    t.recurrence_end_date = nonEmpty(args.recurrence_end_date);
    t.reminder_1 = args.reminder_1;
    t.reminder_2 = args.reminder_2;
    if (Status s = m_records.saveTask(t); !s) return failure(s.error());
    QList<Task> tasks;
    // The new task goes to the very front whatever its priority, unlike in merge, which puts a
    // written task first among those of its own priority.
    tasks.reserve(m_tasks.size() + 1);
    tasks.append(t);
    tasks.append(m_tasks);
    setTasks(std::move(tasks));
    bumpRevision();
    applySyncRule();
    return t;
}

Status AppStore::updateTask(Task task) {
    // A task moved to another day or project can be moved back.
    UndoSnapshot before{UndoSnapshot::Kind::TaskMoved, {}, {}, {}, {}, {}};
    // The old task is copied with its position before the list is replaced. Both sides pass
    // through nonEmpty, so going from one kind of absent date or project to another is not a move.
    for (qsizetype i = 0; i < m_tasks.size(); ++i) {
        const Task &old = m_tasks.at(i);
        if (old.id == task.id && (nonEmpty(old.due_date) != nonEmpty(task.due_date) ||
                                  nonEmpty(old.project_id) != nonEmpty(task.project_id)))
            before.tasks.append({i, old});
    }
    if (Status s = m_records.saveTask(task); !s) return s;
    setTasks(replacedById(m_tasks, task));
    // Any edit clears the keys, even one that leaves the due moment alone; the load and
    // applyRecordChanges compare the fields first.
    clearReminderKeys(task.id);
    bumpRevision();
    applySyncRule();
    // Emitted last, so that a listener that undoes at once finds the edit already in the store and
    // the list.
    if (!before.tasks.isEmpty()) Q_EMIT undoableChange(before);
    return success();
}

Status AppStore::deleteTask(QString id) {
    // The undo puts the files back whole: their content, which the list
    // does not hold, is read before the delete takes them.
    QList<Attachment> files;
    // The store is read only if the list shows a file of this task. If that read fails the delete
    // does not start, as the undo could not give the files back.
    if (std::any_of(m_attachments.cbegin(), m_attachments.cend(),
                    [&](const Attachment &a) { return a.task_id == id; })) {
        auto stored = m_records.getAttachments(id);
        if (!stored) return failure(stored.error());
        files = std::move(stored).value();
    }
    auto changes = m_records.deleteTask(id);
    if (!changes) return failure(changes.error());
    UndoSnapshot before{UndoSnapshot::Kind::TaskDeleted, {}, {}, {}, {}, {}};
    before.tasks = placedOf(m_tasks, changes.value().removedTasks);
    before.subtasks = placedOf(m_subtasks, changes.value().removedSubtasks);
    before.attachments = placedOf(m_attachments, changes.value().removedAttachments);
    // The places come from the list and the content from the store, matched by id. A file not
    // found among those read stays without content.
    for (Placed<Attachment> &p : before.attachments) {
        if (const Attachment *full = findById(files, p.record.id)) p.record = *full;
    }
    applyRecordChanges(std::move(changes).value());
    applySyncRule();
    if (!before.tasks.isEmpty()) Q_EMIT undoableChange(before);
    return success();
}

Status AppStore::toggleTaskStatus(QString id) {
    // An unknown id counts as success and changes nothing. The pointer leads into m_tasks and is
    // used only until setTasks below; the edit is made on a copy.
    const Task *found = findTask(id);
    if (!found) return success();
    Task next = *found;
    const bool recurring = !found->recurrence.isEmpty() && found->recurrence != QStringLiteral("none");
    if (found->status == 0 && recurring) {
        // Completing one occurrence of a series moves the task to the next one.
        const QDateTime now = m_clock.now();
        // A recurring task without a due date counts from today by the store's clock.
        const QString start = found->due_date ? *found->due_date : formatLocalDate(now);
        const QString nextDate =
            nextOccurrenceDate(start, found->recurrence, found->recurrence_interval, now);
        // The dates are compared as text, which works only for a form that sorts in date order. An
        // occurrence falling on the end date itself still takes place, as only a later one ends
        // the series.
        if (hasValue(found->recurrence_end_date) && nextDate > *found->recurrence_end_date)
            next.status = 1;  // the series is over; the date stays where it was
        else
            next.due_date = nextDate;
    } else {
        // Any status other than 0 goes back to 0.
        next.status = found->status == 0 ? 1 : 0;
    }
    // Completing (or rolling a series forward) can be undone; reopening is its own undo.
    UndoSnapshot before{UndoSnapshot::Kind::TaskCompleted, {}, {}, {}, {}, {}};
    // The difference of the two pointers is the task's index, 2 for the third task. It is valid
    // only while found still points into the current list, hence before setTasks.
    if (found->status == 0)
        before.tasks.append({static_cast<qsizetype>(found - m_tasks.constData()), *found});
    if (Status s = m_records.saveTask(next); !s) return s;
    setTasks(replacedById(m_tasks, next));
    // A series moved to its next date can remind again. The id is this method's own copy: a
    // reference into the old list's record might no longer be valid here.
    clearReminderKeys(id);
    bumpRevision();
    applySyncRule();
    if (!before.tasks.isEmpty()) Q_EMIT undoableChange(before);
    return success();
}

// ---------------------------------------------------------------------------
// Subtasks and attachments

Result<Subtask> AppStore::addSubtask(QString taskId, QString title) {
    Subtask s;
    s.id = newId();
    s.task_id = taskId;
    s.title = title;
    s.status = 0;
    if (Status st = m_records.saveSubtask(s); !st) return failure(st.error());
    QList<Subtask> subtasks = m_subtasks;
    subtasks.append(s);
    // Going through the setter also drops the index, so the next subtasksOf includes the new
    // subtask.
    setSubtasks(std::move(subtasks));
    bumpRevision();
    applySyncRule();
    return s;
}

Status AppStore::updateSubtask(Subtask subtask) {
    if (Status s = m_records.saveSubtask(subtask); !s) return s;
    setSubtasks(replacedById(m_subtasks, subtask));
    bumpRevision();
    applySyncRule();
    return success();
}

Status AppStore::toggleSubtaskStatus(QString id) {
    const Subtask *found = findById(m_subtasks, id);
    if (!found) return success();
    Subtask next = *found;
    next.status = found->status == 0 ? 1 : 0;
    // updateSubtask does the saving, the list and the sync rule; no snapshot is emitted, as a
    // second toggle reverses the first between 0 and 1.
    return updateSubtask(next);
}

Status AppStore::deleteSubtask(QString id) {
    auto changes = m_records.deleteSubtask(id);
    if (!changes) return failure(changes.error());
    UndoSnapshot before{UndoSnapshot::Kind::SubtaskDeleted, {}, {}, {}, {}, {}};
    before.subtasks = placedOf(m_subtasks, changes.value().removedSubtasks);
    applyRecordChanges(std::move(changes).value());
    applySyncRule();
    // A subtask that the store removed but the list did not hold leaves nothing to put back, so no
    // undo is offered.
    if (!before.subtasks.isEmpty()) Q_EMIT undoableChange(before);
    return success();
}

namespace {

// Each record back at its former place: one that still exists is replaced
// where it stands, a removed one is inserted at its old index (in ascending
// order, so the places come out as they were).
template <typename T>
QList<T> putBack(QList<T> list, const QList<Placed<T>> &placed) {
    // Ascending order matters: with b and c gone from a, b, c, d, inserting b at 1 and then c at 2
    // into a, d gives a, b, c, d, while c first would give a, b, d, c.
    QList<Placed<T>> sorted = placed;
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
    // If the list has shrunk meanwhile the index is held to its length: a former place 5 in a list
    // of 2 becomes 2, the end.
    for (const Placed<T> &p : std::as_const(sorted)) {
        const auto it =
            std::find_if(list.begin(), list.end(), [&](const T &r) { return r.id == p.record.id; });
        if (it != list.end())
            *it = p.record;
        else
            list.insert(qBound<qsizetype>(0, p.index, list.size()), p.record);
    }
    return list;
}

template <typename T>
QList<T> recordsOf(const QList<Placed<T>> &placed) {
    QList<T> out;
    for (const Placed<T> &p : placed) out.append(p.record);
    return out;
}

}  // namespace

// Works in two halves: contents, without places, goes to the record store, and the placed copies
// then go into the lists. Both halves must leave out the same records, or store and lists would
// differ.
Status AppStore::restoreSnapshot(const UndoSnapshot &snapshot) {
    BackupContents contents;
    contents.projects = recordsOf(snapshot.projects);
    contents.tags = recordsOf(snapshot.tags);
    contents.tasks = recordsOf(snapshot.tasks);
    contents.subtasks = recordsOf(snapshot.subtasks);
    contents.attachments = recordsOf(snapshot.attachments);
    // A subtask or attachment whose task is gone meanwhile stays gone.
    QSet<QString> taskIds;
    // Tasks about to be restored count as present, so that the subtasks and files of a deleted
    // task come back with it.
    for (const Task &t : std::as_const(m_tasks)) taskIds.insert(t.id);
    for (const Task &t : std::as_const(contents.tasks)) taskIds.insert(t.id);
    contents.subtasks.removeIf([&](const Subtask &s) { return !taskIds.contains(s.task_id); });
    contents.attachments.removeIf([&](const Attachment &a) { return !taskIds.contains(a.task_id); });
    // A task of a project deleted meanwhile keeps no project.
    QSet<QString> projectIds;
    for (const Project &p : std::as_const(m_projects)) projectIds.insert(p.id);
    for (const Project &p : std::as_const(contents.projects)) projectIds.insert(p.id);
    // A working copy, as the snapshot is const. The store and the list both take their tasks from
    // it, so both see the cleared project.
    QList<Placed<Task>> tasks = snapshot.tasks;
    for (Placed<Task> &p : tasks) {
        if (p.record.project_id && !projectIds.contains(*p.record.project_id)) p.record.project_id.reset();
    }
    contents.tasks = recordsOf(tasks);

    // The attachments in contents still have their content here, and the store needs it. A failure
    // leaves the lists as they were.
    if (Status s = restoreRecords(m_records, contents); !s) return s;
    // The filter is repeated on the placed records, because contents has lost the indexes that
    // putBack needs.
    QList<Placed<Subtask>> subtasks = snapshot.subtasks;
    subtasks.removeIf([&](const Placed<Subtask> &p) { return !taskIds.contains(p.record.task_id); });
    QList<Placed<Attachment>> attachments = snapshot.attachments;
    attachments.removeIf([&](const Placed<Attachment> &p) { return !taskIds.contains(p.record.task_id); });
    // Only after the save may the content go; the list holds attachments without it.
    for (Placed<Attachment> &p : attachments) p.record.content.reset();
    if (!snapshot.projects.isEmpty()) setProjects(putBack(m_projects, snapshot.projects));
    if (!snapshot.tags.isEmpty()) setTags(putBack(m_tags, snapshot.tags));
    if (!tasks.isEmpty()) setTasks(putBack(m_tasks, tasks));
    if (!subtasks.isEmpty()) setSubtasks(putBack(m_subtasks, subtasks));
    if (!attachments.isEmpty()) setAttachments(putBack(m_attachments, attachments));
    // A restored task may have its former due moment again, so its reminders may fire again.
    for (const Placed<Task> &p : std::as_const(tasks)) clearReminderKeys(p.record.id);
    bumpRevision();
    // The restored records sync like any edit. No undoableChange follows, so an undo cannot itself
    // be undone this way.
    applySyncRule();
    return success();
}

Result<Attachment> AppStore::addAttachment(QString taskId, QString name, const OptText &type,
                                           const OptInt &size, const QString &content) {
    Attachment a;
    a.id = newId();
    a.task_id = taskId;
    a.name = name;
    a.type = type;
    a.size = size;
    a.content = content;
    if (Status s = m_records.saveAttachment(a); !s) return failure(s.error());
    QList<Attachment> attachments = m_attachments;
    attachments.append(a);
    // Only the list's copy loses the content; the record saved above and the one returned keep it.
    attachments.last().content.reset();
    setAttachments(std::move(attachments));
    bumpRevision();
    applySyncRule();
    return a;
}

// Emits no undoableChange, unlike the other deletes here, so the content is not read beforehand
// either.
Status AppStore::deleteAttachment(QString id) {
    auto changes = m_records.deleteAttachment(id);
    if (!changes) return failure(changes.error());
    applyRecordChanges(std::move(changes).value());
    applySyncRule();
    return success();
}

// ---------------------------------------------------------------------------
// Confirmation dialog

QVariantMap AppStore::confirmDialogMap() const {
    // The callback is left out of the map; it is reached through confirmDialogAccept. Absent
    // labels go out as empty strings.
    return {
        {QStringLiteral("isOpen"), m_confirm.isOpen},
        {QStringLiteral("title"), m_confirm.title},
        {QStringLiteral("message"), m_confirm.message},
        {QStringLiteral("confirmLabel"), m_confirm.confirmLabel.value_or(QString())},
        {QStringLiteral("cancelLabel"), m_confirm.cancelLabel.value_or(QString())},
    };
}

void AppStore::showConfirmDialog(ConfirmDialogState options) {
    m_confirm = std::move(options);
    // Set here whatever the options say. A dialog still open is replaced, and its action is
    // dropped without being run.
    m_confirm.isOpen = true;
    if (!m_confirm.onConfirm) m_confirm.onConfirm = [] {};
    Q_EMIT confirmDialogChanged();
}

void AppStore::closeConfirmDialog() {
    // A second close sends no signal. The callback stays stored but cannot run, as accepting needs
    // an open dialog.
    if (!m_confirm.isOpen) return;
    m_confirm.isOpen = false;
    Q_EMIT confirmDialogChanged();
}

void AppStore::confirmDialogAccept() {
    // A second accept ends here, because the first closed the dialog before running its action; a
    // double click runs it once.
    if (!m_confirm.isOpen) return;
    // The dialog is gone before the confirmed action changes any list, and an
    // action that opens a new dialog is not closed by this one.
    const std::function<void()> action = m_confirm.onConfirm;
    // The action was copied because a listener, or the action itself, may call showConfirmDialog
    // and overwrite the stored callback while it is still needed.
    closeConfirmDialog();
    if (action) action();
}

}  // namespace vantrel
