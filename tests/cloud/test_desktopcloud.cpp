// The desktop program signed in against the stand-in of the hosted back end:
// the sidebar's sign-in, the browser's callback handed over by a second start,
// the account card, and a task typed in the quick-add window reaching the
// cloud tables in PostgreSQL. Runs under tests/host/desktop-env.sh and, inside
// it, tests/cloud/cloud-env.sh (the keyring's session bus wins).
#include "cloudfixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

using namespace vantrel::testing;

namespace {

constexpr int Patience = 30000;  // ms; a loaded CI machine can be slow

QByteArray tool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(Patience)) return {};
    return p.readAllStandardOutput();
}

void key(const QString &keys) {
    tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

// The cloud rows of `table` as PostgreSQL holds them.
QJsonArray cloudRows(const QString &table) {
    return control("GET", QStringLiteral("/_standin/control/rows?table=") + table).toArray();
}

bool cloudHasTask(const QString &title) {
    for (const QJsonValue &row : cloudRows(QStringLiteral("tasks")))
        if (row[QStringLiteral("title")].toString() == title) return true;
    return false;
}

class App {
public:
    App() {
        m_control = QStringLiteral("vantrel-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        start(m_process, {});
    }
    ~App() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(Patience);
        }
    }

    void start(QProcess &process, const QStringList &args) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTREL_HOME"), m_home.path());
        env.insert(QStringLiteral("VANTREL_TEST_CONTROL"), m_control);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(VANTREL_APP_PATH), args);
    }

    QByteArray ask(const QString &command) {
        QLocalSocket socket;
        socket.connectToServer(m_control);
        if (!socket.waitForConnected(1000)) return {};
        socket.write(command.toUtf8() + '\n');
        socket.waitForBytesWritten(1000);
        QElapsedTimer t;
        t.start();
        while (!socket.canReadLine() && t.elapsed() < Patience) socket.waitForReadyRead(100);
        return socket.readLine().trimmed();
    }
    QJsonObject askObject(const QString &command) { return QJsonDocument::fromJson(ask(command)).object(); }
    QJsonArray askArray(const QString &command) { return QJsonDocument::fromJson(ask(command)).array(); }
    QJsonObject account() { return askObject(QStringLiteral("account")); }
    bool windowShown(const QString &label, const QString &what = QStringLiteral("visible")) {
        return askObject(QStringLiteral("windows"))[label].toObject()[what].toBool();
    }
    QProcess &process() { return m_process; }

private:
    QTemporaryDir m_home;
    QString m_control;
    QProcess m_process;
};

}  // namespace

class TestDesktopCloud : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("VANTREL_CLOUD_URL") || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs tests/host/desktop-env.sh around tests/cloud/cloud-env.sh");
        control("POST", QStringLiteral("/_standin/control/reset"));
    }

    void signIn_byDeepLink_thenAWindowChangeReachesTheCloud() {
        App app;
        QTRY_VERIFY_WITH_TIMEOUT(app.windowShown(QStringLiteral("main")), Patience);
        // The sidebar is built once the records are loaded, and may be found
        // before it has been handed the account.
        QTRY_VERIFY_WITH_TIMEOUT(app.account()[QStringLiteral("cloudConfigured")].toBool(), Patience);

        // Signed out, with a cloud and a keychain: the sign-in button, no note.
        QJsonObject card = app.account();
        QCOMPARE(card[QStringLiteral("signedIn")].toBool(), false);
        QCOMPARE(card[QStringLiteral("accountNote")].toString(), QString());

        // The sidebar's sign-in asks for the browser; the card waits for it.
        QCOMPARE(app.ask(QStringLiteral("sign-in")), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(app.askArray(QStringLiteral("opened")).size(), 1, Patience);
        QTRY_VERIFY_WITH_TIMEOUT(app.account()[QStringLiteral("signingIn")].toBool(), Patience);
        const QUrl authorize(app.askArray(QStringLiteral("opened")).first().toString());
        QCOMPARE(QUrlQuery(authorize).queryItemValue(QStringLiteral("code_challenge_method")),
                 QStringLiteral("s256"));

        // The provider approves; the browser would start a second copy with
        // the callback, which hands it to this one and ends.
        QUrl consent = redirectOf(authorize);
        QUrlQuery q(consent);
        q.addQueryItem(QStringLiteral("email"), QStringLiteral("ann@example.com"));
        q.addQueryItem(QStringLiteral("full_name"), QStringLiteral("Ann Example"));
        consent.setQuery(q);
        const QString callback = redirectOf(consent).toString(QUrl::FullyEncoded);
        QVERIFY2(callback.startsWith(QLatin1String("korvel://auth-callback?code=")),
                 qPrintable(callback.left(30)));
        QProcess second;
        app.start(second, {callback});
        QVERIFY(second.waitForFinished(Patience));
        QCOMPARE(second.exitCode(), 0);

        // Signed in; the first pass puts the sample data into the empty cloud.
        QTRY_VERIFY_WITH_TIMEOUT(app.account()[QStringLiteral("signedIn")].toBool(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(
            app.account()[QStringLiteral("syncStatus")].toString().startsWith(QLatin1String("Ultimo sync: ")),
            Patience);
        card = app.account();
        QCOMPARE(card[QStringLiteral("userName")].toString(), QStringLiteral("Ann Example"));
        QCOMPARE(card[QStringLiteral("signingIn")].toBool(), false);
        QCOMPARE(card[QStringLiteral("syncProblem")].toString(), QString());
        QVERIFY(!cloudRows(QStringLiteral("tasks")).isEmpty());
        for (const QJsonValue &row : cloudRows(QStringLiteral("projects")))
            QVERIFY(!row[QStringLiteral("user_id")].toString().isEmpty());

        // The picture is fetched once and shown from the data folder.
        QTRY_VERIFY_WITH_TIMEOUT(
            app.account()[QStringLiteral("avatarUrl")].toString().startsWith(QLatin1String("file:")),
            Patience);

        // Only the address's start reaches the alert: no code.
        const QJsonArray alerts = app.askArray(QStringLiteral("alerts"));
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().toString(),
                 QStringLiteral("Deep Link Intercettato dall'app: korvel://auth-callback"));

        // A task typed in the quick-add window goes up on its own.
        key(QStringLiteral("alt+space"));
        QTRY_VERIFY_WITH_TIMEOUT(app.windowShown(QStringLiteral("quick-add")), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(app.windowShown(QStringLiteral("quick-add"), QStringLiteral("active")),
                                 Patience);
        tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                         QStringLiteral("20"), QStringLiteral("Chiamare Bea domani")});
        key(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(cloudHasTask(QStringLiteral("Chiamare Bea")), Patience);

        // The back end unreachable: the card names the reason, not a body.
        control("POST", QStringLiteral("/_standin/control/faults"),
                QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/rest/v1/")},
                                       {QStringLiteral("action"), QStringLiteral("drop")}}});
        app.ask(QStringLiteral("sync"));
        QTRY_COMPARE_WITH_TIMEOUT(app.account()[QStringLiteral("syncProblem")].toString(),
                                  QStringLiteral("Errore di sincronizzazione: offline"), Patience);
        control("DELETE", QStringLiteral("/_standin/control/faults"));
        app.ask(QStringLiteral("sync"));
        QTRY_COMPARE_WITH_TIMEOUT(app.account()[QStringLiteral("syncProblem")].toString(), QString(),
                                  Patience);
    }
};

QTEST_GUILESS_MAIN(TestDesktopCloud)
#include "test_desktopcloud.moc"
