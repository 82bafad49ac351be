#pragma once

#include <QLoggingCategory>

namespace vantrel {

// Log lines of the cloud account: sign-in, session, deep links, tables.
Q_DECLARE_LOGGING_CATEGORY(lcCloud)

}  // namespace vantrel
