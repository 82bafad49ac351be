/*
 * Checks which tasks searchTasks() finds, where it says they matched, and how it groups and limits
 * them. A SearchIndex is first rebuilt from tasks, subtasks and tags, and the search then gets
 * that index along with the same lists plus the projects. Hits come back in groups by project,
 * with marks that are positions in the original text and not in the form used for comparing. The
 * marked() helper turns those marks into brackets, so that expected values can be read as plain
 * text.
 */
#include "search.h"

#include <QTest>

using namespace vantrel;

namespace {

Task task(const QString &id, const QString &title, const OptText &notes = std::nullopt,
          const OptText &project = std::nullopt, qint64 status = 0) {
    Task t;
    t.id = id;
    t.title = title;
    t.description = notes;
    t.project_id = project;
    t.status = status;
    return t;
}

// Copies the text and puts brackets round each mark: "Café, café" with marks at 0 and 6, both 4
// long, gives "[Café], [café]". The marks have to be in ascending order without overlap, because
// at moves forward only; the text after the last mark is added at the end.
QString marked(const QString &text, const QList<SearchMark> &marks) {
    QString out;
    qsizetype at = 0;
    for (const SearchMark &m : marks) {
        out += text.mid(at, m.start - at) + QLatin1Char('[') + text.mid(m.start, m.length) + QLatin1Char(']');
        at = m.start + m.length;
    }
    return out + text.mid(at);
}

}  // namespace

class TestSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesIgnoringCaseAndAccents_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("marked");  // empty: no match
        QTest::newRow("italian accent") << "Visita a Città di Castello"
                                        << "citta"
                                        << "Visita a [Città] di Castello";
        // The sharp s counts as two letters when compared, so the seven letters of the query cover
        // six characters of the title. Marks must be mapped back to the original length.
        QTest::newRow("german sharp s") << "Hauptstraße 5"
                                        << "strasse"
                                        << "Haupt[straße] 5";
        QTest::newRow("sharp s typed") << "Hauptstrasse"
                                       << "STRAßE"
                                       << "Haupt[strasse]";
        // The query ends on the first half of the expanded sharp s. Half a character cannot be
        // marked, so the whole letter is.
        QTest::newRow("half of ss") << "Straße"
                                    << "stras"
                                    << "[Straß]e";
        QTest::newRow("umlaut") << "Müller anrufen"
                                << "muller"
                                << "[Müller] anrufen";
        QTest::newRow("spanish") << "Comprar ÑANDÚ"
                                 << "nandu"
                                 << "Comprar [ÑANDÚ]";
        QTest::newRow("french ligature") << "Chef-d’Œuvre"
                                         << "oeuvre"
                                         << "Chef-d’[Œuvre]";
        QTest::newRow("capitals") << "ÉCOLE"
                                  << "école"
                                  << "[ÉCOLE]";
        // The accent is a separate combining character here. It must fall inside the mark, or the
        // bracket would split it from its letter.
        QTest::newRow("decomposed input") << QString::fromUtf8("Citta\xcc\x80 bella") << "citta"
                                          << QString::fromUtf8("[Citta\xcc\x80] bella");
        QTest::newRow("every occurrence") << "Café, café"
                                          << "cafe"
                                          << "[Café], [café]";
        // The query words are in the opposite order to the title, but the marks must still come in
        // text order for marked() to work.
        QTest::newRow("two words any order") << "Pay the rent"
                                             << "rent pay"
                                             << "[Pay] the [rent]";
        // The emoji takes two UTF-16 units, so with the blank the mark starts at 3, not 2.
        QTest::newRow("emoji kept") << "🎉 Festa"
                                    << "festa"
                                    << "🎉 [Festa]";
        // The title is a beginning of the query, which is not enough: the whole query word has to
        // be found in the text.
        QTest::newRow("no match") << "Città"
                                  << "cittadino"
                                  << "";
    }
    void matchesIgnoringCaseAndAccents() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, marked);
        SearchIndex index;
        const QList<Task> tasks{task(QStringLiteral("a"), text)};
        index.rebuild(tasks, {}, {});
        const SearchResults r = searchTasks(index, query, tasks, {}, {}, {});
        QCOMPARE(r.total, marked.isEmpty() ? 0 : 1);
        // The fetched variable hides the helper of the same name, hence the leading colons. The
        // test for an expected match comes first because at(0) must not be called on an empty
        // list.
        if (!marked.isEmpty()) QCOMPARE(::marked(text, r.groups.at(0).hits.at(0).titleMarks), marked);
    }

    // Notes, subtask titles and mentioned tags are searched; the hit names
    // the place that matched when the title alone does not.
    void searchesEveryField() {
        const QList<Task> tasks{
            task(QStringLiteral("t1"), QStringLiteral("Dentista"),
                 QStringLiteral("Portare la tessera sanitaria\ne il referto del Policlinico")),
            task(QStringLiteral("t2"), QStringLiteral("Trasloco #casa")),
            task(QStringLiteral("t3"), QStringLiteral("Spesa"), std::nullopt, std::nullopt, 1),
        };
        const QList<Subtask> subtasks{
            {QStringLiteral("s1"), QStringLiteral("t3"), QStringLiteral("Pâte brisée"), 0, {}}};
        const QList<Tag> tags{{QStringLiteral("g1"), QStringLiteral("Casa"), {}, {}}};
        SearchIndex index;
        index.rebuild(tasks, subtasks, tags);

        struct Case {
            const char *query;
            const char *id;
            const char *field;
            const char *detail;
        };
        // The detail is a one-line extract: the line break in the notes becomes a blank, and "…"
        // stands where the beginning was cut. In the second case one word is in the title and the
        // other in the notes, so the notes are reported. When the title holds every word, field
        // and detail stay empty.
        const Case cases[] = {
            {"policlinico", "t1", "notes", "…sanitaria e il referto del [Policlinico]"},
            {"dentista referto", "t1", "notes", "…la tessera sanitaria e il [referto] del Policlinico"},
            {"pate", "t3", "subtask", "[Pâte] brisée"},
            {"dentista", "t1", "", ""},
        };
        for (const Case &c : cases) {
            const SearchResults r = searchTasks(index, QString::fromUtf8(c.query), tasks, {}, subtasks, tags);
            QCOMPARE(r.total, 1);
            const SearchHit &hit = r.groups.at(0).hits.at(0);
            QCOMPARE(hit.taskId, QLatin1String(c.id));
            QCOMPARE(hit.detailField, QLatin1String(c.field));
            QCOMPARE(marked(hit.detail, hit.detailMarks), QString::fromUtf8(c.detail));
        }
        // A tag's name reaches the tasks that mention it.
        SearchResults byTag = searchTasks(index, QStringLiteral("CASA"), tasks, {}, subtasks, tags);
        QCOMPARE(byTag.total, 1);
        QCOMPARE(byTag.groups.at(0).hits.at(0).taskId, QStringLiteral("t2"));
        // Words of one query may be found in different fields, never across a field's end.
        QCOMPARE(searchTasks(index, QStringLiteral("spesa brisee"), tasks, {}, subtasks, tags).total, 1);
        QCOMPARE(searchTasks(index, QStringLiteral("dentista portare"), tasks, {}, subtasks, tags).total, 1);
        // These words sit on both sides of the line break in the notes and must still find the
        // task.
        QCOMPARE(
            searchTasks(index, QStringLiteral("sanitaria e il referto"), tasks, {}, subtasks, tags).total, 1);
        // A query of blanks finds nothing rather than every task.
        QCOMPARE(searchTasks(index, QStringLiteral("   "), tasks, {}, subtasks, tags).total, 0);
    }

    // Tasks without project first, then the projects in store order; open
    // tasks before completed ones; the limit cuts the described hits only.
    void groupsByProjectAndLimits() {
        const QList<Project> projects{
            {QStringLiteral("p1"), QStringLiteral("Lavoro"), QStringLiteral("#3b82f6"), {}, {}, {}},
            {QStringLiteral("p2"), QStringLiteral("Casa"), {}, {}, {}, {}}};
        const QList<Task> tasks{
            task(QStringLiteral("a"), QStringLiteral("Report done"), std::nullopt, QStringLiteral("p2"), 1),
            task(QStringLiteral("b"), QStringLiteral("Report casa"), std::nullopt, QStringLiteral("p2")),
            task(QStringLiteral("c"), QStringLiteral("Report lavoro"), std::nullopt, QStringLiteral("p1")),
            task(QStringLiteral("d"), QStringLiteral("Report orfano"), std::nullopt, QStringLiteral("gone")),
            task(QStringLiteral("e"), QStringLiteral("Report inbox")),
            task(QStringLiteral("f"), QStringLiteral("Altro")),
        };
        SearchIndex index;
        index.rebuild(tasks, {}, {});
        const SearchResults r = searchTasks(index, QStringLiteral("report"), tasks, projects, {}, {});
        QCOMPARE(r.total, 5);
        QCOMPARE(r.shown, 5);
        QStringList seen;
        for (const SearchGroup &g : r.groups) {
            QStringList ids;
            for (const SearchHit &h : g.hits) ids << h.taskId;
            seen << g.projectId + QLatin1Char(':') + ids.join(QLatin1Char(','));
        }
        // Task d names a project that is not in the list, so it joins e in the group with the
        // empty id. In p2, b comes before a although a is first in the store, because a is
        // completed. Task f lacks the word and is absent.
        QCOMPARE(seen,
                 (QStringList{QStringLiteral(":d,e"), QStringLiteral("p1:c"), QStringLiteral("p2:b,a")}));

        const SearchResults limited =
            searchTasks(index, QStringLiteral("report"), tasks, projects, {}, {}, 3);
        // The limit of 3 keeps d, e and c, which fill the first two groups, and p2 is left out
        // instead of appearing empty. total still counts all five matches.
        QCOMPARE(limited.total, 5);
        QCOMPARE(limited.shown, 3);
        QCOMPARE(limited.groups.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "test_search.moc"
