/*
 * Wraps the standard streams as text streams and turns the result of runCli into the exit status
 * of the process.
 */
#include "cli.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

int main(int argc, char **argv) {
    // Comes first because the argument list below and the event loops of the sync command depend
    // on it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    // Progress lines of the storage layer would mix with the output scripts read.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    QTextStream in(stdin);
    const int status = vantrel::runCli(QCoreApplication::arguments().mid(1), out, err, &in);
    out.flush();
    err.flush();
    return status;
}
