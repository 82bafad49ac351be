#pragma once

#include "listfilter.h"
#include "records.h"
#include "recordstore.h"
#include "result.h"
#include "undo.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace vantrel {

class Clock;
class Notifier;
class PageStorage;
class RecordStore;

// The focus timer's record.
struct PomodoroState {
    QString mode = QStringLiteral("work");    // "work", "shortBreak", "longBreak"
    QString status = QStringLiteral("idle");  // "idle", "running", "paused"
    int timeLeft = 1500;
    int totalDuration = 1500;
    OptText associatedTaskId;

    bool operator==(const PomodoroState &) const = default;
};

// Content of the confirmation dialog.
struct ConfirmDialogState {
    bool isOpen = false;
    QString title;
    QString message;
    std::function<void()> onConfirm = [] {};
    OptText confirmLabel;
    OptText cancelLabel;
};

// Arguments of addTask; everything after the title may be absent.
struct NewTask {
    QString title;
    OptText project_id;
    OptText due_date;
    qint64 priority = 0;
    QString description;
    OptText due_time;
    QString recurrence = QStringLiteral("none");
    qint64 recurrence_interval = 1;
    OptText recurrence_end_date;
    OptInt reminder_1;
    OptInt reminder_2;
};

// The one in-memory owner of everything the interface shows. One AppStore per
// process serves both windows. Every record action writes through the
// RecordStore first, then replaces the changed lists and emits their signals,
// then applies the sync rule. A failed write leaves the state untouched and
// comes back to the caller as an error.
class AppStore : public QObject {
    Q_OBJECT
    // The list filter's text form for QML (see ListFilter); C++ reads listFilter().
    Q_PROPERTY(QString activeFilter READ activeFilter WRITE setActiveFilter NOTIFY activeFilterChanged)
    // Empty text stands for "no task selected".
    Q_PROPERTY(
        QString selectedTaskId READ selectedTaskId WRITE setSelectedTaskId NOTIFY selectedTaskIdChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QVariantMap pomodoro READ pomodoroMap NOTIFY pomodoroChanged)
    Q_PROPERTY(QVariantMap confirmDialog READ confirmDialogMap NOTIFY confirmDialogChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(QString lastSyncedAt READ lastSyncedAt NOTIFY lastSyncedAtChanged)
    Q_PROPERTY(QVariantMap user READ user NOTIFY userChanged)
    // Bumped on every change of a record list, for bindings that depend on any record.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // True once the records have been read (or the read failed): the screens
    // wait for it, so that a list is never shown half-loaded.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    static constexpr int WorkSeconds = 1500;
    static constexpr int ShortBreakSeconds = 300;
    static constexpr int LongBreakSeconds = 900;

    AppStore(RecordStore &records, PageStorage &pages, const Clock &clock, QObject *parent = nullptr);

    // The notifier is set by the host; without one reminders are recorded but not shown.
    void setNotifier(Notifier *notifier) { m_notifier = notifier; }

    [[nodiscard]] const QList<Task> &tasks() const { return m_tasks; }
    [[nodiscard]] const QList<Project> &projects() const { return m_projects; }
    [[nodiscard]] const QList<Tag> &tags() const { return m_tags; }
    [[nodiscard]] const QList<Subtask> &subtasks() const { return m_subtasks; }
    // The subtasks of one task, in the order of subtasks().
    [[nodiscard]] QList<Subtask> subtasksOf(const QString &taskId) const;
    // Without their content (see RecordStore::getAttachmentsWithoutContent).
    [[nodiscard]] const QList<Attachment> &attachments() const { return m_attachments; }
    [[nodiscard]] const ListFilter &listFilter() const { return m_listFilter; }
    [[nodiscard]] QString activeFilter() const { return m_listFilter.format(); }
    [[nodiscard]] QString selectedTaskId() const { return m_selectedTaskId; }
    [[nodiscard]] QString language() const { return m_language; }
    [[nodiscard]] const PomodoroState &pomodoroState() const { return m_pomodoro; }
    [[nodiscard]] QVariantMap pomodoroMap() const;
    [[nodiscard]] const ConfirmDialogState &confirmDialogState() const { return m_confirm; }
    [[nodiscard]] QVariantMap confirmDialogMap() const;
    [[nodiscard]] const QSet<QString> &notifiedTaskIds() const { return m_notifiedTaskIds; }
    [[nodiscard]] bool isSyncing() const { return m_isSyncing; }
    [[nodiscard]] QString lastSyncedAt() const { return m_lastSyncedAt; }
    [[nodiscard]] QVariantMap user() const { return m_user; }
    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] const Clock &clock() const { return m_clock; }
    // The store the records live in (a backup import writes there directly).
    [[nodiscard]] RecordStore &recordStore() const { return m_records; }

    [[nodiscard]] const Task *findTask(const QString &id) const;
    [[nodiscard]] const Project *findProject(const QString &id) const;
    [[nodiscard]] const Tag *findTag(const QString &id) const;

    // Actions.
    Q_INVOKABLE void setLanguage(const QString &code);
    Status loadAllData();  // never fails towards the caller; returns the failure for logging/tests
    // Brings the lists up to date with `changes` (a record store's answer:
    // its deletes list everything they took along) without reading every
    // record again: the lists then hold what loadAllData would read, only
    // the lists that changed emit their signals, and a removed record is no
    // longer selected, shown as the list or waiting to remind.
    void applyRecordChanges(RecordChanges changes);
    // The one writer of the list filter; QML passes its text form.
    void setListFilter(const ListFilter &filter);
    Q_INVOKABLE void setActiveFilter(const QString &filter) { setListFilter(ListFilter::parse(filter)); }
    // The user picks a list in the sidebar or the bottom bar: picking the
    // shown tag again leaves the tag's list for today.
    Q_INVOKABLE void selectList(const QString &filter);
    Q_INVOKABLE void setSelectedTaskId(const QString &id);

    // Record actions take their arguments by value: callers often pass a field
    // of a record that lives in the very list the action replaces.
    Result<Project> addProject(const QString &name, const OptText &color, const OptText &icon,
                               const OptText &parentId = std::nullopt);
    Status updateProject(Project project);
    Status deleteProject(QString id);

    Result<Tag> addTag(const QString &name, const OptText &color);
    Status updateTag(Tag tag);
    Status deleteTag(QString id);

    Result<Task> addTask(const NewTask &args);
    Status updateTask(Task task);
    Status deleteTask(QString id);
    Status toggleTaskStatus(QString id);

    Result<Subtask> addSubtask(QString taskId, QString title);
    Status updateSubtask(Subtask subtask);
    Status toggleSubtaskStatus(QString id);
    Status deleteSubtask(QString id);

    Result<Attachment> addAttachment(QString taskId, QString name, const OptText &type, const OptInt &size,
                                     const QString &content);
    Status deleteAttachment(QString id);

    // Focus timer.
    Q_INVOKABLE void startPomodoro(const QString &taskId = {});
    Q_INVOKABLE void pausePomodoro();
    Q_INVOKABLE void resetPomodoro();
    Q_INVOKABLE void setPomodoroMode(const QString &mode);
    Q_INVOKABLE void tickPomodoro();

    // Reminders: shows every reminder that fell due in the last five minutes, once.
    Q_INVOKABLE void checkUpcomingTasks();
    // The start-up permission step; answers whether notifications are permitted.
    bool setupNotificationPermission();

    // Undo: puts the records of a snapshot back as they were, in storage (their
    // tombstones dropped, so a synchronisation does not delete them again)
    // and at their former places in the lists.
    Status restoreSnapshot(const UndoSnapshot &snapshot);

    // Confirmation dialog.
    void showConfirmDialog(ConfirmDialogState options);
    Q_INVOKABLE void closeConfirmDialog();
    // Runs the pending onConfirm (the dialog's confirm button) and closes the dialog.
    Q_INVOKABLE void confirmDialogAccept();

    // Sync hook: called after every record action while a user is set. The
    // cloud layer installs it; until then nobody is signed in and it does nothing.
    void setSyncTrigger(std::function<void()> trigger) { m_syncTrigger = std::move(trigger); }
    // Starts a synchronisation when a user is signed in; for changes made
    // outside the record actions (a restored backup).
    void applySyncRule();
    void setUser(const QVariantMap &user);
    // Set by the sync engine around a pass and after a successful one.
    void setSyncing(bool syncing);
    void setLastSyncedAt(const QString &text);

Q_SIGNALS:
    void tasksChanged();
    void projectsChanged();
    void tagsChanged();
    void subtasksChanged();
    void attachmentsChanged();
    void activeFilterChanged();
    void selectedTaskIdChanged();
    void languageChanged();
    void pomodoroChanged();
    void confirmDialogChanged();
    void isSyncingChanged();
    void lastSyncedAtChanged();
    void userChanged();
    void revisionChanged();
    void loadedChanged();
    void notifiedTaskIdsChanged();
    // A record action (or a restored backup) changed the records here,
    // whether or not anybody is signed in to the cloud.
    void changedHere();
    // An undoable action succeeded; the snapshot holds what it changed, as it was.
    void undoableChange(const vantrel::UndoSnapshot &before);

private:
    // Each replaces one list as a whole and emits its signal.
    void setTasks(QList<Task> tasks);
    void setProjects(QList<Project> projects);
    void setTags(QList<Tag> tags);
    void setSubtasks(QList<Subtask> subtasks);
    void setAttachments(QList<Attachment> attachments);
    void bumpRevision();
    void indexSubtasks() const;
    void setLoaded();
    void setPomodoro(const PomodoroState &next);
    // Lets a changed, completed or removed task remind again.
    void clearReminderKeys(const QString &taskId);

    RecordStore &m_records;
    PageStorage &m_pages;
    const Clock &m_clock;
    Notifier *m_notifier = nullptr;
    std::function<void()> m_syncTrigger;

    QList<Task> m_tasks;
    QList<Project> m_projects;
    QList<Tag> m_tags;
    QList<Subtask> m_subtasks;
    QList<Attachment> m_attachments;
    // Which subtasks belong to which task, built on first use after each
    // change of the subtasks: the first subtask of each task, and for each
    // subtask the next one of the same task (-1 at the end).
    mutable QHash<QString, qsizetype> m_firstSubtask;
    mutable QList<qsizetype> m_nextSubtask;
    mutable bool m_subtasksIndexed = false;
    ListFilter m_listFilter = ListFilter::of(ListFilter::Kind::Today);
    QString m_selectedTaskId;
    PomodoroState m_pomodoro;
    QSet<QString> m_notifiedTaskIds;
    QString m_language;
    QVariantMap m_user;
    bool m_isSyncing = false;
    QString m_lastSyncedAt;
    ConfirmDialogState m_confirm;
    int m_revision = 0;
    bool m_loaded = false;
};

}  // namespace vantrel
