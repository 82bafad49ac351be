#pragma once

#include "appstore.h"

#include <QString>

#include <functional>

namespace vantrel {

// Opens the confirmation dialog for a deletion in the interface language.
// On confirm, `remove` runs against the store (if it still exists); a failure
// is logged as `failureText` and the error, otherwise `afterwards` runs.
void askToDelete(AppStore *store, const QString &messageKey, std::function<Status(AppStore &)> remove,
                 const char *failureText, std::function<void(AppStore &)> afterwards = {});

}  // namespace vantrel
