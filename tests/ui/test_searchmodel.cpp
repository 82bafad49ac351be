/*
 * Checks the search list as a view would see it: one flat list of rows in which a group head comes
 * before the results of its project. A query set on the model, or a change in the store's tasks,
 * rebuilds the rows. The arrows move the current row among the results, and opening it selects
 * that task in the store. The helper turns the rows into text, so that order, marks and the
 * current row are compared in one go.
 */
#include "searchmodel.h"
#include "test_sidebar_fixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using vantrel::testing::ScreenFixture;

class TstSearch : public QObject {
    Q_OBJECT

    static QStringList rows(const SearchModel &m) {
        // "# " stands for a head, "> " for the current result and two blanks for the others.
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) {
            const QModelIndex i = m.index(r);
            if (i.data(SearchModel::KindRole).toInt() == SearchModel::GroupHead)
                out << QStringLiteral("# ") + i.data(SearchModel::GroupNameRole).toString();
            else
                out << (i.data(SearchModel::CurrentRole).toBool() ? QStringLiteral("> ")
                                                                  : QStringLiteral("  ")) +
                           i.data(SearchModel::TitleHtmlRole).toString();
        }
        return out;
    }

private Q_SLOTS:
    // Results as the user types, grouped by project, matched words marked
    // and escaped; the first result current; arrows skip the heads; Enter
    // opens the current one in the detail panel.
    void typeMoveAndOpen() {
        ScreenFixture f;
        f.store.setLanguage(QStringLiteral("en"));
        const Project work = f.project(QStringLiteral("Lavoro"), std::nullopt, QStringLiteral("#3b82f6"));
        f.task(QStringLiteral("Riunione in Città"), std::nullopt, work.id);
        // Completed and without a project: it must still be found, under Inbox.
        const Task done = f.task(QStringLiteral("Città <vecchia>"), std::nullopt, std::nullopt, 1);
        f.task(QStringLiteral("Altro"));

        SearchModel m;
        // Attached while the model is empty, so it checks the signals of every later change.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setMarkColor(QStringLiteral("red"));
        m.setStore(&f.store);
        QCOMPARE(m.rowCount(), 0);
        m.setQuery(QStringLiteral("citta"));
        // Heads are not counted: two results make four rows.
        QCOMPARE(m.total(), 2);
        QCOMPARE(rows(m), (QStringList{
                              QStringLiteral("# Inbox"),
                              QStringLiteral("> <b><font color=\"red\">Città</font></b> &lt;vecchia&gt;"),
                              QStringLiteral("# Lavoro"),
                              QStringLiteral("  Riunione in <b><font color=\"red\">Città</font></b>"),
                          }));
        QCOMPARE(m.index(1).data(SearchModel::CompletedRole).toBool(), true);

        m.moveDown();
        // Row 2 is the head "Lavoro", so one step goes from 1 to 3.
        QCOMPARE(m.currentRow(), 3);
        m.moveDown();  // already the last
        QCOMPARE(m.currentRow(), 3);
        m.moveUp();
        QCOMPARE(m.currentRow(), 1);

        // A change of the records keeps the current task current.
        f.task(QStringLiteral("Città nuova"));
        QCOMPARE(m.total(), 3);
        // Compared by id, since the new result may shift the rows.
        QCOMPARE(m.index(m.currentRow()).data(SearchModel::TaskIdRole).toString(), done.id);

        QSignalSpy opened(&m, &SearchModel::opened);
        QVERIFY(m.openCurrent());
        QCOMPARE(f.store.selectedTaskId(), done.id);
        QCOMPARE(opened.size(), 1);

        // Blanks alone count as no query, which leaves nothing current to open.
        m.setQuery(QStringLiteral("  "));
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(!m.openCurrent());
    }
};

QTEST_GUILESS_MAIN(TstSearch)
#include "test_searchmodel.moc"
