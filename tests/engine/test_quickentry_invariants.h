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

    const QuickEntryResult result = parseQuickEntry(text, now);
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
    if (!(parseQuickEntry(text, now) == result))
        return QStringLiteral("a second parse of the same text differs");
    return {};
}

}  // namespace vantrel::testing
