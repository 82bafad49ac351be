#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace vantrel {

// One cell of a month laid out in weeks from Monday to Sunday. The cells
// before the 1st (up to the Monday of its week) are empty: no date, day 0.
struct MonthGridCell {
    QDate date;         // invalid for an empty cell
    QString localDate;  // "YYYY-MM-DD", empty for an empty cell
    int day = 0;        // day of the month, 0 for an empty cell
    bool isToday = false;

    [[nodiscard]] bool isEmpty() const { return !date.isValid(); }
};

// Number of empty cells before the 1st of the month: 0 when it is a Monday,
// 6 when it is a Sunday.
[[nodiscard]] int monthLeadingCells(int year, int month);

// The empty leading cells, then one cell per day of the month. The last week
// is not filled up. An invalid month gives no cells.
[[nodiscard]] QList<MonthGridCell> monthGridCells(int year, int month, const QDate &today);

// The catalogue's month name ("january" ... "december") of month 1-12 in
// `language`; empty for any other number.
[[nodiscard]] QString catalogueMonthName(int month, const QString &language);

// The catalogue's month name, a space and the year: "Dicembre 2026".
[[nodiscard]] QString monthGridTitle(int year, int month, const QString &language);

// The catalogue's short weekday names, Monday first ("mon" ... "sun").
[[nodiscard]] QStringList monthGridWeekdays(const QString &language);

}  // namespace vantrel
