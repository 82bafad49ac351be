#pragma once

#include "records.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace vantrel {

// What a recognised stretch of the typed text stands for.
enum class QuickEntryKind { Date, Time, Recurrence, Until, Priority, Project };

// A stretch of the typed text: [start, start + length) in UTF-16 units.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;

    [[nodiscard]] qsizetype end() const { return start + length; }
    bool operator==(const TextRange &) const = default;
};

// One recognised stretch of the typed text, white space at its edges left out.
struct QuickEntryPart {
    TextRange range;
    QuickEntryKind kind = QuickEntryKind::Date;

    bool operator==(const QuickEntryPart &) const = default;
};

struct QuickEntryResult {
    OptText date;         // LocalDate
    OptText time;         // "HH:MM"
    QString title;        // the text without the recognised words
    qint64 priority = 0;  // 0 none to 3 high
    OptText projectId;
    QString recurrence = QStringLiteral("none");  // a Task's recurrence kind
    OptInt recurrenceInterval;                    // days, only for "custom"
    OptText recurrenceEndDate;                    // LocalDate
    // Where each recognised word was found, in the order of the text; none
    // when composing accents changed the length of the text.
    QList<QuickEntryPart> parts;

    bool operator==(const QuickEntryResult &) const = default;
};

// Finds a due date and time, a recurrence with its end date, a priority
// ("p1", "!!!") and a project ("+Name" of `projects`, ignoring case, accents
// and spaces) in typed text in Italian, English, Spanish, French or German,
// relative to `now`, and returns the cleaned title. Stretches listed in
// `keptAsText` (ranges of `text`) are read as plain words.
[[nodiscard]] QuickEntryResult parseQuickEntry(const QString &text, const QDateTime &now,
                                               const QList<Project> &projects = {},
                                               const QList<TextRange> &keptAsText = {});

}  // namespace vantrel
