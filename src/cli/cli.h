#pragma once

#include <QStringList>
#include <QTextStream>

namespace vantrel {

// Exit statuses of the command line.
enum CliStatus : int {
    CliOk = 0,
    CliFailed = 1,    // the command was valid but storage or the file system failed
    CliRejected = 2,  // unknown command or option, missing argument, bad --now, unknown id
};

// The `vantrel` command line, run in-process. `args` are the arguments after
// the program name. `in` is read by `parse` when no text is given (standard
// input in the real program). Every rejection is one line on `err`, and a
// rejected command writes nothing to disk.
int runCli(const QStringList &args, QTextStream &out, QTextStream &err, QTextStream *in = nullptr);

}  // namespace vantrel
