#pragma once

#include "appstore.h"
#include "quickadd.h"
#include "quickentry.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace vantrel {

// A typed number of days: the whole-number part, or 1 when that is not a
// number of at least 1.
[[nodiscard]] qint64 intervalFromText(const QString &text);

// The task list's add form: the typed text with its live date/time preview,
// the picked options and the submission rules.
class AddTaskForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(int priority READ priority WRITE setPriority NOTIFY changed)
    Q_PROPERTY(QString date READ date WRITE setDate NOTIFY changed)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY changed)
    Q_PROPERTY(QString project READ project WRITE setProject NOTIFY changed)
    Q_PROPERTY(QString recurrence READ recurrence WRITE setRecurrence NOTIFY changed)
    Q_PROPERTY(int interval READ interval NOTIFY changed)
    Q_PROPERTY(QString until READ until WRITE setUntil NOTIFY changed)
    Q_PROPERTY(QString reminder READ reminder WRITE setReminder NOTIFY changed)

    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed)
    Q_PROPERTY(QString previewDate READ previewDate NOTIFY changed)
    Q_PROPERTY(QString previewTime READ previewTime NOTIFY changed)
    // What the text says beside the date and time, while it is not blank:
    // the controls show these where the user picked nothing.
    Q_PROPERTY(int parsedPriority READ parsedPriority NOTIFY changed)
    Q_PROPERTY(QString parsedProject READ parsedProject NOTIFY changed)  // project id, or empty
    Q_PROPERTY(QString parsedProjectName READ parsedProjectName NOTIFY changed)
    Q_PROPERTY(QString parsedRecurrence READ parsedRecurrence NOTIFY changed)
    Q_PROPERTY(int parsedInterval READ parsedInterval NOTIFY changed)
    Q_PROPERTY(QString parsedUntil READ parsedUntil NOTIFY changed)
    // The recognised stretches of the text: [{start, length, kind}].
    Q_PROPERTY(QVariantList parts READ parts NOTIFY changed)
    // The preview's chips beside the date and time: [{kind, icon, text}].
    Q_PROPERTY(QVariantList previewChips READ previewChips NOTIFY changed)
    Q_PROPERTY(bool showProjectField READ showProjectField NOTIFY contextChanged)
    // [{id, name}], first the literal "Inbox" with an empty id.
    Q_PROPERTY(QVariantList projectChoices READ projectChoices NOTIFY contextChanged)
    // Where the last added task went when the open list does not show it:
    // {taskId, filter, projectName} (projectName empty for a smart list), or
    // an empty map.
    Q_PROPERTY(QVariantMap addedElsewhere READ addedElsewhere NOTIFY addedElsewhereChanged)

public:
    explicit AddTaskForm(QObject *parent = nullptr);

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);

    [[nodiscard]] QString text() const { return m_form.text; }
    void setText(const QString &v);
    [[nodiscard]] int priority() const { return static_cast<int>(m_form.priority); }
    void setPriority(int v);
    [[nodiscard]] QString date() const { return m_form.date; }
    void setDate(const QString &v);
    [[nodiscard]] QString time() const { return m_form.time; }
    void setTime(const QString &v);
    [[nodiscard]] QString project() const { return m_form.project; }
    void setProject(const QString &v);
    [[nodiscard]] QString recurrence() const { return m_form.recurrence; }
    void setRecurrence(const QString &v);
    [[nodiscard]] int interval() const { return static_cast<int>(m_form.interval); }
    Q_INVOKABLE void setIntervalText(const QString &text);
    [[nodiscard]] QString until() const { return m_form.until; }
    void setUntil(const QString &v);
    [[nodiscard]] QString reminder() const { return m_form.reminder; }
    void setReminder(const QString &v);

    // Not while a date or time field holds a text that is not one.
    [[nodiscard]] bool canSubmit() const {
        return !m_form.text.trimmed().isEmpty() && m_unfinished.isEmpty();
    }
    [[nodiscard]] bool hasPreview() const;
    [[nodiscard]] QString previewDate() const;
    [[nodiscard]] QString previewTime() const;
    [[nodiscard]] int parsedPriority() const { return static_cast<int>(m_parsed.priority); }
    [[nodiscard]] QString parsedProject() const { return m_parsed.projectId.value_or(QString()); }
    [[nodiscard]] QString parsedProjectName() const;
    [[nodiscard]] QString parsedRecurrence() const { return m_parsed.recurrence; }
    [[nodiscard]] int parsedInterval() const {
        return static_cast<int>(m_parsed.recurrenceInterval.value_or(1));
    }
    [[nodiscard]] QString parsedUntil() const { return m_parsed.recurrenceEndDate.value_or(QString()); }
    [[nodiscard]] QVariantList parts() const { return quickEntryPartList(m_parsed); }
    [[nodiscard]] QVariantList previewChips() const;
    // Reads the recognised part at `position` of the text (or just before
    // it) as plain words for this entry; false when there is none.
    Q_INVOKABLE bool keepAsText(int position);
    [[nodiscard]] bool showProjectField() const;
    [[nodiscard]] QVariantList projectChoices() const;

    // A date or time field reports whether it holds a typed text that is not
    // a real date or time (marked on screen); the form adds nothing meanwhile.
    Q_INVOKABLE void setEntryUnfinished(const QString &field, bool unfinished);

    // Adds the task and resets the form; answers whether a task was added.
    Q_INVOKABLE bool submit();

    [[nodiscard]] QVariantMap addedElsewhere() const { return m_addedElsewhere; }
    // Opens the list the last task went to and selects it.
    Q_INVOKABLE void showAddedElsewhere();
    Q_INVOKABLE void dismissAddedElsewhere();

Q_SIGNALS:
    void storeChanged();
    void changed();
    void contextChanged();
    void addedElsewhereChanged();

private:
    void reparse();
    template <typename T>
    void assign(T &field, const T &value);

    QPointer<AppStore> m_store;
    TaskForm m_form;
    QuickEntryResult m_parsed;
    QSet<QString> m_unfinished;
    QVariantMap m_addedElsewhere;
    // projectChoices as last built: QML reads the list once per element it
    // visits, so it is built once per change of the projects.
    mutable std::optional<QVariantList> m_projectChoices;
};

}  // namespace vantrel
