#pragma once

#include <QString>

namespace vantrel::bench {

// Writes a korvel.db of the shape the whole-process benchmarks use into
// `folder`: 200 projects, 50 tags, `tasks` tasks (one in five completed,
// due dates spread around today), two subtasks a task and one attachment of
// 10 KiB for every 20 tasks. The same `tasks` always gives the same records.
bool writeBenchDatabase(const QString &folder, int tasks);

}  // namespace vantrel::bench
