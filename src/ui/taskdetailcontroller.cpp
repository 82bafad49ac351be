/*
 * Feeds the detail panel from the task selected in the store and writes the panel's edits back.
 * Getters look the task up anew through task() and turn missing values into defaults the panel can
 * show. Edits go the other way through edit(), which changes a copy of the task and passes it to
 * save(). The store's change signals lead to onStoreChanged(), which refreshes the subtask rows
 * and announces taskChanged. Typed text that isn't stored yet, such as the time entry and the new
 * subtask's title, lives here until it is committed.
 */
#include "taskdetailcontroller.h"

#include "addtaskform.h"
#include "catalogue.h"
#include "clock.h"
#include "confirmdeletion.h"
#include "dates.h"
#include "projecttree.h"
#include "rebind.h"
#include "taskdetaillinks.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>

Q_LOGGING_CATEGORY(lcTaskDetail, "vantrel.ui")

namespace vantrel {

namespace {

QString optMinutes(const OptInt &v) {
    return v.has_value() ? QString::number(*v) : QString();
}

// The reverse of optMinutes(): "30" gives 30, and text that isn't a whole number, the empty text
// included, gives no value, which is how a reminder is switched off.
OptInt minutesFrom(const QString &text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? OptInt(n) : OptInt();
}

OptText nonEmpty(const QString &v) {
    return v.isEmpty() ? OptText() : OptText(v);
}

QVariantMap choice(const QVariant &value, const QString &text) {
    return {{QStringLiteral("value"), value}, {QStringLiteral("text"), text}};
}

}  // namespace

TaskDetailController::TaskDetailController(QObject *parent)
    : QObject(parent), m_subtasks(new RowListModel({"subtaskId", "title", "done"}, this)) {}

// Stops at once when rebind() answers false. With a null store it still runs the refresh at the
// end, so the panel empties instead of showing the old store's task.
void TaskDetailController::setStore(AppStore *store) {
    if (!rebind(m_store, store, this)) return;
    m_projectChoices.reset();
    if (m_store) {
        for (auto sig : {&AppStore::tasksChanged, &AppStore::selectedTaskIdChanged})
            connect(m_store, sig, this, &TaskDetailController::onStoreChanged);
        connect(m_store, &AppStore::subtasksChanged, this, &TaskDetailController::refreshSubtasks);
        connect(m_store, &AppStore::projectsChanged, this, [this] {
            // The cache goes first: listeners of choicesChanged read projectChoices() again and
            // would otherwise get the old list.
            m_projectChoices.reset();
            Q_EMIT choicesChanged();
        });
        connect(m_store, &AppStore::languageChanged, this, [this] {
            m_projectChoices.reset();
            Q_EMIT choicesChanged();
            // focusLabel holds translated text but is announced by taskChanged, so a new language
            // has to send that signal as well.
            Q_EMIT taskChanged();
        });
    }
    onStoreChanged();
    Q_EMIT storeChanged();
    Q_EMIT choicesChanged();
}

void TaskDetailController::setHost(HostServices *host) {
    if (!rebind(m_host, host, this)) return;
    Q_EMIT hostChanged();
}

// Null without a store, without a selection, or when findTask() finds nothing. Callers check for
// that, and a non-null answer also tells them that m_store is set.
const Task *TaskDetailController::task() const {
    if (!m_store || m_store->selectedTaskId().isEmpty()) return nullptr;
    return m_store->findTask(m_store->selectedTaskId());
}

// A store signal may have nothing to do with the time, so the entry is overwritten just when the
// task or its stored time differs from what was last shown. Half-typed text such as "14:3" thus
// survives a change of the title.
void TaskDetailController::onStoreChanged() {
    const Task *t = task();
    const QString id = t ? t->id : QString();
    const OptText dueTime = t ? t->due_time : OptText();
    // The time entry follows the task: another task, or a new stored time.
    if (id != m_shownTaskId || dueTime != m_shownDueTime) {
        m_shownTaskId = id;
        m_shownDueTime = dueTime;
        setTimeEntry(dueTime.value_or(QString()));
    }
    refreshSubtasks();
    Q_EMIT taskChanged();
}

void TaskDetailController::refreshSubtasks() {
    QList<QVariantMap> rows;
    if (const Task *t = task()) {
        for (const Subtask &s : m_store->subtasksOf(t->id)) {
            rows.append({{QStringLiteral("id"), s.id},
                         {QStringLiteral("subtaskId"), s.id},
                         {QStringLiteral("title"), s.title},
                         {QStringLiteral("done"), s.status == 1}});
        }
    }
    m_subtasks->setRows(std::move(rows));
}

QString TaskDetailController::taskId() const {
    const Task *t = task();
    return t ? t->id : QString();
}

QString TaskDetailController::title() const {
    const Task *t = task();
    return t ? t->title : QString();
}

QString TaskDetailController::notes() const {
    const Task *t = task();
    return t ? t->description.value_or(QString()) : QString();
}

QVariantList TaskDetailController::noteRuns() const {
    return noteRunsForQml(notes());
}

QString TaskDetailController::projectId() const {
    const Task *t = task();
    return t ? t->project_id.value_or(QString()) : QString();
}

QString TaskDetailController::dueDate() const {
    const Task *t = task();
    return t && hasValue(t->due_date) ? dayOf(*t->due_date) : QString();
}

void TaskDetailController::setTimeEntry(const QString &text) {
    if (m_timeEntry == text) return;
    m_timeEntry = text;
    Q_EMIT timeEntryChanged();
}

int TaskDetailController::priority() const {
    const Task *t = task();
    return t ? static_cast<int>(t->priority) : 0;
}

// An empty stored value reads as "none", which is also a value in recurrenceChoices() and the word
// showEndDate() tests for.
QString TaskDetailController::recurrence() const {
    const Task *t = task();
    return t && !t->recurrence.isEmpty() ? t->recurrence : QStringLiteral("none");
}

// A stored 0 or negative number is shown as 1, without changing the task.
int TaskDetailController::interval() const {
    const Task *t = task();
    return t && t->recurrence_interval >= 1 ? static_cast<int>(t->recurrence_interval) : 1;
}

QString TaskDetailController::endDate() const {
    const Task *t = task();
    return t ? t->recurrence_end_date.value_or(QString()) : QString();
}

QString TaskDetailController::reminder1() const {
    const Task *t = task();
    return t ? optMinutes(t->reminder_1) : QString();
}

QString TaskDetailController::reminder2() const {
    const Task *t = task();
    return t ? optMinutes(t->reminder_2) : QString();
}

QString TaskDetailController::focusLabel() const {
    const Task *t = task();
    if (!t || !m_store) return {};
    return translate(QStringLiteral("focus_pomodoro"), m_store->language()) + QStringLiteral(" (") +
           QString::number(t->pomodoro_count) + QStringLiteral(")");
}

// Modes other than "preview" count as "edit", so m_notesMode holds one of these two words.
void TaskDetailController::setNotesMode(const QString &mode) {
    const QString m = mode == QLatin1String("preview") ? mode : QStringLiteral("edit");
    if (m_notesMode == m) return;
    m_notesMode = m;
    Q_EMIT notesModeChanged();
}

void TaskDetailController::setNewSubtaskText(const QString &text) {
    if (m_newSubtaskText == text) return;
    m_newSubtaskText = text;
    Q_EMIT newSubtaskTextChanged();
}

// The inbox comes first with an empty value, which setProject() turns back into no project. The
// finished list is kept in m_projectChoices, which is mutable because this getter is const;
// setStore() and the store's project and language signals clear it.
QVariantList TaskDetailController::projectChoices() const {
    if (m_projectChoices) return *m_projectChoices;
    const QString lang = m_store ? m_store->language() : QString();
    QVariantList out{choice(QString(), translate(QStringLiteral("inbox"), lang))};
    if (m_store) {
        for (const ProjectChoice &c : orderProjectTree(m_store->projects())) out.append(choice(c.id, c.name));
    }
    m_projectChoices = out;
    return out;
}

QVariantList TaskDetailController::priorityChoices() const {
    const QString lang = m_store ? m_store->language() : QString();
    return {choice(0, translate(QStringLiteral("priority_label_none"), lang)),
            choice(1, translate(QStringLiteral("priority_low"), lang)),
            choice(2, translate(QStringLiteral("priority_medium"), lang)),
            choice(3, translate(QStringLiteral("priority_high"), lang))};
}

QVariantList TaskDetailController::recurrenceChoices() const {
    const QString lang = m_store ? m_store->language() : QString();
    QVariantList out;
    // The word is both the stored value and the end of its catalogue key: "daily" is looked up as
    // "recurrence_daily".
    for (const char *kind : {"none", "daily", "weekly", "monthly", "weekdays", "custom"})
        out.append(choice(QString::fromLatin1(kind),
                          translate(QStringLiteral("recurrence_") + QString::fromLatin1(kind), lang)));
    return out;
}

// Values are minutes as text, as minutesFrom() reads them: "1440" is a day (24 * 60). The empty
// value means no reminder, while "0" is a reminder that is set.
QVariantList TaskDetailController::reminderChoices() const {
    const QString lang = m_store ? m_store->language() : QString();
    return {choice(QString(), translate(QStringLiteral("reminder_none"), lang)),
            choice(QStringLiteral("0"), translate(QStringLiteral("reminder_exact"), lang)),
            choice(QStringLiteral("5"), translate(QStringLiteral("reminder_5m"), lang)),
            choice(QStringLiteral("30"), translate(QStringLiteral("reminder_30m"), lang)),
            choice(QStringLiteral("60"), translate(QStringLiteral("reminder_1h"), lang)),
            choice(QStringLiteral("1440"), translate(QStringLiteral("reminder_1d"), lang))};
}

void TaskDetailController::save(const Task &changed) {
    if (const Status st = m_store->updateTask(changed); !st.ok())
        qCWarning(lcTaskDetail) << "Failed to save task:" << st.error();
}

// The common path of the field setters: copy the task, let the change alter the copy, hand the
// copy to the store. The store's own record isn't touched here, so a change takes effect through
// updateTask() or not at all. Without a task the call does nothing, and save() can rely on m_store
// being set.
template <typename F>
void TaskDetailController::edit(F &&change) {
    const Task *t = task();
    if (!t) return;
    Task copy = *t;
    change(copy);
    save(copy);
}

void TaskDetailController::setTitle(const QString &title) {
    edit([&](Task &t) { t.title = title; });
}

void TaskDetailController::setNotes(const QString &notes) {
    edit([&](Task &t) { t.description = notes; });
}

void TaskDetailController::setProject(const QString &projectId) {
    edit([&](Task &t) { t.project_id = nonEmpty(projectId); });
}

void TaskDetailController::setDueDate(const QString &date) {
    // Only a real date is stored; anything else leaves the task as it is.
    if (!date.isEmpty() && !isValidLocalDate(date)) return;
    edit([&](Task &t) { t.due_date = nonEmpty(date); });
}

// Compares the entry with the stored time first, so leaving the field untouched writes nothing. An
// emptied field clears the time and leaves the due date alone. Example: "14:30" on a task without
// a date stores the time and today's date in one update.
void TaskDetailController::commitTime() {
    const Task *t = task();
    if (!t || m_timeEntry == t->due_time.value_or(QString())) return;
    const QString entry = m_timeEntry;
    if (!entry.isEmpty() && !isValidTimeOfDay(entry)) {
        // Not a time: the entry goes back to the stored one.
        setTimeEntry(t->due_time.value_or(QString()));
        return;
    }
    const QString today = formatLocalDate(m_store->clock().now().date());
    edit([&](Task &copy) {
        copy.due_time = nonEmpty(entry);
        if (!entry.isEmpty() && !hasValue(copy.due_date)) copy.due_date = today;
    });
}

void TaskDetailController::setPriority(int priority) {
    edit([&](Task &t) { t.priority = priority; });
}

void TaskDetailController::setRecurrence(const QString &recurrence) {
    edit([&](Task &t) { t.recurrence = recurrence; });
}

void TaskDetailController::setIntervalText(const QString &text) {
    const qint64 n = intervalFromText(text);
    edit([&](Task &t) { t.recurrence_interval = n; });
}

// Same rule as for the due date: empty text clears it, an invalid date changes nothing.
void TaskDetailController::setEndDate(const QString &date) {
    if (!date.isEmpty() && !isValidLocalDate(date)) return;
    edit([&](Task &t) { t.recurrence_end_date = nonEmpty(date); });
}

void TaskDetailController::setReminder1(const QString &minutes) {
    edit([&](Task &t) { t.reminder_1 = minutesFrom(minutes); });
}

void TaskDetailController::setReminder2(const QString &minutes) {
    edit([&](Task &t) { t.reminder_2 = minutesFrom(minutes); });
}

// Answers true when the subtask was stored. The typed text is cleared just then, so after a
// failure it is still there to try again; text of nothing but spaces adds nothing.
bool TaskDetailController::addSubtask() {
    const Task *t = task();
    const QString text = m_newSubtaskText.trimmed();
    if (!t || text.isEmpty()) return false;
    const auto added = m_store->addSubtask(t->id, text);
    if (!added.ok()) {
        qCWarning(lcTaskDetail) << "Failed to add subtask:" << added.error();
        return false;
    }
    setNewSubtaskText(QString());
    return true;
}

void TaskDetailController::toggleSubtask(const QString &subtaskId) {
    if (!m_store) return;
    if (const Status st = m_store->toggleSubtaskStatus(subtaskId); !st.ok())
        qCWarning(lcTaskDetail) << "Failed to toggle subtask:" << st.error();
}

void TaskDetailController::requestDeleteSubtask(const QString &subtaskId) {
    askToDelete(
        m_store, QStringLiteral("confirm_delete_subtask"),
        [subtaskId](AppStore &store) { return store.deleteSubtask(subtaskId); }, "Failed to delete subtask:");
}

void TaskDetailController::startFocus() {
    const Task *t = task();
    if (!t) return;
    m_store->startPomodoro(t->id);
    m_store->setListFilter(ListFilter::of(ListFilter::Kind::Pomodoro));
}

// The id is copied into the callback because the pointer from task() may be gone by the time it
// runs. The last callback clears the selection, after which task() answers null and the panel has
// no task to show.
void TaskDetailController::requestDelete() {
    const Task *t = task();
    if (!t) return;
    askToDelete(
        m_store, QStringLiteral("confirm_delete_task"),
        [id = t->id](AppStore &store) { return store.deleteTask(id); },
        "Failed to delete task:", [](AppStore &store) { store.setSelectedTaskId(QString()); });
}

void TaskDetailController::close() {
    if (m_store) m_store->setSelectedTaskId(QString());
}

void TaskDetailController::openLink(const QString &target) {
    openExternalUrl(m_host, target);
}

// Entries skipped for other reasons (not a local file, a folder, unreadable, a failed store call)
// don't count in the answer, and they don't stop the files after them.
int TaskDetailController::dropFiles(const QList<QUrl> &urls) {
    const Task *t = task();
    if (!t) return 0;
    // Copied because addAttachment() changes the store while the loop still needs the id.
    const QString taskId = t->id;
    const QMimeDatabase mimes;
    int refused = 0;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile()) continue;
        // A first check by the reported size, so an oversized file is turned away without being
        // read. Exactly 2097152 bytes still passes.
        if (info.size() > kMaxAttachmentBytes) {
            ++refused;
            continue;
        }
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) continue;  // unreadable files are skipped without a message
        // One byte more than the limit is enough to notice a file that has grown: 2097153 bytes
        // read means too large, and no more than that is read into memory.
        const QByteArray bytes = file.read(kMaxAttachmentBytes + 1);
        if (bytes.size() > kMaxAttachmentBytes) {
            ++refused;  // grew since it was looked at
            continue;
        }
        const QString type = mimes.mimeTypeForFile(info).name();
        // The attachment is stored as a data URL. Base64 makes 4 characters of 3 bytes, so the
        // text is about a third longer than the size passed beside it, which is the raw byte
        // count.
        const QString content = QStringLiteral("data:") + type + QStringLiteral(";base64,") +
                                QString::fromLatin1(bytes.toBase64());
        const auto added =
            m_store->addAttachment(taskId, info.fileName(), nonEmpty(type), bytes.size(), content);
        if (!added.ok()) qCWarning(lcTaskDetail) << "Failed to store attachment:" << added.error();
    }
    return refused;
}

}  // namespace vantrel
