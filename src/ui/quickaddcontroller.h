#pragma once

#include "appstore.h"
#include "hostservices.h"
#include "quickadd.h"
#include "quickentry.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>

namespace vantrel {

// The quick-add window's form: the fields, the live preview of the date and
// time found in the text, and saving. QML binds the fields and calls submit()
// on Enter or the save button and close() on Escape or the close button.
class QuickAddController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(vantrel::HostServices *host READ host WRITE setHost NOTIFY hostChanged)

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY formChanged)
    Q_PROPERTY(int priority READ priority WRITE setPriority NOTIFY formChanged)
    // Picked date (YYYY-MM-DD) and time (HH:MM); only real dates and times
    // are taken.
    Q_PROPERTY(QString date READ date WRITE setDate NOTIFY formChanged)
    // A picked project id; empty for none.
    Q_PROPERTY(QString project READ project WRITE setProject NOTIFY formChanged)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY formChanged)
    Q_PROPERTY(QString recurrence READ recurrence WRITE setRecurrence NOTIFY formChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY formChanged)
    Q_PROPERTY(QString until READ until WRITE setUntil NOTIFY formChanged)
    Q_PROPERTY(QString reminder READ reminder WRITE setReminder NOTIFY formChanged)

    Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)
    Q_PROPERTY(bool showInterval READ showInterval NOTIFY formChanged)
    Q_PROPERTY(bool showUntil READ showUntil NOTIFY formChanged)
    Q_PROPERTY(QColor priorityColor READ priorityColor NOTIFY formChanged)

    // What the parser found in the text, while it is not blank.
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewChanged)
    Q_PROPERTY(QString previewDate READ previewDate NOTIFY previewChanged)  // short date, or empty
    Q_PROPERTY(QString previewTime READ previewTime NOTIFY previewChanged)  // "HH:MM", or empty
    // What the text says beside the date and time: the controls show these
    // where the user picked nothing.
    Q_PROPERTY(int parsedPriority READ parsedPriority NOTIFY previewChanged)
    Q_PROPERTY(QString parsedProject READ parsedProject NOTIFY previewChanged)  // project id, or empty
    Q_PROPERTY(QString parsedProjectName READ parsedProjectName NOTIFY previewChanged)
    Q_PROPERTY(QString parsedRecurrence READ parsedRecurrence NOTIFY previewChanged)
    Q_PROPERTY(int parsedInterval READ parsedInterval NOTIFY previewChanged)
    Q_PROPERTY(QString parsedUntil READ parsedUntil NOTIFY previewChanged)
    // The recognised stretches of the text: [{start, length, kind}].
    Q_PROPERTY(QVariantList parts READ parts NOTIFY previewChanged)
    // The preview's chips beside the date and time: [{kind, icon, text}].
    Q_PROPERTY(QVariantList previewChips READ previewChips NOTIFY previewChanged)
    // [{value, name}]: no project first (value empty), then the project tree.
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY projectOptionsChanged)

    // Choices of the select fields: {value, key} with key a message key.
    Q_PROPERTY(QVariantList priorityOptions READ priorityOptions CONSTANT)
    Q_PROPERTY(QVariantList recurrenceOptions READ recurrenceOptions CONSTANT)
    Q_PROPERTY(QVariantList reminderOptions READ reminderOptions CONSTANT)

public:
    explicit QuickAddController(QObject *parent = nullptr);

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    [[nodiscard]] HostServices *host() const { return m_host; }
    void setHost(HostServices *host);

    [[nodiscard]] QString text() const { return m_form.text; }
    void setText(const QString &text);
    [[nodiscard]] int priority() const { return static_cast<int>(m_form.priority); }
    void setPriority(int priority);
    [[nodiscard]] QString date() const { return m_form.date; }
    void setDate(const QString &date);
    [[nodiscard]] QString project() const { return m_form.project; }
    void setProject(const QString &project);
    [[nodiscard]] QString time() const { return m_form.time; }
    void setTime(const QString &time);
    [[nodiscard]] QString recurrence() const { return m_form.recurrence; }
    void setRecurrence(const QString &recurrence);
    [[nodiscard]] int interval() const { return static_cast<int>(m_form.interval); }
    void setInterval(int interval);
    [[nodiscard]] QString until() const { return m_form.until; }
    void setUntil(const QString &until);
    [[nodiscard]] QString reminder() const { return m_form.reminder; }
    void setReminder(const QString &reminder);

    [[nodiscard]] bool canSave() const;
    [[nodiscard]] bool showInterval() const { return m_form.recurrence == QLatin1String("custom"); }
    [[nodiscard]] bool showUntil() const { return m_form.recurrence != QLatin1String("none"); }
    [[nodiscard]] QColor priorityColor() const;

    [[nodiscard]] bool hasPreview() const;
    [[nodiscard]] QString previewDate() const { return m_previewDate; }
    [[nodiscard]] QString previewTime() const { return m_previewTime; }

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
    [[nodiscard]] QVariantList projectOptions() const;
    // Reads the recognised part at `position` of the text (or just before
    // it) as plain words for this entry; false when there is none.
    Q_INVOKABLE bool keepAsText(int position);

    [[nodiscard]] QVariantList priorityOptions() const;
    [[nodiscard]] QVariantList recurrenceOptions() const;
    [[nodiscard]] QVariantList reminderOptions() const;

    // A date or time field reports whether it holds a typed text that is not
    // a real date or time (marked on screen); nothing is saved meanwhile.
    Q_INVOKABLE void setEntryUnfinished(const QString &field, bool unfinished);
    // The interval field as typed: anything but a whole number of at least 1 gives 1.
    Q_INVOKABLE void setIntervalText(const QString &text);
    // Saves the task and closes; false (and the form kept as it is) when the
    // text is blank or the store refused the task.
    Q_INVOKABLE bool submit();
    // Empties the form and hides the window.
    Q_INVOKABLE void close();
    // Empties the form only.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void storeChanged();
    void hostChanged();
    void formChanged();
    void previewChanged();
    void projectOptionsChanged();
    // A task was saved (its id).
    void saved(const QString &taskId);

private:
    void updatePreview();

    QPointer<AppStore> m_store;
    QPointer<HostServices> m_host;
    TaskForm m_form;  // the window adds to no list: a project only when picked or typed
    QuickEntryResult m_parsed;
    QString m_previewDate;
    QString m_previewTime;
    QSet<QString> m_unfinished;
};

}  // namespace vantrel
