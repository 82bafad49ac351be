#pragma once

#include <QStringList>
#include <QTextStream>

namespace vantrel {

// `vantrel caldav connect URL --user NAME | sync | status [--json] | disconnect`.
// The password comes on `in` (standard input) and is kept only in the
// system keychain. Exit statuses: 0 done, 1 refused or failed, 2 usage,
// 3 (sync) not connected.
int runCalDavCommand(const QStringList &args, QTextStream &out, QTextStream &err, QTextStream *in);

}  // namespace vantrel
