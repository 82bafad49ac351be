#pragma once

#include <QLoggingCategory>

namespace vantrel {

// Log lines of the AppStore, reminders and the focus timer.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)

}  // namespace vantrel
