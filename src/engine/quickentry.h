#pragma once

#include "records.h"

#include <QDateTime>
#include <QString>

namespace vantrel {

struct QuickEntryResult {
    OptText date;   // LocalDate
    OptText time;   // "HH:MM"
    QString title;  // the text without the recognised date and time words

    bool operator==(const QuickEntryResult &) const = default;
};

// Finds a due date and time in typed text in Italian, English, Spanish,
// French or German, relative to `now`, and returns the cleaned title.
[[nodiscard]] QuickEntryResult parseQuickEntry(const QString &text, const QDateTime &now);

}  // namespace vantrel
