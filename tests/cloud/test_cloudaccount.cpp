// Sign-in, session and secrets of the cloud account against the stand-in,
// with the session in a real (private) keychain.
#include "appstore.h"
#include "clock.h"
#include "cloudaccount.h"
#include "cloudfixture.h"
#include "database.h"
#include "deeplinkhandler.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "recordstore.h"
#include "secretstore.h"

#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

QStringList g_log;
// The handler that was active before captureLog, kept so that messages still reach the test
// output.
QtMessageHandler g_previous = nullptr;

void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    g_log.append(message);
    if (g_previous) g_previous(type, context, message);
}

// The provider's consent, approved as `email` (or denied): the address the
// browser would be sent back to.
QString approve(const QUrl &authorize, const QString &email, bool deny = false) {
    // Two hops: the authorize address redirects to the consent page, and the consent page, once it
    // has the answer in its query, redirects to the callback address. Neither redirect is followed
    // automatically, since the last one leads to the korvel scheme, which isn't an HTTP address.
    QUrl consent = redirectOf(authorize);
    QUrlQuery q(consent);
    if (deny)
        q.addQueryItem(QStringLiteral("deny"), QStringLiteral("1"));
    else
        q.addQueryItem(QStringLiteral("email"), email);
    consent.setQuery(q);
    // Fully encoded, so that the callback keeps its percent-encoding, as an address handed over by
    // a browser would.
    return redirectOf(consent).toString(QUrl::FullyEncoded);
}

}  // namespace

// The program's pieces over one data folder, as the desktop program builds them.
struct Program {
    // Returns once the stored session has been restored or the wait of 20 seconds has run out, so
    // a test can check signedIn() straight after construction. The members are built in the order
    // of their declaration below, not of this list.
    explicit Program(const QString &home)
        : pages(home + QStringLiteral("/pagestorage.json")),
          clock(QDateTime::currentDateTime()),
          db(initDatabase(home + QStringLiteral("/korvel.db"), pages, clock.now())),
          records(makeRecordStore(db, pages)),
          store(*records, pages, clock),
          account(store, pages, standinConfig(), std::make_unique<KeychainSecretStore>(home),
                  home + QStringLiteral("/korvel.db")),
          deepLinks(account, [this](const QString &text, std::function<void()> closed) {
              // Records the alert and closes it at once. Nobody is there to dismiss it, and a
              // handler that waits for closed() would otherwise never go on.
              alerts.append(text);
              closed();
          }) {
        (void)store.loadAllData();
        await<bool>([this](auto done) { account.restoreSession([done] { done(true); }); });
    }

    // Hands over one address and blocks until its outcome arrives; with no answer in time it
    // yields a default Outcome.
    DeepLinkHandler::Outcome handle(const QString &url) {
        return await<DeepLinkHandler::Outcome>([&](auto done) {
                   deepLinks.handle({url}, [done](const DeepLinkHandler::Outcome &o) { done(o); });
               })
            .value_or(DeepLinkHandler::Outcome{});
    }
    // Yields the address to open in the browser, or an empty one if the start failed or timed out.
    QUrl startSignIn() {
        const auto r = await<Result<QUrl>>([this](auto done) { account.signInWithGoogle(false, done); });
        return r && r->ok() ? r->value() : QUrl();
    }
    [[nodiscard]] QString email() const { return store.user().value(QStringLiteral("email")).toString(); }
    // What the keychain holds for this data folder.
    QString secret(const QString &key) {
        // Opens a store of its own on the folder of the page storage file, the same folder the
        // account's store was given. The tests therefore see what was really written, not what the
        // account holds in memory. A missing entry and a failed read both come back as an empty
        // string.
        KeychainSecretStore keychain(QFileInfo(pages.filePath()).absolutePath());
        const auto a = await<SecretStore::Answer>([&](auto done) { keychain.read(key, done); });
        return a && a->outcome == SecretStore::Outcome::Done ? a->value : QString();
    }

    // Makes the stored session's access token count as expired here.
    void expireStoredSession() {
        QJsonObject stored = QJsonDocument::fromJson(secret(CloudAccount::SessionKey).toUtf8()).object();
        // One second after the start of 1970, in epoch seconds. Just the stored copy changes: the
        // tokens stay as they were and the running account isn't told, so the effect shows when
        // the next Program restores the session.
        stored[QStringLiteral("expires_at")] = 1;
        KeychainSecretStore keychain(QFileInfo(pages.filePath()).absolutePath());
        await<SecretStore::Answer>([&](auto done) {
            keychain.write(CloudAccount::SessionKey,
                           QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)), done);
        });
    }

    // The order of these members matters: each is built from ones above it, and destruction runs
    // in reverse. The alerts come before deepLinks because its alert callback appends to them.
    PageStorage pages;
    // Stands still at the moment of construction; the expiry of a session is checked against real
    // time in the tests.
    FixedClock clock;
    std::shared_ptr<Database> db;
    std::unique_ptr<RecordStore> records;
    AppStore store;
    CloudAccount account;
    QStringList alerts;
    DeepLinkHandler deepLinks;
};

class TestCloudAccount : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    [[nodiscard]] QString home() const { return m_home->path(); }

    // One `vantrel` command on this test's data folder, as its own process.
    int runCommand(const QStringList &args, QString *output = nullptr, QString *errors = nullptr) const {
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTREL_HOME"), home());
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(VANTREL_CLI_PATH), args);
        // A command that doesn't start or overruns a minute gives -1, as a crash does below, and
        // leaves the output strings untouched. The destructor of QProcess ends a process that is
        // still running.
        if (!cli.waitForFinished(60000)) return -1;
        if (output) *output = QString::fromUtf8(cli.readAllStandardOutput());
        if (errors) *errors = QString::fromUtf8(cli.readAllStandardError());
        return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("VANTREL_CLOUD_URL"), "run inside tests/cloud/cloud-env.sh");
        // Stays installed for the whole run; init() just empties the list between tests.
        g_previous = qInstallMessageHandler(captureLog);
    }
    void init() {
        control("POST", QStringLiteral("/_standin/control/reset"));
        m_home = std::make_unique<QTemporaryDir>();
        g_log.clear();
    }

    // The whole browser sign-in: address, approval, callback; the next start
    // finds the session in the keychain.
    void signsInAndIsRememberedAtStart() {
        {
            Program app(home());
            QVERIFY(app.account.configured());
            // A fresh folder already counts as remembered although nobody is signed in: the two
            // flags are independent.
            QVERIFY(app.account.remembered());
            QVERIFY(!app.account.signedIn());
            const QUrl authorize = app.startSignIn();
            QCOMPARE(QUrlQuery(authorize).queryItemValue(QStringLiteral("code_challenge_method")),
                     QStringLiteral("s256"));
            const QString callback = approve(authorize, QStringLiteral("ann@example.com"));
            QVERIFY(callback.startsWith(QLatin1String("korvel://auth-callback?code=")));
            const DeepLinkHandler::Outcome outcome = app.handle(callback);
            QVERIFY2(outcome.signedIn, qPrintable(outcome.reason));
            QCOMPARE(app.email(), QStringLiteral("ann@example.com"));
            // The alert shows the address without its query, so the one-time code doesn't appear
            // in it.
            QCOMPARE(app.alerts,
                     QStringList{QStringLiteral("Deep Link Intercettato dall'app: korvel://auth-callback")});
            // Looks for a message equal to this text as a whole, not for one that contains it.
            QVERIFY(g_log.contains(
                QStringLiteral("[DeepLink] Supabase session established successfully: ann@example.com")));
        }
        // The first Program is gone by now, so the session can't come from its memory.
        Program restarted(home());
        QVERIFY(restarted.account.signedIn());
        QCOMPARE(restarted.email(), QStringLiteral("ann@example.com"));
    }

    // Each failure leaves the user signed out with its reason in the log;
    // the failures of the exchange also show the error alert.
    void signInFailures_data() {
        // "kind" picks the way the callback is spoiled, and "logged" is text that has to appear
        // somewhere in the log.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("refused code") << "refused"
                                      << "flow_state_not_found";
        QTest::newRow("wrong verifier") << "verifier"
                                        << "bad_code_verifier";
        QTest::newRow("expired code") << "expired"
                                      << "flow_state_expired";
        QTest::newRow("error redirect") << "denied"
                                        << "The sign-in was refused";
    }
    void signInFailures() {
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        Program app(home());
        QString callback;
        if (kind == QLatin1String("refused")) {
            // The real approval is thrown away. The start still matters, since it leaves a
            // verifier for the exchange, so the refusal comes from the unknown code.
            approve(app.startSignIn(), QStringLiteral("ann@example.com"));
            callback = QStringLiteral("korvel://auth-callback?code=00000000-0000-4000-8000-000000000000");
        } else if (kind == QLatin1String("verifier")) {
            // A second start replaces the verifier the first callback needs.
            callback = approve(app.startSignIn(), QStringLiteral("ann@example.com"));
            // The callback from the first start is then exchanged with the second verifier, which
            // doesn't belong to its code.
            app.startSignIn();
        } else if (kind == QLatin1String("expired")) {
            control("POST", QStringLiteral("/_standin/control/config"),
                    QJsonObject{{QStringLiteral("code_ttl"), 1}});
            callback = approve(app.startSignIn(), QStringLiteral("ann@example.com"));
            // 2.1 seconds outlast the code's lifetime of 1 second set above, which has to be set
            // before the code is issued.
            QTest::qWait(2100);
        } else {
            // The empty email goes unused, because a denial adds "deny" to the query in its place.
            callback = approve(app.startSignIn(), QString(), true);
        }
        const DeepLinkHandler::Outcome outcome = app.handle(callback);
        // The address is still recognised as a callback, even though the sign-in behind it failed.
        QVERIFY(outcome.callback);
        QVERIFY(!outcome.signedIn);
        QVERIFY(!app.account.signedIn());
        QVERIFY(app.store.user().isEmpty());
        QVERIFY2(g_log.join(QLatin1Char('\n')).contains(logged), qPrintable(g_log.join(QLatin1Char('\n'))));
        QCOMPARE(app.alerts.first(),
                 QStringLiteral("Deep Link Intercettato dall'app: korvel://auth-callback"));
        // A denied consent brings no code, so there is nothing to exchange and just the first
        // alert appears. The other kinds fail in the exchange and add a second alert with the
        // error as JSON.
        if (kind == QLatin1String("denied")) {
            QCOMPARE(app.alerts.size(), 1);
        } else {
            QCOMPARE(app.alerts.size(), 2);
            QVERIFY(app.alerts[1].startsWith(QLatin1String("Errore Auth: {")));
            QVERIFY(app.alerts[1].contains(logged));
        }
    }

    // The fragment form signs in; a lone access token, or an address that is
    // no callback, shows the first alert and changes nothing.
    void fragmentForms() {
        Program app(home());
        QCOMPARE(app.handle(QStringLiteral("korvel://auth-callback#access_token=abc")).signedIn, false);
        QCOMPARE(app.handle(QStringLiteral("korvel://open/task?id=1#x")).callback, false);
        QCOMPARE(app.alerts,
                 (QStringList{QStringLiteral("Deep Link Intercettato dall'app: korvel://auth-callback"),
                              QStringLiteral("Deep Link Intercettato dall'app: korvel://open/task")}));
        QVERIFY(!app.account.signedIn());

        const CloudSession s = standinUser(QStringLiteral("bob@example.com"));
        const QString callback = QStringLiteral(
                                     "korvel://auth-callback#access_token=%1&expires_in=3600&refresh_token=%2"
                                     "&token_type=bearer")
                                     .arg(s.accessToken, s.refreshToken);
        QVERIFY(app.handle(callback).signedIn);
        QCOMPARE(app.email(), QStringLiteral("bob@example.com"));
    }

    // A stored session whose access token has expired is renewed at start,
    // and the rotated refresh token is what the keychain keeps.
    void renewsAnExpiredSessionAtStart() {
        QString before;
        {
            Program app(home());
            QVERIFY(app.handle(approve(app.startSignIn(), QStringLiteral("ann@example.com"))).signedIn);
            app.expireStoredSession();
            // Read after the expiry was edited, which does no harm: just the refresh token is
            // compared later.
            before = app.secret(CloudAccount::SessionKey);
        }
        Program restarted(home());
        QVERIFY(restarted.account.signedIn());
        const QString after = restarted.secret(CloudAccount::SessionKey);
        const QJsonObject stored = QJsonDocument::fromJson(after.toUtf8()).object();
        QVERIFY(stored[QStringLiteral("refresh_token")] !=
                QJsonDocument::fromJson(before.toUtf8())[QStringLiteral("refresh_token")]);
        // More than 3000 seconds, or 50 minutes, must remain. The 1 that expireStoredSession()
        // wrote would fail here, so this shows that a new expiry was stored.
        QVERIFY(stored[QStringLiteral("expires_at")].toInteger() > QDateTime::currentSecsSinceEpoch() + 3000);
        // A separate client asks the back end about the new access token, which proves that it is
        // accepted there and not merely stored.
        CloudClient client(standinConfig());
        const auto user = await<CloudResult<QJsonObject>>(
            [&](auto done) { client.getUser(stored[QStringLiteral("access_token")].toString(), done); });
        QVERIFY2(user && user->ok(), qPrintable(describe(user)));
    }

    // A refresh token used again after it was rotated twice ends the session
    // at the back end: the start that tries it signs out.
    void refusedRenewalSignsOut() {
        // With an interval of 0 a refresh token that was already used gets no period of grace in
        // which it is accepted again.
        control("POST", QStringLiteral("/_standin/control/config"),
                QJsonObject{{QStringLiteral("refresh_reuse_interval"), 0}});
        {
            Program app(home());
            QVERIFY(app.handle(approve(app.startSignIn(), QStringLiteral("ann@example.com"))).signedIn);
            const QJsonObject stored =
                QJsonDocument::fromJson(app.secret(CloudAccount::SessionKey).toUtf8()).object();
            // This client rotates the tokens behind the program's back, so the keychain keeps the
            // old one.
            CloudClient other(standinConfig());
            QString token = stored[QStringLiteral("refresh_token")].toString();
            for (int i = 0; i < 2; ++i) {
                const auto r =
                    await<CloudResult<CloudSession>>([&](auto done) { other.refreshSession(token, done); });
                QVERIFY(r && r->ok());
                // The first round trades the stored token for a second, the next round trades that
                // for a third. The keychain is then two steps behind.
                token = r->value().refreshToken;
            }
            // Without this the stored access token would still count as valid, and the next start
            // would have no reason to try the spent refresh token.
            app.expireStoredSession();
        }
        // Anything found in the log from here on comes from the restart.
        g_log.clear();
        Program restarted(home());
        QVERIFY(!restarted.account.signedIn());
        QVERIFY(restarted.store.user().isEmpty());
        QVERIFY(g_log.join(QLatin1Char('\n')).contains(QLatin1String("refresh_token_already_used")));
        QVERIFY(restarted.secret(CloudAccount::SessionKey).isEmpty());
    }

    // Sign-out with the back end unreachable still forgets the session,
    // the time of the last sync and the user's records.
    void signsOutWithTheBackEndDown() {
        Program app(home());
        QVERIFY(app.handle(approve(app.startSignIn(), QStringLiteral("ann@example.com"))).signedIn);
        QVERIFY(
            app.pages.setItem(QStringLiteral("korvel_last_synced"), QStringLiteral("15/12/2026, 10:00:00"))
                .ok());
        // The time of the last sync is held both in page storage and in the store. Both are set
        // here, so that the checks after the sign-out can show that both were cleared.
        app.store.setLastSyncedAt(QStringLiteral("15/12/2026, 10:00:00"));
        NewTask mine;
        mine.title = QStringLiteral("Only mine");
        QVERIFY(app.store.addTask(mine).ok());
        // Drops the logout request, so the account has to finish the sign-out without an answer
        // from the server.
        control("POST", QStringLiteral("/_standin/control/faults"),
                QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/auth/v1/logout")},
                                       {QStringLiteral("action"), QStringLiteral("drop")}}});

        await<bool>([&](auto done) { app.account.signOut([done] { done(true); }); });
        QVERIFY(!app.account.signedIn());
        QVERIFY(app.store.user().isEmpty());
        QVERIFY(app.store.lastSyncedAt().isEmpty());
        QVERIFY(!app.pages.getItem(QStringLiteral("korvel_last_synced")));
        QVERIFY(std::none_of(app.store.tasks().begin(), app.store.tasks().end(),
                             [](const Task &t) { return t.title == QLatin1String("Only mine"); }));
        // Guards the check above, which an empty list would pass too: the user's own task must go,
        // but the store must still have tasks.
        QVERIFY(!app.store.tasks().isEmpty());
        QVERIFY(app.secret(CloudAccount::SessionKey).isEmpty());
        // Lifted before the restart, so that the second Program is signed out because the session
        // is gone and not because of the fault.
        control("DELETE", QStringLiteral("/_standin/control/faults"));
        Program restarted(home());
        QVERIFY(!restarted.account.signedIn());
    }

    // The command line as a user runs it, each command a process of its
    // own: the sign-in reaches the keychain and runs its first pass, the next
    // command finds the session, the sign-out takes it away; the output
    // carries the address, the alerts and sync's line, never a secret.
    void commandLine() {
        QString out;
        QCOMPARE(runCommand({QStringLiteral("status"), QStringLiteral("--json")}, &out), 0);
        QCOMPARE(out, QStringLiteral("{\"lastSyncedAt\":null,\"user\":null}\n"));
        QCOMPARE(runCommand({QStringLiteral("login"), QStringLiteral("--no-browser")}, &out), 0);
        const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The address has to be the entire output, so that it can be passed on as it is.
        QCOMPARE(lines.size(), 1);
        const QString callback = approve(QUrl(lines.first()), QStringLiteral("ann@example.com"));
        // A different process from the one that ran login, so the verifier must have been stored
        // outside that process for the exchange to succeed.
        QCOMPARE(runCommand({QStringLiteral("deeplink"), callback}, &out), 0);
        const QStringList shown = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], QStringLiteral("Deep Link Intercettato dall'app: korvel://auth-callback"));
        QVERIFY2(shown[1].startsWith(QLatin1String("synced: sent ")), qPrintable(out));
        QVERIFY(!control("GET", QStringLiteral("/_standin/control/rows?table=tasks")).toArray().isEmpty());

        QCOMPARE(runCommand({QStringLiteral("status"), QStringLiteral("--json")}, &out), 0);
        const QJsonObject status = QJsonDocument::fromJson(out.toUtf8()).object();
        QCOMPARE(status[QStringLiteral("user")].toString(), QStringLiteral("ann@example.com"));
        const QString last = status[QStringLiteral("lastSyncedAt")].toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                     .match(last)
                     .hasMatch(),
                 qPrintable(out));
        // Allows two minutes in either direction for the time the commands take.
        QVERIFY(qAbs(QDateTime::fromString(last, Qt::ISODate).secsTo(QDateTime::currentDateTimeUtc())) < 120);
        QCOMPARE(runCommand({QStringLiteral("status")}, &out), 0);
        QVERIFY(out.startsWith(QLatin1String("Signed in as ann@example.com\nLast sync: ")));
        QVERIFY(!out.contains(last));  // the display text, not the ISO form

        // The same callback again: its code is spent.
        QCOMPARE(runCommand({QStringLiteral("deeplink"), callback}, &out), 1);
        QVERIFY(out.contains(QLatin1String("Errore Auth: ")));
        QCOMPARE(runCommand({QStringLiteral("logout")}), 0);
        QCOMPARE(runCommand({QStringLiteral("status"), QStringLiteral("--json")}, &out), 0);
        QCOMPARE(out, QStringLiteral("{\"lastSyncedAt\":null,\"user\":null}\n"));
        QVERIFY(Program(home()).secret(CloudAccount::SessionKey).isEmpty());
    }

    // A sign-in whose first pass fails: sync's exit status and reason, and
    // the session stays for the next command.
    void commandLineSignInWhosePassFails() {
        QString out;
        QCOMPARE(runCommand({QStringLiteral("login"), QStringLiteral("--no-browser")}, &out), 0);
        const QString callback = approve(QUrl(out.trimmed()), QStringLiteral("ann@example.com"));
        // Set after the approval and limited to the data path, so the exchange of the code still
        // works and just the sync pass meets the 500.
        control("POST", QStringLiteral("/_standin/control/faults"),
                QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("/rest/v1/")},
                                       {QStringLiteral("action"), QStringLiteral("status")},
                                       {QStringLiteral("status"), 500}}});
        QString errors;
        QCOMPARE(runCommand({QStringLiteral("deeplink"), callback}, &out, &errors), 1);
        QCOMPARE(out, QStringLiteral("Deep Link Intercettato dall'app: korvel://auth-callback\n"));
        // The leading line break means that at least one other line comes before the reason on the
        // error stream.
        QVERIFY2(errors.endsWith(QLatin1String("\nvantrel: sync failed: server error\n")),
                 qPrintable(errors));
        control("DELETE", QStringLiteral("/_standin/control/faults"));
        QCOMPARE(runCommand({QStringLiteral("status"), QStringLiteral("--json")}, &out), 0);
        // The user is set while the sync time is still null: the failed pass left no time behind
        // and didn't undo the sign-in.
        QCOMPARE(out, QStringLiteral("{\"lastSyncedAt\":null,\"user\":\"ann@example.com\"}\n"));
        QCOMPARE(runCommand({QStringLiteral("sync")}, &out), 0);
    }

    // After a sign-in, a renewal and a sign-out, no token, code or verifier
    // is in a file of the data folder, a log line or an alert.
    void secretsStaySecret() {
        QStringList secrets;
        {
            Program app(home());
            const QUrl authorize = app.startSignIn();
            // Taken between the start and the callback, while the sign-in is pending and its
            // verifier is still needed.
            secrets << app.secret(CloudAccount::VerifierKey);
            const QString callback = approve(authorize, QStringLiteral("ann@example.com"));
            secrets << QUrlQuery(QUrl(callback)).queryItemValue(QStringLiteral("code"));
            QVERIFY(app.handle(callback).signedIn);
            QJsonObject stored =
                QJsonDocument::fromJson(app.secret(CloudAccount::SessionKey).toUtf8()).object();
            secrets << stored[QStringLiteral("access_token")].toString()
                    << stored[QStringLiteral("refresh_token")].toString();

            // Forces a renewal at the next start, which brings a second pair of tokens into the
            // search.
            app.expireStoredSession();
            // Alerts don't pass through the message handler, so they are added to the log by hand
            // to be searched with it.
            g_log.append(app.alerts);
        }
        {
            // The next start renews.
            Program app(home());
            QVERIFY(app.account.signedIn());
            const QJsonObject renewed =
                QJsonDocument::fromJson(app.secret(CloudAccount::SessionKey).toUtf8()).object();
            secrets << renewed[QStringLiteral("access_token")].toString()
                    << renewed[QStringLiteral("refresh_token")].toString();
            // An empty entry would mean that a secret was missed when it was read, and a search
            // for it would prove nothing.
            QVERIFY(!secrets.contains(QString()));
            await<bool>([&](auto done) { app.account.signOut([done] { done(true); }); });
            g_log.append(app.alerts);
        }
        for (const QString &s : secrets) QVERIFY2(s.size() >= 8, "every secret was seen");

        QString everything = g_log.join(QLatin1Char('\n'));
        // Hidden files and subfolders are included. Both Programs are destroyed by now, so the
        // files are read in their final state.
        QDirIterator files(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Latin-1 turns each byte into one character, so binary files such as the database can
            // be searched without losing bytes that aren't valid UTF-8.
            everything += QString::fromLatin1(f.readAll());
        }
        // Searches for the last 24 characters, which also finds a token that was written without
        // its beginning; a shorter secret is searched whole.
        for (const QString &s : secrets) QVERIFY2(!everything.contains(s.right(24)), "a secret leaked");
    }
};

QTEST_GUILESS_MAIN(TestCloudAccount)
#include "test_cloudaccount.moc"
