#pragma once

#include <QString>

namespace vantrel {

// A reminder is shown when a check runs at most this long after its moment.
inline constexpr qint64 ReminderWindowMs = 300000;

// The notification texts of a reminder. Only "en" and "es" have their own;
// every other language gets the Italian ones.
[[nodiscard]] QString reminderTitle(const QString &language);
[[nodiscard]] QString reminderBody(const QString &taskTitle, qint64 offsetMinutes, const QString &language);

}  // namespace vantrel
