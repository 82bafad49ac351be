#pragma once

// 10 000 tasks for the calendar benchmarks: due dates over ±45 days around
// 10 March 2025, every 20th task recurring (daily, weekly, monthly, weekdays,
// custom), a quarter with a time, most in one of 20 projects.
#include "records.h"

#include <QDateTime>
#include <QList>

namespace vantrel::bench {

inline const QDateTime kCalendarNow(QDate(2025, 3, 10), QTime(9, 0));

inline QList<Project> calendarProjects() {
    QList<Project> out;
    for (int p = 0; p < 20; ++p)
        out.append(Project{QStringLiteral("p%1").arg(p), QStringLiteral("Project %1").arg(p),
                           QStringLiteral("#3b82f6"), QStringLiteral("Folder"), std::nullopt, std::nullopt});
    return out;
}

inline QList<Task> calendarTasks(int n) {
    static const QString kinds[] = {QStringLiteral("daily"), QStringLiteral("weekly"),
                                    QStringLiteral("monthly"), QStringLiteral("weekdays"),
                                    QStringLiteral("custom")};
    QList<Task> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        Task t;
        t.id = QStringLiteral("t%1").arg(i);
        t.title = QStringLiteral("Task number %1").arg(i);
        t.due_date = kCalendarNow.date().addDays(i % 91 - 45).toString(Qt::ISODate);
        if (i % 4 == 0) t.due_time = QStringLiteral("%1:30").arg(7 + i % 14, 2, 10, QLatin1Char('0'));
        if (i % 5) t.project_id = QStringLiteral("p%1").arg(i % 20);
        t.priority = i % 4;
        t.status = i % 9 == 0 ? 1 : 0;
        if (i % 20 == 0) {
            t.status = 0;
            t.recurrence = kinds[(i / 20) % 5];
            t.recurrence_interval = 3;
        }
        out.append(t);
    }
    return out;
}

}  // namespace vantrel::bench
