/*
 * Declares lcStorage so that several sources can log under it.
 */
#pragma once

#include <QLoggingCategory>

namespace vantrel {
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
}
