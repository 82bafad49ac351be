// Writes a benchmark database: make_bench_database FOLDER TASKS
// (see bench_database.h for its shape). Point VANTREL_HOME at FOLDER to run
// the program or the command line on it.
#include "bench_database.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3 || atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: %s FOLDER TASKS\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder) || QDir(folder).exists(QStringLiteral("korvel.db"))) {
        std::fprintf(stderr, "%s: needs a folder without a korvel.db\n", argv[0]);
        return 1;
    }
    if (!vantrel::bench::writeBenchDatabase(folder, atoi(argv[2]))) {
        std::fprintf(stderr, "%s: could not write the database\n", argv[0]);
        return 1;
    }
    return 0;
}
