/*
 * Checks how an address and a key become a cloud configuration, which source supplies them, and
 * the values that a browser sign-in and an access token carry. The address cases are table rows
 * that Qt Test feeds one by one to a single checking function. The settings case changes
 * process-wide environment variables, so its steps depend on their order. The sign-in case follows
 * one random verifier through its challenge into the authorisation address.
 */
#include "cloudclient.h"
#include "cloudconfig.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace vantrel;

class TestCloudConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows that are not usable leave the last column empty, because addressRules() compares the
    // address only for usable ones.
    void addressRules_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("normalised");
        const QString key = QStringLiteral("sb_publishable_0123456789abcdefghijklmnopqrstu");
        QTest::newRow("https") << "https://abc.supabase.co" << key << true << "https://abc.supabase.co";
        // The closing slash is dropped, so both spellings give the same address.
        QTest::newRow("https, trailing slash")
            << "https://abc.supabase.co/" << key << true << "https://abc.supabase.co";
        // Plain http passes for the loopback hosts, with the port kept; the rows below refuse the
        // same scheme for a public name and a LAN address.
        QTest::newRow("http to 127.0.0.1")
            << "http://127.0.0.1:54321" << key << true << "http://127.0.0.1:54321";
        QTest::newRow("http to [::1]") << "http://[::1]:8000" << key << true << "http://[::1]:8000";
        QTest::newRow("http to localhost")
            << "http://localhost:8000" << key << true << "http://localhost:8000";
        QTest::newRow("http elsewhere") << "http://abc.supabase.co" << key << false << "";
        QTest::newRow("http to a LAN address") << "http://192.168.1.5" << key << false << "";
        QTest::newRow("loopback lookalike") << "http://127.0.0.1.evil.example" << key << false << "";
        QTest::newRow("other scheme") << "ftp://abc.supabase.co" << key << false << "";
        // The address would pass without the user name and password in front of the host.
        QTest::newRow("user info") << "https://me:pw@abc.supabase.co" << key << false << "";
        QTest::newRow("no key") << "https://abc.supabase.co"
                                << "" << false << "";
        QTest::newRow("no address") << "" << key << false << "";
        // QUrl reads this as a relative path, with neither scheme nor host.
        QTest::newRow("not an address") << "abc" << key << false << "";
    }
    void addressRules() {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(bool, usable);
        QFETCH(QString, normalised);
        const CloudConfig config = makeCloudConfig(url, key);
        QCOMPARE(config.isConfigured(), usable);
        if (usable)
            QCOMPARE(config.url.toString(), normalised);
        else
            QVERIFY(!config.problem.isEmpty());
    }

    // The settings file gives the values; the environment overrides each.
    void settingsAndEnvironment() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        {
            // The inner scope matters: QSettings writes pending changes when it is destroyed, so
            // the file is complete before the first load.
            QSettings s(path, QSettings::IniFormat);
            s.setValue(QStringLiteral("cloud/url"), QStringLiteral("https://from-settings.example"));
            s.setValue(QStringLiteral("cloud/key"), QStringLiteral("settings-key"));
        }
        // Values inherited from the calling shell would win over the file, so both are removed
        // first.
        qunsetenv("VANTREL_CLOUD_URL");
        qunsetenv("VANTREL_CLOUD_KEY");
        CloudConfig c = loadCloudConfig(path);
        QCOMPARE(c.url.toString(), QStringLiteral("https://from-settings.example"));
        QCOMPARE(c.key, QStringLiteral("settings-key"));

        // Only the address is overridden here, and the key must still come from the file: the two
        // are looked up separately.
        qputenv("VANTREL_CLOUD_URL", "http://127.0.0.1:9");
        c = loadCloudConfig(path);
        QCOMPARE(c.url.toString(), QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(c.key, QStringLiteral("settings-key"));
        qputenv("VANTREL_CLOUD_KEY", "env-key");
        QCOMPARE(loadCloudConfig(path).key, QStringLiteral("env-key"));

        // With both variables still set, even a missing file would give a usable configuration.
        qunsetenv("VANTREL_CLOUD_URL");
        qunsetenv("VANTREL_CLOUD_KEY");
        QVERIFY(!loadCloudConfig(dir.filePath(QStringLiteral("none.ini"))).isConfigured());
    }

    void pkce() {
        // The example of the PKCE standard.
        QCOMPARE(codeChallengeOf(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
        const QString a = makeCodeVerifier();
        const QString b = makeCodeVerifier();
        QVERIFY(a != b);
        static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
        QVERIFY(shape.match(a).hasMatch());

        CloudClient client(makeCloudConfig(QStringLiteral("https://abc.supabase.co"), QStringLiteral("k")));
        const QUrl url = client.authorizeUrl(codeChallengeOf(a));
        QCOMPARE(url.path(), QStringLiteral("/auth/v1/authorize"));
        const QUrlQuery q(url);
        QCOMPARE(q.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
        // Full decoding is needed because the colon and slashes may be percent-encoded inside a
        // query.
        QCOMPARE(q.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
                 QStringLiteral("korvel://auth-callback"));
        QCOMPARE(q.queryItemValue(QStringLiteral("code_challenge")), codeChallengeOf(a));
        QCOMPARE(q.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("s256"));
        // Only the hash may travel in the address; the verifier is the secret that later proves
        // who started the sign-in.
        QVERIFY(!url.toString().contains(a));
    }

    void tokenExpiry() {
        // header {"alg":"HS256"}, payload {"exp":1900000000,"sub":"u"}
        const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
                              QString::fromLatin1(QByteArray(R"({"exp":1900000000,"sub":"u"})")
                                                      .toBase64(QByteArray::Base64UrlEncoding |
                                                                QByteArray::OmitTrailingEquals)) +
                              QStringLiteral(".sig");
        // The signature part is just "sig", so the expiry is read without checking it.
        QCOMPARE(accessTokenExpiry(token), std::optional<qint64>(1900000000));
        QCOMPARE(accessTokenExpiry(QStringLiteral("not-a-jwt")), std::nullopt);
        // Three parts this time, but the middle one has no Base64 characters and so yields no
        // JSON.
        QCOMPARE(accessTokenExpiry(QStringLiteral("a.!!!.c")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestCloudConfig)
#include "test_cloudconfig.moc"
