/*
 * Lays a month out as a flat list of cells, Monday first, and takes month and weekday names from
 * the catalogue. Shown seven to a row, the empty cells in front push the 1st under its own
 * weekday, in the same order as monthGridWeekdays.
 */
#include "monthgrid.h"

#include "catalogue.h"
#include "dates.h"

namespace vantrel {

int monthLeadingCells(int year, int month) {
    const QDate first(year, month, 1);
    // dayOfWeek: Monday 1 ... Sunday 7.
    return first.isValid() ? first.dayOfWeek() - 1 : 0;
}

QList<MonthGridCell> monthGridCells(int year, int month, const QDate &today) {
    const QDate first(year, month, 1);
    if (!first.isValid()) return {};
    const int leading = monthLeadingCells(year, month);
    const int days = first.daysInMonth();
    QList<MonthGridCell> cells;
    cells.reserve(leading + days);
    // Fills the front with default cells, which count as empty because their date is invalid. A
    // 31-day month that starts on a Wednesday gets 2 of them and 33 cells in all.
    cells.resize(leading);
    for (int day = 1; day <= days; ++day) {
        MonthGridCell cell;
        cell.date = QDate(year, month, day);
        cell.localDate = formatLocalDate(cell.date);
        cell.day = day;
        cell.isToday = cell.date == today;
        cells.append(cell);
    }
    return cells;
}

QString catalogueMonthName(int month, const QString &language) {
    static const char *const keys[] = {"january", "february", "march",     "april",   "may",      "june",
                                       "july",    "august",   "september", "october", "november", "december"};
    // Must come before the lookup, where month - 1 is used as the index.
    if (month < 1 || month > 12) return {};
    return translate(QString::fromLatin1(keys[month - 1]), language);
}

QString monthGridTitle(int year, int month, const QString &language) {
    return catalogueMonthName(month, language) + u' ' + QString::number(year);
}

QStringList monthGridWeekdays(const QString &language) {
    static const char *const keys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    QStringList names;
    for (const char *key : keys) names.append(translate(QString::fromLatin1(key), language));
    return names;
}

}  // namespace vantrel
