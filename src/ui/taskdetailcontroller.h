#pragma once

#include "appstore.h"
#include "hostservices.h"
#include "rowlistmodel.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>

#include <optional>

namespace vantrel {

// Files dropped on the detail panel larger than this are refused.
inline constexpr qint64 kMaxAttachmentBytes = qint64{2} * 1024 * 1024;

// The detail panel's controller: the edited task's fields with their save
// rules, the notes' preview runs, the subtasks, the focus button, deleting
// and dropped files. The panel writes every change at once; there is no
// save button.
class TaskDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(vantrel::HostServices *host READ host WRITE setHost NOTIFY hostChanged)

    Q_PROPERTY(bool hasTask READ hasTask NOTIFY taskChanged)
    Q_PROPERTY(QString taskId READ taskId NOTIFY taskChanged)
    Q_PROPERTY(QString title READ title NOTIFY taskChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY taskChanged)
    Q_PROPERTY(QVariantList noteRuns READ noteRuns NOTIFY taskChanged)
    Q_PROPERTY(QString projectId READ projectId NOTIFY taskChanged)
    Q_PROPERTY(QString dueDate READ dueDate NOTIFY taskChanged)
    Q_PROPERTY(QString timeEntry READ timeEntry WRITE setTimeEntry NOTIFY timeEntryChanged)
    Q_PROPERTY(int priority READ priority NOTIFY taskChanged)
    Q_PROPERTY(QString recurrence READ recurrence NOTIFY taskChanged)
    Q_PROPERTY(int interval READ interval NOTIFY taskChanged)
    Q_PROPERTY(bool showInterval READ showInterval NOTIFY taskChanged)
    Q_PROPERTY(QString endDate READ endDate NOTIFY taskChanged)
    Q_PROPERTY(bool showEndDate READ showEndDate NOTIFY taskChanged)
    // "" for none, else the minutes as text.
    Q_PROPERTY(QString reminder1 READ reminder1 NOTIFY taskChanged)
    Q_PROPERTY(QString reminder2 READ reminder2 NOTIFY taskChanged)
    Q_PROPERTY(QString focusLabel READ focusLabel NOTIFY taskChanged)

    Q_PROPERTY(QString notesMode READ notesMode WRITE setNotesMode NOTIFY notesModeChanged)
    Q_PROPERTY(
        QString newSubtaskText READ newSubtaskText WRITE setNewSubtaskText NOTIFY newSubtaskTextChanged)
    // Roles: subtaskId, title, done
    Q_PROPERTY(vantrel::RowListModel *subtasks READ subtasks CONSTANT)

    // [{value, text}] for the choices.
    Q_PROPERTY(QVariantList projectChoices READ projectChoices NOTIFY choicesChanged)
    Q_PROPERTY(QVariantList priorityChoices READ priorityChoices NOTIFY choicesChanged)
    Q_PROPERTY(QVariantList recurrenceChoices READ recurrenceChoices NOTIFY choicesChanged)
    Q_PROPERTY(QVariantList reminderChoices READ reminderChoices NOTIFY choicesChanged)

public:
    explicit TaskDetailController(QObject *parent = nullptr);

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    [[nodiscard]] HostServices *host() const { return m_host; }
    void setHost(HostServices *host);

    [[nodiscard]] bool hasTask() const { return task() != nullptr; }
    [[nodiscard]] QString taskId() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString notes() const;
    [[nodiscard]] QVariantList noteRuns() const;
    [[nodiscard]] QString projectId() const;
    [[nodiscard]] QString dueDate() const;
    [[nodiscard]] QString timeEntry() const { return m_timeEntry; }
    void setTimeEntry(const QString &text);
    [[nodiscard]] int priority() const;
    [[nodiscard]] QString recurrence() const;
    [[nodiscard]] int interval() const;
    [[nodiscard]] bool showInterval() const { return recurrence() == QLatin1String("custom"); }
    [[nodiscard]] QString endDate() const;
    [[nodiscard]] bool showEndDate() const { return recurrence() != QLatin1String("none"); }
    [[nodiscard]] QString reminder1() const;
    [[nodiscard]] QString reminder2() const;
    [[nodiscard]] QString focusLabel() const;
    [[nodiscard]] QString notesMode() const { return m_notesMode; }
    void setNotesMode(const QString &mode);
    [[nodiscard]] QString newSubtaskText() const { return m_newSubtaskText; }
    void setNewSubtaskText(const QString &text);
    [[nodiscard]] RowListModel *subtasks() const { return m_subtasks; }
    [[nodiscard]] QVariantList projectChoices() const;
    [[nodiscard]] QVariantList priorityChoices() const;
    [[nodiscard]] QVariantList recurrenceChoices() const;
    [[nodiscard]] QVariantList reminderChoices() const;

    // Field edits; each writes the whole task back.
    Q_INVOKABLE void setTitle(const QString &title);
    Q_INVOKABLE void setNotes(const QString &notes);
    Q_INVOKABLE void setProject(const QString &projectId);
    Q_INVOKABLE void setDueDate(const QString &date);
    // Leaving the time field or Enter in it: saves the time entry when it
    // differs; a time on a task without date also dates it today.
    Q_INVOKABLE void commitTime();
    Q_INVOKABLE void setPriority(int priority);
    Q_INVOKABLE void setRecurrence(const QString &recurrence);
    Q_INVOKABLE void setIntervalText(const QString &text);
    Q_INVOKABLE void setEndDate(const QString &date);
    Q_INVOKABLE void setReminder1(const QString &minutes);
    Q_INVOKABLE void setReminder2(const QString &minutes);

    Q_INVOKABLE bool addSubtask();
    Q_INVOKABLE void toggleSubtask(const QString &subtaskId);
    Q_INVOKABLE void requestDeleteSubtask(const QString &subtaskId);

    Q_INVOKABLE void startFocus();
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void close();
    Q_INVOKABLE void openLink(const QString &target);

    // Stores every dropped local file of at most 2 MiB as an attachment of
    // the task. Answers how many were refused for their size (the panel then
    // shows the size message once).
    Q_INVOKABLE int dropFiles(const QList<QUrl> &urls);

Q_SIGNALS:
    void hostChanged();
    void storeChanged();
    void taskChanged();
    void timeEntryChanged();
    void notesModeChanged();
    void newSubtaskTextChanged();
    void choicesChanged();

private:
    // projectChoices as last built: QML reads the list once per element it
    // visits, so it is built once per change of the projects or language.
    mutable std::optional<QVariantList> m_projectChoices;

    [[nodiscard]] const Task *task() const;
    void save(const Task &changed);
    template <typename F>
    void edit(F &&change);
    void onStoreChanged();
    void refreshSubtasks();

    QPointer<AppStore> m_store;
    QPointer<HostServices> m_host;
    RowListModel *m_subtasks;
    QString m_timeEntry;
    QString m_shownTaskId;
    OptText m_shownDueTime;
    QString m_notesMode = QStringLiteral("edit");
    QString m_newSubtaskText;
};

}  // namespace vantrel
