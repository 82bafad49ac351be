/*
 * Finds tasks by text that ignores case and accents, and describes the hits with ranges to
 * highlight. Stored text and query go through the same fold, one code point at a time, so a plain
 * substring test decides a match. The index keeps one folded string per task, by position in the
 * task list, and has to be rebuilt from the same list that is later handed to the search. A search
 * splits the query into words, takes the tasks that contain them all, groups them by project up to
 * a limit, and only then works out marks and snippets. Folding can change the length of a text, so
 * marks are traced back to positions in the original.
 */
#include "search.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <mutex>

namespace vantrel {

namespace {

// The fold of one code point outside ASCII, by ICU: decompose, drop the
// marks, reduce Latin letters to ASCII, then full case folding.
QString icuFold(char32_t cp) {
    // One transliterator serves all threads; the lock covers both its creation on first use and
    // the transliteration itself.
    static std::mutex lock;
    static std::unique_ptr<icu::Transliterator> strip;
    const std::lock_guard guard(lock);
    if (!strip) {
        UErrorCode status = U_ZERO_ERROR;
        strip.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("NFD; [:Nonspacing Mark:] Remove; Latin-ASCII; NFC"), UTRANS_FORWARD,
            status));
        // After a failure the pointer stays empty: this call only folds case, and the next one
        // tries to create the transliterator again.
        if (U_FAILURE(status)) strip.reset();
    }
    icu::UnicodeString s(static_cast<UChar32>(cp));
    if (strip) strip->transliterate(s);
    s.foldCase();
    // The length is passed explicitly because ICU's buffer need not end in a null. A lone
    // combining mark gives an empty string here.
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

// Latin-1 and Latin Extended-A/B cover the five languages; they are folded
// once into a table. Other code points go through a shared cache.
constexpr char32_t TableEnd = 0x250;

// The result may be empty (a combining mark), one unit, or several ("ß" gives "ss"), so callers
// must not assume that lengths are kept.
QString foldCodePoint(char32_t cp) {
    if (cp < 0x80) {
        const char c = static_cast<char>(cp);
        return QString(QChar(c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
    if (cp < TableEnd) {
        // The language guarantees that a local static is initialised once even with several
        // threads, so reading the table needs no lock. Its entries below 0x80 stay empty, which is
        // why ASCII has to be handled before this point.
        static const std::array<QString, TableEnd> table = [] {
            std::array<QString, TableEnd> t;
            for (char32_t c = 0x80; c < TableEnd; ++c) t[c] = icuFold(c);
            return t;
        }();
        return table[cp];
    }
    static std::mutex lock;
    static QHash<char32_t, QString> cache;
    {
        // The lock is released before the slow ICU call. Two threads may then fold the same code
        // point, but both insert the same value.
        const std::lock_guard guard(lock);
        const auto it = cache.constFind(cp);
        if (it != cache.constEnd()) return it.value();
    }
    QString folded = icuFold(cp);
    const std::lock_guard guard(lock);
    cache.insert(cp, folded);
    return folded;
}

// Calls `each(codePoint, index, units)` for every code point of `text`.
template <typename F>
void forEachCodePoint(QStringView text, F &&each) {
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            each(QChar::surrogateToUcs4(c, text.at(i + 1)), i, 2);
            i += 2;
        } else {
            // A surrogate without its partner is passed on as a single unit, so the loop still
            // advances and indexes stay within the text.
            each(static_cast<char32_t>(c.unicode()), i, 1);
            ++i;
        }
    }
}

bool isAscii(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) return false;
    }
    return true;
}

// One line of at most about 90 characters around `at`, for the notes.
QString snippetAround(const QString &text, qsizetype at) {
    constexpr qsizetype Before = 30;
    constexpr qsizetype After = 60;
    // With `at` = 100 in a text of 200 units the window is first 70 to 160; near either end of the
    // text it is cut short instead of shifted.
    qsizetype start = qMax<qsizetype>(0, at - Before);
    qsizetype end = qMin(text.size(), at + After);
    // Start and end on a word boundary where one is near.
    if (start > 0) {
        const qsizetype space = text.indexOf(QLatin1Char(' '), start);
        // The start moves only to a space before `at`, so the match itself is never cut off. In a
        // long stretch without spaces the window keeps its raw edge.
        if (space >= 0 && space < at) start = space + 1;
    }
    if (end < text.size()) {
        // The search includes the unit at `end` itself, so a word that finishes exactly there is
        // kept whole.
        const qsizetype space = text.lastIndexOf(QLatin1Char(' '), end);
        if (space > at) end = space;
    }
    QString out = text.mid(start, end - start);
    for (QChar &c : out) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    }
    if (start > 0) out.prepend(QChar(0x2026));
    if (end < text.size()) out.append(QChar(0x2026));
    return out;
}

// Each word may match anywhere, also inside a longer word, and in any order.
bool holdsAll(const QString &folded, const QStringList &words) {
    for (const QString &w : words) {
        if (!folded.contains(w)) return false;
    }
    return true;
}

}  // namespace

QString foldForSearch(QStringView text) {
    // For pure ASCII, lower-casing gives the same result as the fold, without the work per code
    // point.
    if (isAscii(text)) return text.toString().toLower();
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t cp, qsizetype, int) { out += foldCodePoint(cp); });
    return out;
}

// Keeps `origin` as long as `text`: each folded unit holds the index where its source code point
// starts. "Straße" becomes "strasse" with origins 0, 1, 2, 3, 4, 4, 5.
FoldedText foldWithOrigin(QStringView text) {
    FoldedText out;
    out.text.reserve(text.size());
    out.origin.reserve(text.size());
    forEachCodePoint(text, [&](char32_t cp, qsizetype index, int) {
        const QString f = foldCodePoint(cp);
        out.text += f;
        for (qsizetype k = 0; k < f.size(); ++k) out.origin.append(index);
    });
    return out;
}

QStringList searchWords(const QString &query) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    // The words come out folded, non-empty and free of white space. They therefore cannot match
    // across the line breaks that separate the fields in the index. A blank query gives an empty
    // list.
    return foldForSearch(query).split(blanks, Qt::SkipEmptyParts);
}

// Expects `words` as searchWords returns them: an unfolded word would miss, and an empty one would
// break the lookup of its last unit. The marks returned are in UTF-16 units of `text`, sorted and
// without overlap.
QList<SearchMark> searchMarks(const QString &text, const QStringList &words) {
    if (words.isEmpty() || text.isEmpty()) return {};
    const FoldedText folded = foldWithOrigin(text);
    QList<SearchMark> found;
    for (const QString &w : words) {
        // Advancing by one unit instead of the word's length also finds overlapping occurrences;
        // the merge below joins them.
        for (qsizetype at = folded.text.indexOf(w); at >= 0; at = folded.text.indexOf(w, at + 1)) {
            const qsizetype start = folded.origin.at(at);
            // This is the start of the last code point matched, so its own length, one or two
            // units, is added next. For "ss" in "Straße" both folded units come from index 4,
            // which gives the mark {4, 1}.
            qsizetype end = folded.origin.at(at + w.size() - 1);
            end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
            // Marks that the fold dropped belong to the letter before them.
            while (end < text.size() && !text.at(end).isSurrogate() && text.at(end).unicode() >= 0x80 &&
                   foldCodePoint(text.at(end).unicode()).isEmpty())
                ++end;
            found.append({start, end - start});
        }
    }
    // Marks were collected word by word, while the merge only compares with the last one and so
    // needs them ordered by start.
    std::sort(found.begin(), found.end(),
              [](const SearchMark &a, const SearchMark &b) { return a.start < b.start; });
    QList<SearchMark> merged;
    for (const SearchMark &m : std::as_const(found)) {
        // Marks that merely touch are joined too: {0, 3} and {3, 2} become {0, 5}.
        if (!merged.isEmpty() && m.start <= merged.last().start + merged.last().length) {
            SearchMark &last = merged.last();
            last.length = qMax(last.start + last.length, m.start + m.length) - last.start;
        } else {
            merged.append(m);
        }
    }
    return merged;
}

void SearchIndex::rebuild(const QList<Task> &tasks, const QList<Subtask> &subtasks, const QList<Tag> &tags) {
    // Gathering the subtasks by task first means one pass over them instead of one per task. Each
    // title is preceded by a line break, which also separates it from the description.
    QHash<QString, QString> subtaskText;
    subtaskText.reserve(tasks.size());
    for (const Subtask &s : subtasks) {
        QString &text = subtaskText[s.task_id];
        text += QLatin1Char('\n');
        text += foldForSearch(s.title);
    }
    QList<QPair<QString, QString>> tagKeys;  // "#name" in lower case, folded name
    for (const Tag &t : tags) tagKeys.append({QLatin1Char('#') + t.name.toLower(), foldForSearch(t.name)});

    // Entry i belongs to tasks[i]; the positions that match returns rely on this.
    m_folded.clear();
    m_folded.reserve(tasks.size());
    for (const Task &t : tasks) {
        QString text = foldForSearch(t.title);
        text += QLatin1Char('\n');
        if (t.description) text += foldForSearch(*t.description);
        text += subtaskText.value(t.id);
        if (!tagKeys.isEmpty()) {
            // The same mention rule as the tag lists.
            const QString lower =
                t.title.toLower() + QLatin1Char('\n') + t.description.value_or(QString()).toLower();
            for (const auto &[key, name] : std::as_const(tagKeys)) {
                if (lower.contains(key)) {
                    text += QLatin1Char('\n');
                    text += name;
                }
            }
        }
        m_folded.append(std::move(text));
    }
}

// Returns positions in ascending order, so hits keep the order of the task list. No words means no
// matches, not all tasks.
QList<qsizetype> SearchIndex::match(const QStringList &words) const {
    QList<qsizetype> out;
    if (words.isEmpty()) return out;
    for (qsizetype i = 0; i < m_folded.size(); ++i) {
        if (holdsAll(m_folded.at(i), words)) out.append(i);
    }
    return out;
}

namespace {

// Fills in the title marks and the other place that matched.
SearchHit describeHit(const Task &task, qsizetype index, const QStringList &words,
                      const QList<Subtask> &subtasks, const QList<Tag> &tags) {
    SearchHit hit;
    hit.taskIndex = index;
    hit.taskId = task.id;
    hit.title = task.title;
    hit.titleMarks = searchMarks(task.title, words);
    const QString foldedTitle = foldForSearch(task.title);
    QStringList rest;
    // Words already visible in the title need no further explanation; if that covers them all, the
    // hit has no detail.
    for (const QString &w : words) {
        if (!foldedTitle.contains(w)) rest << w;
    }
    if (rest.isEmpty()) return hit;
    // Only the first word missing from the title picks the detail, tried in the notes, then the
    // subtasks, then the tags. Other words may have matched elsewhere.
    const QString &wanted = rest.first();
    if (task.description && !task.description->isEmpty()) {
        const FoldedText notes = foldWithOrigin(*task.description);
        const qsizetype at = notes.text.indexOf(wanted);
        if (at >= 0) {
            hit.detailField = QStringLiteral("notes");
            hit.detail = snippetAround(*task.description, notes.origin.at(at));
            // Marks are computed on the snippet, not the full notes, because their positions must
            // fit the text that is shown.
            hit.detailMarks = searchMarks(hit.detail, words);
            return hit;
        }
    }
    for (const Subtask &s : subtasks) {
        if (s.task_id == task.id && foldForSearch(s.title).contains(wanted)) {
            hit.detailField = QStringLiteral("subtask");
            hit.detail = s.title;
            hit.detailMarks = searchMarks(s.title, words);
            return hit;
        }
    }
    const QString lower =
        task.title.toLower() + QLatin1Char('\n') + task.description.value_or(QString()).toLower();
    for (const Tag &t : tags) {
        if (lower.contains(QLatin1Char('#') + t.name.toLower()) && foldForSearch(t.name).contains(wanted)) {
            hit.detailField = QStringLiteral("tag");
            hit.detail = QLatin1Char('#') + t.name;
            hit.detailMarks = searchMarks(hit.detail, words);
            return hit;
        }
    }
    return hit;
}

}  // namespace

SearchResults searchTasks(const SearchIndex &index, const QString &query, const QList<Task> &tasks,
                          const QList<Project> &projects, const QList<Subtask> &subtasks,
                          const QList<Tag> &tags, qsizetype limit) {
    SearchResults out;
    const QStringList words = searchWords(query);
    // Matches are used as positions in `tasks`, so an index of another length gives an empty
    // result.
    if (words.isEmpty() || index.size() != tasks.size()) return out;
    const QList<qsizetype> matched = index.match(words);
    // The total counts all matches, while `shown` counts only those within the limit.
    out.total = matched.size();
    if (matched.isEmpty()) return out;

    // Group slots: 0 is "no project", then one per project in store order.
    QHash<QString, qsizetype> slotOf;
    slotOf.reserve(projects.size());
    for (qsizetype p = 0; p < projects.size(); ++p) slotOf.insert(projects.at(p).id, p + 1);
    QList<QList<qsizetype>> open(projects.size() + 1);
    QList<QList<qsizetype>> done(projects.size() + 1);
    for (const qsizetype i : matched) {
        const Task &t = tasks.at(i);
        // A task whose project is not in `projects` falls into slot 0, together with tasks that
        // have none.
        const qsizetype slot = hasValue(t.project_id) ? slotOf.value(*t.project_id, 0) : 0;
        (t.status == 0 ? open : done)[slot].append(i);
    }

    // Subtasks are looked up only for the tasks described.
    QSet<QString> describedIds;
    // This pass must walk slots and parts in the same order and with the same limit as the one
    // below, or a described task would lack its subtasks. With a limit of 2 it takes two tasks and
    // stops at the third.
    qsizetype budget = limit;
    for (qsizetype slot = 0; slot <= projects.size() && budget > 0; ++slot) {
        for (const auto *part : {&open[slot], &done[slot]}) {
            for (const qsizetype i : *part) {
                if (budget-- <= 0) break;
                describedIds.insert(tasks.at(i).id);
            }
        }
    }
    QList<Subtask> describedSubtasks;
    for (const Subtask &s : subtasks) {
        if (describedIds.contains(s.task_id)) describedSubtasks.append(s);
    }

    budget = limit;
    for (qsizetype slot = 0; slot <= projects.size() && budget > 0; ++slot) {
        // Empty slots are skipped and the loop runs only while budget is left, so a group always
        // gets at least one hit.
        if (open[slot].isEmpty() && done[slot].isEmpty()) continue;
        SearchGroup group;
        if (slot > 0) {
            const Project &p = projects.at(slot - 1);
            group.projectId = p.id;
            group.projectName = p.name;
            group.color = p.color;
        }
        // Open tasks come before done ones and use up the limit first.
        for (const auto *part : {&open[slot], &done[slot]}) {
            for (const qsizetype i : *part) {
                if (budget <= 0) break;
                --budget;
                group.hits.append(describeHit(tasks.at(i), i, words, describedSubtasks, tags));
            }
        }
        out.shown += group.hits.size();
        out.groups.append(std::move(group));
    }
    return out;
}

}  // namespace vantrel
