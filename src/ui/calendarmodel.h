#pragma once

#include "appstore.h"
#include "quickadd.h"
#include "quickentry.h"
#include "records.h"
#include "rowlistmodel.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace vantrel {

// Colour of tasks without a project (or whose project is gone).
inline constexpr const char *kCalendarGrey = "#a1a1aa";

// Calls `visit` for every day in [first, last] on which the task occurs, in
// order; the same answer as occursOnDate for each of those days, worked out
// from the pattern instead of asking day by day.
void forEachOccurrence(const Task &task, const QDate &first, const QDate &last,
                       const std::function<void(const QDate &)> &visit);

// Calendar order of one day's tasks: those without a time first (higher
// priority first), then by time; ties keep the given order. With `head` set,
// only the first `head` places are put in order (a month cell's chips).
void sortDayTasks(QList<const Task *> &tasks, qsizetype head = -1);

// The tasks of every day in [first, last], each day sorted; one pass over `tasks`.
[[nodiscard]] QList<QList<const Task *>> tasksByDay(const QList<Task> &tasks, const QDate &first,
                                                    const QDate &last);

// Titles: "March 2025", "10 - 16 March 2025", "31 Mar - 6 Apr 2025",
// "29 Dec 2025 - 4 Jan 2026"; the first letter always upper case.
[[nodiscard]] QString monthTitle(const QDate &day, const QString &language);
[[nodiscard]] QString weekTitle(const QDate &day, const QString &language);

// A day written out in the interface language's locale: weekday, day, month
// and year ("Monday, March 10, 2025"), or without the weekday ("10 March 2025"),
// or just the short weekday ("Mon").
[[nodiscard]] QString longDayText(const QDate &day, const QString &language);
[[nodiscard]] QString dayNameText(const QDate &day, const QString &language);
[[nodiscard]] QString shortWeekdayText(const QDate &day, const QString &language);

// The calendar screen: the month grid, the week's columns or the day's hours,
// the side panel of the selected day with its add form, and the gestures on
// them. Lives as long as the screen, so coming back starts on today again.
class CalendarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY viewChanged)
    Q_PROPERTY(QString referenceDate READ referenceDate NOTIFY viewChanged)
    Q_PROPERTY(QString selectedDay READ selectedDay NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    Q_PROPERTY(QString selectedDayLabel READ selectedDayLabel NOTIFY viewChanged)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames NOTIFY weekdayNamesChanged)
    // Month and week mode: one row per cell (month: the leading empty cells
    // first, filler cells last). Roles below.
    Q_PROPERTY(vantrel::RowListModel *days READ days CONSTANT)
    // Month mode: the cells' chips, three places per cell in cell order (row
    // = cell * 3 + place), so a new month updates each place in place and a
    // chip whose task stays the same is left alone. Empty in the other modes.
    Q_PROPERTY(vantrel::RowListModel *chips READ chips CONSTANT)
    // Day mode: the cards without time, and the thirteen hour rows.
    Q_PROPERTY(QVariantList allDay READ allDay NOTIFY viewChanged)
    Q_PROPERTY(vantrel::RowListModel *hours READ hours CONSTANT)
    // Side panel: the selected day's tasks.
    Q_PROPERTY(vantrel::RowListModel *dayTasks READ dayTasks CONSTANT)

    Q_PROPERTY(QString draggedTaskId READ draggedTaskId NOTIFY draggedTaskIdChanged)

    Q_PROPERTY(QString quickText READ quickText WRITE setQuickText NOTIFY quickTextChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY quickTextChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY quickTextChanged)
    Q_PROPERTY(QString previewDate READ previewDate NOTIFY quickTextChanged)
    Q_PROPERTY(QString previewTime READ previewTime NOTIFY quickTextChanged)
    // What the quick-add text says beside the date and time, and where.
    Q_PROPERTY(int parsedPriority READ parsedPriority NOTIFY quickTextChanged)
    Q_PROPERTY(QString parsedProjectName READ parsedProjectName NOTIFY quickTextChanged)
    Q_PROPERTY(QString parsedRecurrence READ parsedRecurrence NOTIFY quickTextChanged)
    Q_PROPERTY(QVariantList parts READ parts NOTIFY quickTextChanged)
    // The preview's chips beside the date and time: [{kind, icon, text}].
    Q_PROPERTY(QVariantList previewChips READ previewChips NOTIFY quickTextChanged)

public:
    // Roles of `days`: date, dayNumber, label (the day written out), weekday
    // (locale's short name), empty (no day), filler (an empty cell after the
    // month's last day, not drawn: a month always has 42 cells), today,
    // selected, count, tasks (the week's cards: id, title, time, color,
    // completed, priority, project; empty in month mode, whose cells' first
    // tasks are in `chips`), more (tasks beyond the month cell's three).
    // Roles of `chips`: taskId ("" for an unused place), title, time, edge
    // (the colour), completed, shown. Roles of `hours`: time, tasks. Roles of `dayTasks`:
    // the card keys.
    explicit CalendarModel(QObject *parent = nullptr);

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);

    [[nodiscard]] QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    [[nodiscard]] QString referenceDate() const;
    [[nodiscard]] QString selectedDay() const;
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString selectedDayLabel() const { return m_selectedDayLabel; }
    [[nodiscard]] QStringList weekdayNames() const { return m_weekdayNames; }
    [[nodiscard]] RowListModel *days() const { return m_days; }
    [[nodiscard]] RowListModel *chips() const { return m_chips; }
    [[nodiscard]] QVariantList allDay() const { return m_allDay; }
    [[nodiscard]] RowListModel *hours() const { return m_hours; }
    [[nodiscard]] RowListModel *dayTasks() const { return m_dayTasks; }
    [[nodiscard]] QString draggedTaskId() const { return m_draggedTaskId; }

    [[nodiscard]] QString quickText() const { return m_quick.text; }
    void setQuickText(const QString &text);
    [[nodiscard]] bool canAdd() const { return !m_quick.text.trimmed().isEmpty(); }
    [[nodiscard]] bool hasPreview() const;
    [[nodiscard]] QString previewDate() const;
    [[nodiscard]] QString previewTime() const;
    [[nodiscard]] int parsedPriority() const { return static_cast<int>(m_parsed.priority); }
    [[nodiscard]] QString parsedProjectName() const;
    [[nodiscard]] QString parsedRecurrence() const { return m_parsed.recurrence; }
    [[nodiscard]] QVariantList parts() const { return quickEntryPartList(m_parsed); }
    [[nodiscard]] QVariantList previewChips() const;
    // Reads the recognised part at `position` of the quick-add text (or just
    // before it) as plain words for this entry; false when there is none.
    Q_INVOKABLE bool keepAsText(int position);

    // Navigation.
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void goToday();
    // A click on a month cell or week column (or the keyboard): the selected
    // day and the reference date become `day`.
    Q_INVOKABLE void selectDay(const QString &day);
    // Arrow keys: the selected day moves by `days` and the view follows it.
    Q_INVOKABLE void moveSelection(int days);

    // Gestures on tasks.
    Q_INVOKABLE void openTask(const QString &taskId);
    Q_INVOKABLE void toggleTask(const QString &taskId);
    Q_INVOKABLE void startDrag(const QString &taskId);
    Q_INVOKABLE void endDrag();
    // Drops: answer whether the task was moved.
    Q_INVOKABLE bool dropOnDay(const QString &taskId, const QString &day);
    Q_INVOKABLE bool dropOnAllDay(const QString &taskId);
    Q_INVOKABLE bool dropOnHour(const QString &taskId, const QString &time);

    // The side panel's add form; answers whether a task was added.
    Q_INVOKABLE bool addQuickTask();

    // Recomputes everything shown from the store (also on every store change).
    void refresh();

Q_SIGNALS:
    void storeChanged();
    void viewChanged();
    void weekdayNamesChanged();
    void draggedTaskIdChanged();
    void quickTextChanged();

private:
    [[nodiscard]] QDate today() const;
    [[nodiscard]] QString language() const;
    bool moveTask(const QString &taskId, const QDate &day, const std::optional<OptText> &time);
    void setView(const QDate &reference, const QDate &selected);
    void reparse();

    QPointer<AppStore> m_store;
    QString m_mode = QStringLiteral("month");
    QDate m_reference;
    QDate m_selected;
    QDate m_sideDay;  // the day m_dayTasks shows; invalid after a store change
    QString m_title;
    QString m_selectedDayLabel;
    QStringList m_weekdayNames;
    RowListModel *m_days;
    RowListModel *m_chips;
    QVariantList m_allDay;
    RowListModel *m_hours;
    RowListModel *m_dayTasks;
    QString m_draggedTaskId;
    TaskForm m_quick;  // only the text and the words kept as text
    QuickEntryResult m_parsed;
};

}  // namespace vantrel
