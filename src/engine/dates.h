#pragma once

#include "records.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace vantrel {

// LocalDate text ("YYYY-MM-DD") of a calendar day or of a moment in local time.
[[nodiscard]] QString formatLocalDate(const QDate &day);
[[nodiscard]] QString formatLocalDate(const QDateTime &moment);

// Reads a LocalDate (only the part before any "T"); an invalid QDate when it is not one.
[[nodiscard]] QDate parseLocalDate(const QString &text);

// The one check every form makes before a typed date or time is stored.
// A date is a real calendar day written YYYY-MM-DD ("2025-02-31" is not);
// a time is HH:MM from 00:00 to 23:59. No blanks, signs or time parts.
[[nodiscard]] bool isValidLocalDate(QStringView text);
[[nodiscard]] bool isValidTimeOfDay(QStringView text);

// The next due date of a recurring task, counted in calendar days from `start`
// (or from `now` when `start` is empty or malformed).
[[nodiscard]] QString nextOccurrenceDate(const QString &start, const QString &kind, qint64 interval,
                                         const QDateTime &now);

// Whether the task falls on `day` (a LocalDate).
[[nodiscard]] bool occursOnDate(const Task &task, const QString &day);

// The smart-list windows: "today", "week" (today up to and including the same
// weekday next week) and "overdue". Any other filter: false.
[[nodiscard]] bool isInDateWindow(const QString &filter, const Task &task, const QDateTime &now);

// Day plus abbreviated month in the interface language's locale (CLDR data);
// text that is not a LocalDate comes back unchanged.
[[nodiscard]] QString formatShortDate(const QString &day, const QString &language);

// A calendar day in the interface language's locale by an ICU date skeleton
// ("dMMM", "EEEEdMMMMy"); empty for an invalid day. No time zone moves the day.
[[nodiscard]] QString formatDaySkeleton(const QDate &day, const QString &language, QStringView skeleton);

}  // namespace vantrel
