// The client's table operations against the stand-in over PostgreSQL.
#include "cloudfixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// The owner is a field of the row, separate from the token a call is made with. That lets
// failures() send a row of Bob's under Ann's token.
QJsonObject tagRow(const QString &userId, const QString &id, const QString &name) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("color"), QStringLiteral("#fff")},
            {QStringLiteral("user_id"), userId}};
}

}  // namespace

class TestCloudTables : public QObject {
    Q_OBJECT

    std::unique_ptr<CloudClient> m_client;
    CloudSession m_ann;
    CloudSession m_bob;

    // Two layers of failure: an empty optional means no answer came at all, while a result that is
    // not ok() carries the error. Callers check the outer layer before the inner one.
    std::optional<CloudResult<CloudStamps>> upsert(const CloudSession &as, const QString &table,
                                                   const QJsonArray &rows) {
        return await<CloudResult<CloudStamps>>(
            [&](auto done) { m_client->upsert(table, as.accessToken, rows, done); });
    }
    // A failed read returns an empty array, just like a table without rows; only the warning in
    // the log tells the two apart.
    QJsonArray rowsOf(const CloudSession &as, const QString &table) {
        const auto r = await<CloudResult<QJsonArray>>(
            [&](auto done) { m_client->selectAll(table, as.accessToken, done); });
        if (!r || !r->ok()) {
            qWarning("read failed: %s", r ? qPrintable(r->error().text()) : "no answer");
            return {};
        }
        return r->value();
    }

private Q_SLOTS:
    // The reset comes before the sign-ins, so both sessions belong to the state the test runs on.
    // Making a new client each time also drops the short timeout that failures() sets. If a check
    // here fails, Qt Test skips the test function.
    void init() {
        control("POST", QStringLiteral("/_standin/control/reset"));
        m_client = std::make_unique<CloudClient>(standinConfig());
        m_ann = standinUser(QStringLiteral("ann@example.com"));
        m_bob = standinUser(QStringLiteral("bob@example.com"));
        QVERIFY(!m_ann.accessToken.isEmpty() && !m_bob.accessToken.isEmpty());
    }

    // More rows than one answer carries: every one comes back, in id order.
    void readsEveryPage() {
        QJsonArray rows;
        // The ids are padded to five digits so that text order equals number order, from t00000 to
        // t02344. Unpadded, t10 would sort before t2 and the first and last checks below would not
        // hold.
        for (int i = 0; i < 2345; ++i)
            rows.append(tagRow(m_ann.userId(), QStringLiteral("t%1").arg(i, 5, 10, QLatin1Char('0')),
                               QStringLiteral("tag %1").arg(i)));
        const auto stored = upsert(m_ann, QStringLiteral("tags"), rows);
        QVERIFY(stored && stored->ok());

        const QJsonArray back = rowsOf(m_ann, QStringLiteral("tags"));
        // The exact count catches a page that is lost as well as one that is read twice.
        QCOMPARE(back.size(), 2345);
        QCOMPARE(back.first()[QStringLiteral("id")].toString(), QStringLiteral("t00000"));
        QCOMPARE(back.last()[QStringLiteral("id")].toString(), QStringLiteral("t02344"));
        // The upsert's answer gives each row's stamp exactly as a read shows it.
        QCOMPARE(stored->value().size(), 2345);
        // The stamps are looked up by row id and compared as text, so a mere change of format,
        // such as fewer decimals, would fail too.
        QCOMPARE(stored->value().value(QStringLiteral("t02344")),
                 back.last()[QStringLiteral("updated_at")].toString());
        // The read names no user, so it is Bob's token alone that keeps Ann's rows out.
        QCOMPARE(rowsOf(m_bob, QStringLiteral("tags")).size(), 0);
    }

    // An upsert writes the whole row: a field the row lacks becomes null; a
    // later row with the same id in one call wins; both users keep the same
    // ids side by side.
    void upsertsCompleteRows() {
        const QString ann = m_ann.userId();
        QJsonObject full{{QStringLiteral("id"), QStringLiteral("w1")},
                         {QStringLiteral("title"), QStringLiteral("Old")},
                         {QStringLiteral("description"), QStringLiteral("notes")},
                         {QStringLiteral("due_date"), QStringLiteral("2026-01-02")},
                         {QStringLiteral("user_id"), ann}};
        QVERIFY(upsert(m_ann, QStringLiteral("tasks"), {full})->ok());
        // Same id w1, different owner: this must add a second row and not overwrite Ann's.
        QJsonObject bobs = full;
        bobs[QStringLiteral("user_id")] = m_bob.userId();
        bobs[QStringLiteral("title")] = QStringLiteral("Bob's");
        QVERIFY(upsert(m_bob, QStringLiteral("tasks"), {bobs})->ok());

        // Rows of one call with different fields: each is written whole.
        const QJsonObject lean{{QStringLiteral("id"), QStringLiteral("w1")},
                               {QStringLiteral("title"), QStringLiteral("First")},
                               {QStringLiteral("user_id"), ann}};
        // Like the lean row, this one has no description and no due_date, which the stored w1 does
        // have.
        QJsonObject newer = lean;
        newer[QStringLiteral("title")] = QStringLiteral("New");
        const QJsonObject other{{QStringLiteral("id"), QStringLiteral("w2")},
                                {QStringLiteral("title"), QStringLiteral("Two")},
                                {QStringLiteral("description"), QStringLiteral("d")},
                                {QStringLiteral("due_date"), QJsonValue::Null},
                                {QStringLiteral("priority"), 2},
                                {QStringLiteral("user_id"), ann}};
        // Row w1 appears twice with another row between. PostgreSQL rejects a single INSERT ... ON
        // CONFLICT DO UPDATE that touches one row twice, so the repeat has to be settled before
        // such a statement runs.
        const auto stored = upsert(m_ann, QStringLiteral("tasks"), {lean, other, newer});
        QVERIFY2(stored && stored->ok(), qPrintable(describe(stored)));

        const QJsonArray back = rowsOf(m_ann, QStringLiteral("tasks"));
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0][QStringLiteral("title")].toString(), QStringLiteral("New"));
        // The first upsert stored "notes" here. Null shows that the row was replaced; a merge
        // would have kept the old text.
        QVERIFY(back[0][QStringLiteral("description")].isNull());
        QVERIFY(back[0][QStringLiteral("due_date")].isNull());
        QCOMPARE(back[1][QStringLiteral("priority")].toInt(), 2);
        const QJsonArray bobsBack = rowsOf(m_bob, QStringLiteral("tasks"));
        QCOMPARE(bobsBack.size(), 1);
        QCOMPARE(bobsBack[0][QStringLiteral("title")].toString(), QStringLiteral("Bob's"));
    }

    void deletesOnlyTheUsersRow() {
        QVERIFY(upsert(m_ann, QStringLiteral("tags"),
                       {tagRow(m_ann.userId(), QStringLiteral("x"), QStringLiteral("a"))})
                    ->ok());
        QVERIFY(upsert(m_bob, QStringLiteral("tags"),
                       {tagRow(m_bob.userId(), QStringLiteral("x"), QStringLiteral("b"))})
                    ->ok());
        auto removed = await<CloudStatus>([&](auto done) {
            // The token says who is asking and the user id says whose row is meant; the call after
            // this one makes the two disagree.
            m_client->deleteRow(QStringLiteral("tags"), m_ann.accessToken, QStringLiteral("x"),
                                m_ann.userId(), done);
        });
        QVERIFY(removed && removed->ok());
        QCOMPARE(rowsOf(m_ann, QStringLiteral("tags")).size(), 0);
        QCOMPARE(rowsOf(m_bob, QStringLiteral("tags")).size(), 1);
        // Deleting what is not there (or not Ann's) is not an error, and deletes nothing.
        removed = await<CloudStatus>([&](auto done) {
            // Ann's own x is already gone, so the only x left is Bob's, and it is named here with
            // Ann's token. No row matches for her, which counts as success.
            m_client->deleteRow(QStringLiteral("tags"), m_ann.accessToken, QStringLiteral("x"),
                                m_bob.userId(), done);
        });
        QVERIFY(removed && removed->ok());
        QCOMPARE(rowsOf(m_bob, QStringLiteral("tags")).size(), 1);
    }

    // Failures come back with the server's status and code, or as network
    // errors: a refused row, a bad token, nobody listening, no answer in time.
    void failures() {
        // The token is Ann's but the row names Bob as its owner, so the database itself refuses
        // it. The code is PostgreSQL's own, passed on beside the HTTP status.
        const auto refused = upsert(m_ann, QStringLiteral("tags"),
                                    {tagRow(m_bob.userId(), QStringLiteral("y"), QStringLiteral("b"))});
        QVERIFY(refused && !refused->ok());
        QCOMPARE(refused->error().status, 403);
        QCOMPARE(refused->error().code, QStringLiteral("42501"));

        // A copy is changed, because the later steps still need Ann's good token.
        CloudSession bad = m_ann;
        bad.accessToken = QStringLiteral("not.a.token");
        auto r = await<CloudResult<QJsonArray>>(
            [&](auto done) { m_client->selectAll(QStringLiteral("tags"), bad.accessToken, done); });
        QVERIFY(r && !r->ok());
        QCOMPARE(r->error().status, 401);

        // Listening without naming a port lets the system pick a free one. Closing the server
        // again leaves a port where connections are refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        CloudClient nowhere(
            makeCloudConfig(QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("k")));
        r = await<CloudResult<QJsonArray>>(
            [&](auto done) { nowhere.selectAll(QStringLiteral("tags"), m_ann.accessToken, done); });
        QVERIFY(r && !r->ok());
        // Status 0 stands for no HTTP answer at all, and such an error must count as transient.
        QCOMPARE(r->error().status, 0);
        QVERIFY(r->error().isTransient());

        control("POST", QStringLiteral("/_standin/control/faults"),
                QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/rest/v1/tags")},
                                       {QStringLiteral("action"), QStringLiteral("hold")}}});
        // Set only now, so that the earlier requests keep the normal limit and the held one fails
        // after half a second.
        m_client->setTimeout(500);
        r = await<CloudResult<QJsonArray>>(
            [&](auto done) { m_client->selectAll(QStringLiteral("tags"), m_ann.accessToken, done); });
        QVERIFY(r && !r->ok());
        QCOMPARE(r->error().message, QStringLiteral("The request timed out"));
        // The held request is let go and the fault rule removed, so neither outlasts this test.
        control("POST", QStringLiteral("/_standin/control/release"));
        control("DELETE", QStringLiteral("/_standin/control/faults"));
    }

    // Nothing secret leaves through an error text.
    void errorsCarryNoToken() {
        CloudSession bad = m_ann;
        // One extra character spoils the token but leaves its beginning real, so an error that
        // repeated it would contain the text searched for below.
        bad.accessToken += QStringLiteral("x");
        const auto r = await<CloudResult<QJsonArray>>(
            [&](auto done) { m_client->selectAll(QStringLiteral("tags"), bad.accessToken, done); });
        QVERIFY(r && !r->ok());
        // Searching for the first twenty characters also catches a token that was cut short in the
        // message.
        QVERIFY(!r->error().toJson().contains(m_ann.accessToken.left(20)));
    }
};

// No GUI is needed, but the macro still creates a QCoreApplication, whose event loop the network
// replies depend on.
QTEST_GUILESS_MAIN(TestCloudTables)
#include "test_cloudtables.moc"
