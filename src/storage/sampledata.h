#pragma once

#include "records.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace vantrel {

class Database;
class PageStorage;

// The interface language the sample set is written in: "korvel_language"
// from page storage; "it" when it is missing or empty. Codes other than the
// five languages select the Italian texts.
QString sampleLanguage(const PageStorage &pages);

// Empties all storage and writes the sample set (three projects, two tags,
// nine tasks, three subtasks) in the current language. With a database it
// writes there, inside one write transaction (or the caller's); with none it
// writes the six record keys of `pages`. "today" and "tomorrow" are the local
// calendar days of `now`. Never fails towards the caller: a failing statement
// is logged and ends the seeding.
void seedSampleData(Database *db, PageStorage &pages, const QDateTime &now);

// The records a seeding in `language` on the local day of `now` writes, as
// they read back (without created_at).
struct SampleSet {
    QList<Project> projects;
    QList<Tag> tags;
    QList<Task> tasks;
    QList<Subtask> subtasks;
};
SampleSet sampleRecords(const QString &language, const QDateTime &now);

// The five language codes of the sample texts.
QStringList sampleLanguages();

}  // namespace vantrel
