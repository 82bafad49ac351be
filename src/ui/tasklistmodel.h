#pragma once

#include "appstore.h"
#include "records.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QPointer>

namespace vantrel {

// Title and dot colour of a list.
struct ListHeading {
    QString title;
    QString color;
    bool operator==(const ListHeading &) const = default;
};
[[nodiscard]] ListHeading listHeading(const ListFilter &filter, const QList<Project> &projects,
                                      const QList<Tag> &tags, const QString &language);

// The pending tasks of a list by project: first the tasks without project
// ("inbox"), then one group per project in the store's project order. Tasks
// of a project that no longer exists belong to no group. `pending` and the
// groups' rows are positions in `tasks`: the tasks themselves are not copied.
struct TaskGroup {
    QString key;  // project id, empty for the no-project group
    QString name;
    QString color;
    QList<qsizetype> rows;
};
[[nodiscard]] QList<TaskGroup> groupTasks(const QList<Task> &tasks, const QList<qsizetype> &pending,
                                          const QList<Project> &projects, const QString &language);

// "today", "tomorrow" or the short date of the due day.
[[nodiscard]] QString dueLabel(const QString &dueDate, const QDateTime &now, const QString &language);

// Red due chip: an open task whose due moment (its time, or 23:59) is past.
[[nodiscard]] bool isRowOverdue(const Task &task, const QDateTime &now);

// A colour "#rrggbb" as QML "#aarrggbb" at the given alpha byte.
[[nodiscard]] QString withAlpha(const QString &color, int alpha);

// The task list of the current filter, flattened for one virtualized view:
// card heads, task rows, card ends, the empty note, the completed toggle and
// the completed rows. Everything the rows show is computed here.
//
// With two columns the cards stand in pairs and each line of the view holds
// a piece of the left card and the same piece of the right one (`split`, the
// right piece's roles in `right`): heads side by side, then the rows, the
// shorter card filled out with empty ground (`CardFiller`) so both end on
// the same line. An odd last card has nothing at its right (`NoCard`).
class TaskListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString title READ title NOTIFY headingChanged)
    Q_PROPERTY(QString color READ color NOTIFY headingChanged)
    Q_PROPERTY(bool grouped READ grouped NOTIFY headingChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY countsChanged)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY countsChanged)
    Q_PROPERTY(bool completedOpen READ completedOpen WRITE setCompletedOpen NOTIFY completedOpenChanged)
    // 1 or 2: how many cards stand side by side (grouped lists only).
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)

public:
    enum Kind { GroupHead, TaskRow, GroupEnd, EmptyNote, CompletedToggle, CompletedRow, CardFiller, NoCard };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        TaskIdRole,
        TitleRole,
        PriorityRole,
        DueLabelRole,
        DueOverdueRole,
        DueTimeRole,
        PomodoroCountRole,
        ChecklistRole,
        SubtasksRole,
        TagsRole,
        SelectedRole,
        GroupNameRole,
        GroupColorRole,
        GroupGroundRole,
        GroupCountRole,
        CompactRole,
        SplitRole,
        RightRole,
    };

    explicit TaskListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    [[nodiscard]] QString title() const { return m_heading.title; }
    [[nodiscard]] QString color() const { return m_heading.color; }
    [[nodiscard]] bool grouped() const { return m_grouped; }
    [[nodiscard]] int pendingCount() const { return m_pendingCount; }
    [[nodiscard]] int completedCount() const { return static_cast<int>(m_completed.size()); }
    [[nodiscard]] bool completedOpen() const { return m_completedOpen; }
    void setCompletedOpen(bool open);
    [[nodiscard]] int columns() const { return m_columns; }
    void setColumns(int columns);

    // Gestures.
    Q_INVOKABLE void toggleTask(const QString &taskId);
    Q_INVOKABLE void toggleSubtask(const QString &subtaskId);
    Q_INVOKABLE void selectTask(const QString &taskId);
    Q_INVOKABLE void requestDelete(const QString &taskId);
    // Keyboard selection: the task `step` rows from `taskId` among the rows
    // shown (pending, then the open completed section), stopping at the ends;
    // the first (step > 0) or last row when `taskId` is not shown.
    [[nodiscard]] Q_INVOKABLE QString adjacentTask(const QString &taskId, int step) const;
    // The row showing the task, or -1.
    [[nodiscard]] Q_INVOKABLE int rowOfTask(const QString &taskId) const;

    // Recomputes the list from the store (also done on every store change).
    void refresh();

Q_SIGNALS:
    void storeChanged();
    void headingChanged();
    void countsChanged();
    void completedOpenChanged();
    void columnsChanged();

private:
    struct Piece {
        Piece() = default;
        Piece(Kind k, int g, int t) : kind(k), group(g), task(t) {}
        Kind kind = NoCard;
        int group = -1;  // GroupHead/TaskRow/GroupEnd/CardFiller
        int task = -1;   // index into the group's rows (TaskRow) or m_completed (CompletedRow)
    };
    // One line of the view: a piece, and the right card's piece when split.
    struct Item : Piece {
        Item() = default;
        Item(Kind k, int g, int t) : Piece{k, g, t} {}
        Item(const Piece &l, const Piece &r) : Piece(l), right(r), split(true) {}
        Piece right;
        bool split = false;
    };
    [[nodiscard]] QVariant pieceData(const Piece &piece, int role) const;
    struct PieceKey {
        Kind kind = NoCard;
        QString id;
        bool operator==(const PieceKey &) const = default;
    };
    struct LineKey {
        PieceKey left;
        PieceKey right;
        bool split = false;
        bool operator==(const LineKey &) const = default;
    };
    [[nodiscard]] PieceKey keyOf(const Piece &item) const;
    [[nodiscard]] LineKey keyOf(const Item &item) const;
    [[nodiscard]] const Task *taskOf(const Piece &item) const;
    [[nodiscard]] QVariantList tagChips(const Task &task) const;
    [[nodiscard]] QVariantList subtaskRows(const Task &task) const;
    void applyItems(QList<Item> items, QList<Task> tasks, QList<TaskGroup> groups,
                    QList<qsizetype> completed);

    QPointer<AppStore> m_store;
    ListHeading m_heading;
    bool m_grouped = true;
    bool m_completedOpen = false;
    int m_columns = 1;
    int m_pendingCount = 0;
    QDateTime m_now;
    // The store's task list the rows point into: shared with the store, not
    // a copy (the store replaces its lists, it never edits them in place).
    QList<Task> m_tasks;
    QList<TaskGroup> m_groups;
    QList<qsizetype> m_completed;  // positions in m_tasks
    QList<Item> m_items;
};

}  // namespace vantrel
