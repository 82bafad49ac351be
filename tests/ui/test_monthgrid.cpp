// The month grid shared by the date pickers and the calendar.
#include "monthgrid.h"

#include <QTest>

using namespace vantrel;

// Drives the free functions of the month grid with no widget or QML in between. The table checks
// every cell against a QDate built in the test, so the expected dates don't come from the grid
// itself.
class TestMonthGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cells_data();
    void cells();
    void invalidMonth();
    void names();
};

// leading is the first day's weekday less one, and todayIndex is leading + day - 1: 29 February
// 2024 has 3 cells before the 1st, so 3 + 29 - 1 = 31.
void TestMonthGrid::cells_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("leading");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("todayIndex");  // -1: today is not in this month

    // June 2026 begins on a Monday, March 2026 on a Sunday.
    QTest::newRow("starts on Monday") << 2026 << 6 << QDate(2026, 6, 15) << 0 << 30 << 14;
    QTest::newRow("starts on Sunday") << 2026 << 3 << QDate(2026, 3, 1) << 6 << 31 << 6;
    QTest::newRow("leap February from Thursday") << 2024 << 2 << QDate(2024, 2, 29) << 3 << 29 << 31;
    QTest::newRow("plain February, today elsewhere") << 2026 << 2 << QDate(2026, 3, 1) << 6 << 28 << -1;
    QTest::newRow("December, today on the 31st") << 2026 << 12 << QDate(2026, 12, 31) << 1 << 31 << 31;
    // Only the year differs. A check of day and month alone would mark index 14 (0 + 15 - 1).
    QTest::newRow("same day, other year") << 2025 << 12 << QDate(2026, 12, 15) << 0 << 31 << -1;
}

void TestMonthGrid::cells() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QDate, today);
    QFETCH(int, leading);
    QFETCH(int, days);
    QFETCH(int, todayIndex);

    QCOMPARE(monthLeadingCells(year, month), leading);
    const QList<MonthGridCell> cells = monthGridCells(year, month, today);
    // Nothing is padded after the last day: March 2026 gives 6 + 31 = 37 cells, not a full 42.
    QCOMPARE(cells.size(), leading + days);
    for (int i = 0; i < leading; ++i) {
        QVERIFY(cells[i].isEmpty());
        QCOMPARE(cells[i].day, 0);
        QVERIFY(cells[i].localDate.isEmpty());
        QVERIFY(!cells[i].isToday);
    }
    for (int i = leading; i < cells.size(); ++i) {
        const MonthGridCell &cell = cells[i];
        const QDate expected(year, month, i - leading + 1);
        QCOMPARE(cell.date, expected);
        QCOMPARE(cell.day, expected.day());
        QCOMPARE(cell.localDate, expected.toString(QStringLiteral("yyyy-MM-dd")));
        // Monday first: the column is the weekday.
        QCOMPARE(i % 7, expected.dayOfWeek() - 1);
        // Compared on each day, so a missing mark and a second one both fail; -1 equals no index.
        QCOMPARE(cell.isToday, i == todayIndex);
    }
}

void TestMonthGrid::invalidMonth() {
    // Months count from 1 to 12. Outside that the list is empty and the leading count 0, with no
    // wrap into the next year.
    QVERIFY(monthGridCells(2026, 13, QDate(2026, 1, 1)).isEmpty());
    QVERIFY(monthGridCells(2026, 0, QDate(2026, 1, 1)).isEmpty());
    QCOMPARE(monthLeadingCells(2026, 13), 0);
}

void TestMonthGrid::names() {
    QCOMPARE(monthGridTitle(2026, 12, QStringLiteral("it")), QStringLiteral("Dicembre 2026"));
    QCOMPARE(monthGridTitle(2027, 3, QStringLiteral("de")), QStringLiteral("März 2027"));
    QCOMPARE(catalogueMonthName(0, QStringLiteral("en")), QString());
    QCOMPARE(monthGridWeekdays(QStringLiteral("en")),
             QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    QCOMPARE(monthGridWeekdays(QStringLiteral("fr")).constFirst(), QStringLiteral("Lun"));
}

QTEST_GUILESS_MAIN(TestMonthGrid)
#include "test_monthgrid.moc"
