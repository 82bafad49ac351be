#pragma once

// What must hold for any text the quick-entry parser is given. Shared by the
// seeded random test and the libFuzzer target.

#include "quickentry.h"

#include <QDate>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstring>

namespace vantrel::testing {

// Reads one fuzzer input: the first byte picks the encoding of the rest, odd
// for raw UTF-16 (stray surrogates included), even for UTF-8. Seed files begin
// with "0" (UTF-8) or "1" (UTF-16) so they stay readable.
inline QString fuzzInputText(const char *data, qsizetype size) {
    if (size <= 0) return {};
    const char *rest = data + 1;
    const qsizetype length = size - 1;
    if ((data[0] & 1) == 0) return QString::fromUtf8(rest, length);
    QString text(length / 2, Qt::Uninitialized);
    std::memcpy(text.data(), rest, size_t(length / 2) * sizeof(QChar));
    return text;
}

// An empty text when the result is sound, otherwise what is wrong with it.
inline QString quickEntryFault(const QString &text, const QDateTime &now) {
    static const QRegularExpression localDate(QStringLiteral("^([0-9]+)-([0-9]{2})-([0-9]{2})$"));
    static const QRegularExpression timeOfDay(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));

    static const QList<Project> projects{
        Project{QStringLiteral("home"), QStringLiteral("Home"), {}, {}, {}, {}},
        Project{QStringLiteral("casa"), QStringLiteral("Casa Nuova"), {}, {}, {}, {}}};
    static const QStringList recurrences{QStringLiteral("none"),     QStringLiteral("daily"),
                                         QStringLiteral("weekdays"), QStringLiteral("weekly"),
                                         QStringLiteral("monthly"),  QStringLiteral("custom")};

    const QuickEntryResult result = parseQuickEntry(text, now, projects);
    if (result.recurrenceEndDate && !localDate.match(*result.recurrenceEndDate).hasMatch())
        return QStringLiteral("end date is not a LocalDate: ") + *result.recurrenceEndDate;
    if (result.priority < 0 || result.priority > 3)
        return QStringLiteral("priority out of range: ") + QString::number(result.priority);
    if (!recurrences.contains(result.recurrence))
        return QStringLiteral("unknown recurrence: ") + result.recurrence;
    if ((result.recurrence == QLatin1String("custom")) != result.recurrenceInterval.has_value() ||
        result.recurrenceInterval.value_or(1) < 1)
        return QStringLiteral("interval does not go with the recurrence");
    if (result.recurrence != QLatin1String("none") && !result.date)
        return QStringLiteral("a recurrence without a first date");
    if (result.projectId && *result.projectId != QLatin1String("home") &&
        *result.projectId != QLatin1String("casa"))
        return QStringLiteral("project that is not in the list: ") + *result.projectId;
    for (const QuickEntryPart &part : result.parts) {
        if (part.range.start < 0 || part.range.length <= 0 || part.range.end() > text.size())
            return QStringLiteral("a part outside the text");
    }
    if (result.date) {
        const auto m = localDate.match(*result.date);
        if (!m.hasMatch()) return QStringLiteral("date is not a LocalDate: ") + *result.date;
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!day.isValid() || day.year() < 1)
            return QStringLiteral("date is no calendar day: ") + *result.date;
    }
    if (result.time && !timeOfDay.match(*result.time).hasMatch())
        return QStringLiteral("time is not HH:MM: ") + *result.time;
    if (result.title != result.title.simplified())
        return QStringLiteral("title keeps stray white space: ") + result.title;
    // Composing accents may change the length either way, never add words.
    if (result.title.size() > std::max(text.size(), text.normalized(QString::NormalizationForm_C).size()))
        return QStringLiteral("title is longer than the text");
    if (!(parseQuickEntry(text, now, projects) == result))
        return QStringLiteral("a second parse of the same text differs");
    return {};
}

}  // namespace vantrel::testing
