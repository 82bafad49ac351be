#pragma once

#include "records.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vantrel {

// Text as search compares it: case folded fully ("ß" is "ss"), accents and
// other marks removed, Latin letters reduced to their ASCII base ("æ" is
// "ae"), so "citta" finds "Città" and "strasse" finds "Straße".
[[nodiscard]] QString foldForSearch(QStringView text);

// The folded text with, for every folded character, the index of the
// character of the source it came from.
struct FoldedText {
    QString text;
    QList<qsizetype> origin;
};
[[nodiscard]] FoldedText foldWithOrigin(QStringView text);

// The words of a query, folded; empty words dropped.
[[nodiscard]] QStringList searchWords(const QString &query);

// A marked stretch of a shown text, in indexes of that text.
struct SearchMark {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const SearchMark &) const = default;
};

// Where in `text` the folded words occur, merged and in order.
[[nodiscard]] QList<SearchMark> searchMarks(const QString &text, const QStringList &words);

// Every task's searchable text, folded once, so a keystroke only scans.
// Searched: the title, the notes, the subtask titles and the names of the
// tags the task mentions. Rebuild it when the records change.
class SearchIndex {
public:
    void rebuild(const QList<Task> &tasks, const QList<Subtask> &subtasks, const QList<Tag> &tags);
    // Indexes (into the task list given to rebuild) of the tasks that hold
    // every word somewhere, in task-list order.
    [[nodiscard]] QList<qsizetype> match(const QStringList &words) const;
    [[nodiscard]] qsizetype size() const { return m_folded.size(); }

private:
    QList<QString> m_folded;
};

// What a found task shows: its title with the matched words marked and, when
// the title does not hold every word, the other place that matched.
struct SearchHit {
    qsizetype taskIndex = -1;
    QString taskId;
    QString title;
    QList<SearchMark> titleMarks;
    QString detailField;  // "", "notes", "subtask" or "tag"
    QString detail;       // one line: a piece of the notes, a subtask title or a tag name
    QList<SearchMark> detailMarks;
};

// Hits of one project: the tasks without project (or of a project that no
// longer exists) first, under an empty project id, then the projects in the
// store's order.
struct SearchGroup {
    QString projectId;
    QString projectName;  // empty for the tasks without project
    OptText color;
    QList<SearchHit> hits;
};

struct SearchResults {
    QList<SearchGroup> groups;
    qsizetype total = 0;  // every matching task, also those beyond the limit
    qsizetype shown = 0;
};

// Runs a query over an index built from `tasks`: open tasks before completed
// ones inside each group, at most `limit` hits described in all.
[[nodiscard]] SearchResults searchTasks(const SearchIndex &index, const QString &query,
                                        const QList<Task> &tasks, const QList<Project> &projects,
                                        const QList<Subtask> &subtasks, const QList<Tag> &tags,
                                        qsizetype limit = 100);

}  // namespace vantrel
