/*
 * Defines the logging category for storage messages, named vantrel.storage.
 */
#include "storagelog.h"

namespace vantrel {
Q_LOGGING_CATEGORY(lcStorage, "vantrel.storage")
}
