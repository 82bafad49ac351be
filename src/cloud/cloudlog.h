#pragma once

#include <QLoggingCategory>

namespace vantrel {

// Log lines of the cloud account: sign-in, session, deep links, tables.
Q_DECLARE_LOGGING_CATEGORY(lcCloud)
// Log lines of the sync pass.
Q_DECLARE_LOGGING_CATEGORY(lcSync)

}  // namespace vantrel
