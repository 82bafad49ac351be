#pragma once

#include "cloudclient.h"
#include "result.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vantrel {

class AppStore;
class AvatarCache;
class PageStorage;
class SecretStore;

// The cloud account of this process: the one place that signs in and out,
// keeps the session (in the keychain, or in memory where there is none),
// renews it ahead of expiry, sets the AppStore's `user`, and starts sync
// passes. The sidebar, the deep-link callback and the command line call it.
//
// Session events, as `authStateChanged` reports them: "INITIAL_SESSION"
// (the stored session was read at start), "SIGNED_IN", "TOKEN_REFRESHED",
// "SIGNED_OUT" (by the user, or because the session could not be renewed).
class CloudAccount : public QObject {
    Q_OBJECT
    // false: no project address or key; the account area says so.
    Q_PROPERTY(bool configured READ configured CONSTANT)
    // Why the cloud cannot be used, for the account area; empty when it can.
    Q_PROPERTY(QString configurationProblem READ configurationProblem CONSTANT)
    // false: no keychain could be reached; the session ends with the process.
    Q_PROPERTY(bool remembered READ remembered NOTIFY rememberedChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY sessionChanged)
    // The browser was opened for a sign-in whose callback has not come back yet.
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY signingInChanged)
    // Feedback of the passes: rows sent and received so far in the running
    // pass, whether it has run for longer than a second, and the short reason
    // of the last failed pass (empty after a success).
    Q_PROPERTY(int syncSent READ syncSent NOTIFY syncFeedbackChanged)
    Q_PROPERTY(int syncReceived READ syncReceived NOTIFY syncFeedbackChanged)
    Q_PROPERTY(bool syncLong READ syncLong NOTIFY syncFeedbackChanged)
    Q_PROPERTY(QString syncProblem READ syncProblem NOTIFY syncFeedbackChanged)

public:
    // Renewal starts this long before the access token expires.
    static constexpr qint64 RenewMarginSecs = 120;
    // Keys of the secret store.
    static inline const QString SessionKey = QStringLiteral("session");
    static inline const QString VerifierKey = QStringLiteral("pkce-verifier");
    // Page-storage keys of the last completed pass: its time as the account
    // area shows it, and the same moment in ISO 8601 UTC ("...Z") for scripts.
    static inline const QString LastSyncedKey = QStringLiteral("korvel_last_synced");
    static inline const QString LastSyncedUtcKey = QStringLiteral("korvel_last_synced_utc");
    // A pass shows its progress once it has run this long.
    static constexpr int LongPassMs = 1000;
    // The account area stops waiting for the browser after this long.
    static constexpr int SignInWaitMs = 10 * 60 * 1000;
    // Record changes made in quick succession go up in one pass: a change
    // starts a pass once no other change came for GatherMs, and at the
    // latest GatherAtMostMs after the first one.
    static constexpr int GatherMs = 1000;
    static constexpr int GatherAtMostMs = 5000;

    // A synchronisation pass: called with the account, it reports once
    // through `done`. Installed by the sync engine; until then a requested
    // pass does nothing.
    using SyncPass = std::function<void(CloudAccount &account, std::function<void(Status)> done)>;
    // Opens an address in the system browser (the host's URL opener).
    using UrlOpener = std::function<Status(const QUrl &)>;

    // `client` may be null when the cloud is not configured. `databasePath`
    // is the database that sign-out resets to the sample data (empty: page
    // storage holds the records).
    CloudAccount(AppStore &store, PageStorage &pages, const CloudConfig &config,
                 std::unique_ptr<SecretStore> secrets, QString databasePath, QObject *parent = nullptr);
    ~CloudAccount() override;

    [[nodiscard]] bool configured() const { return m_client != nullptr; }
    [[nodiscard]] QString configurationProblem() const { return m_configProblem; }
    [[nodiscard]] bool remembered() const;
    [[nodiscard]] bool signedIn() const { return m_session.has_value(); }
    [[nodiscard]] bool signingIn() const { return m_signingIn; }
    [[nodiscard]] int syncSent() const { return m_syncSent; }
    [[nodiscard]] int syncReceived() const { return m_syncReceived; }
    [[nodiscard]] bool syncLong() const { return m_syncLong; }
    [[nodiscard]] QString syncProblem() const { return m_syncProblem; }
    // The signed-in user's id (the key of every cloud row), or empty.
    [[nodiscard]] QString userId() const;
    // The back-end client, or null when the cloud is not configured.
    [[nodiscard]] CloudClient *client() const { return m_client.get(); }

    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // The user's picture kept in the data folder as a file address, or an
    // empty address until it has been fetched (`avatarReady` tells then).
    [[nodiscard]] QUrl avatarSource(const QString &remoteUrl) const;

    // The session hook-up of the first load: reads the stored session,
    // renews it when it is about to expire, sets `user`, and starts a pass
    // when someone is signed in. `done` runs once all of that has happened.
    void restoreSession(std::function<void()> done = {});

    // Starts the browser sign-in: keeps a fresh PKCE verifier beside the
    // session and answers the provider's address; opens it with the URL
    // opener when `openBrowser`. A failure is logged as "Failed to sign in
    // with Google:" and answered; the user stays signed out.
    void signInWithGoogle(bool openBrowser, std::function<void(Result<QUrl>)> done);
    Q_INVOKABLE void signInWithGoogle() { signInWithGoogle(true, {}); }
    // The user gave up on the browser sign-in: the account area offers the
    // sign-in again. A callback that still comes is handled all the same.
    Q_INVOKABLE void cancelSignIn() { setSigningIn(false); }

    // Ends the session at the back end (its answer is not awaited beyond the
    // request's timeout and not examined), forgets it here, clears `user` and
    // the time of the last pass, and puts the sample data in place of the
    // local records.
    void signOut(std::function<void()> done);
    Q_INVOKABLE void signOut() { signOut({}); }

    // The two callback forms of the browser sign-in. Each makes the answer
    // the session (kept and reported as "SIGNED_IN") or fails with the
    // back end's error; the user is not set by a failure.
    void exchangeCodeForSession(const QString &code, CloudCallback<CloudSession> done);
    void setSession(const QString &accessToken, const QString &refreshToken,
                    CloudCallback<CloudSession> done);

    // A usable access token, renewed first when it is about to expire.
    void accessToken(CloudCallback<QString> done);
    // A token the back end refused as expired: a renewed one, or the one a
    // renewal since has brought.
    void renewRejected(const QString &rejected, CloudCallback<QString> done);

    // The current session's access token as any thread may read it (the
    // sync worker's requests take it from here); empty when signed out.
    struct PublishedToken {
        QString userId;
        QString accessToken;
        qint64 expiresAt = 0;
    };
    [[nodiscard]] PublishedToken publishedToken() const;

    // Table operations for the signed-in user (see CloudClient): every row of
    // a table, an upsert of complete rows on (user_id, id), a deletion by id
    // of this user's row.
    void readTable(const QString &table, CloudCallback<QJsonArray> done);
    // The stamps of the rows changed at or after `since`, only the ids of
    // every row, the rows with these ids, and the exact number of rows (see
    // CloudClient).
    void readChangedStamps(const QString &table, const QString &since, CloudCallback<CloudStamps> done);
    void readIds(const QString &table, CloudCallback<QStringList> done);
    void readByIds(const QString &table, const QStringList &ids, CloudCallback<QJsonArray> done);
    void countRows(const QString &table, CloudCallback<qint64> done);
    void upsertRows(const QString &table, const QJsonArray &rows, CloudCallback<CloudStamps> done);
    void deleteRow(const QString &table, const QString &id, CloudCallback<Done> done);

    // Synchronisation: a pass runs only for a signed-in user and never two at
    // once (a request while one runs is dropped: the next pass carries the
    // change). The AppStore's `isSyncing` is true while it runs. A failure is
    // logged and answered through `done`.
    void setSyncPass(SyncPass pass) { m_syncPass = std::move(pass); }
    void triggerSync(std::function<void(Status)> done);
    Q_INVOKABLE void triggerSync() { triggerSync({}); }
    // A pass after a record change, gathered with the changes that follow it
    // closely (see GatherMs). A pass that starts meanwhile carries them.
    void syncSoon();
    // A pass runs now.
    [[nodiscard]] bool syncRunning() const;
    // A pass after record changes is waiting for more of them.
    [[nodiscard]] bool syncPending() const { return m_gather.isActive(); }
    // The running pass's counts, told by the pass.
    void reportSyncProgress(int sent, int received);
    // Calls `done` once the running pass has ended, with its outcome (at
    // once, successful, when none runs). A pass asked for meanwhile is not
    // waited for.
    void afterRunningPass(std::function<void(Status)> done);

    // Calls `done` once every keychain write and removal started so far has
    // finished; a failure names what the keychain refused since the last
    // call (the session then lives in this process only, or stays stored).
    // A process that changed the session waits for this before it ends.
    void whenSecretsSettled(std::function<void(Status)> done);

Q_SIGNALS:
    void authStateChanged(const QString &event);
    void sessionChanged();
    void rememberedChanged();
    void avatarReady();
    void signingInChanged();
    void syncFeedbackChanged();
    // A sign-out begins: a running pass stops before it writes anything more.
    void signingOut();

private:
    // Keeps `session` as the current one, stores it and plans its renewal.
    void adopt(const CloudSession &session, const QString &event);
    // Makes the session's token readable from other threads.
    void publish();
    // Forgets the session here and in the store.
    void forget(const QString &event);
    void scheduleRenewal();
    void renew();
    void finishRenewal(const CloudResult<CloudSession> &result);
    void answerTokenWaiters(const std::optional<CloudError> &error);
    // Runs `request` with a live token. When the back end answers that the
    // token has expired although it was live here (revoked early, or the two
    // clocks disagree), the session is renewed and the request runs once more.
    template <typename T>
    void authorized(std::function<void(const QString &token, CloudCallback<T> answer)> request,
                    CloudCallback<T> done);
    void finishSignOut(const std::function<void()> &done);
    void storeSecret(const QString &key, const QString &value);
    void removeSecret(const QString &key);
    // Bookkeeping of the keychain jobs for whenSecretsSettled.
    void secretJobStarted() { ++m_secretJobs; }
    void secretJobEnded(const QString &problem);
    // The keychain could not be reached: from now on secrets live in memory.
    void useMemoryStore(const QString &reason);
    void setSigningIn(bool on);

    AppStore &m_store;
    PageStorage &m_pages;
    std::unique_ptr<CloudClient> m_client;
    QString m_configProblem;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<SecretStore> m_retiredSecrets;
    AvatarCache *m_avatars;
    QString m_databasePath;
    UrlOpener m_openUrl;
    SyncPass m_syncPass;

    std::optional<CloudSession> m_session;
    mutable std::mutex m_publishedLock;
    PublishedToken m_published;
    QTimer m_renewTimer;
    bool m_renewing = false;
    int m_renewFailures = 0;
    bool m_signingOut = false;
    // A pass was asked for while one ran.
    bool m_syncAgain = false;
    QList<std::function<void(Status)>> m_passWaiters;
    int m_secretJobs = 0;
    QString m_secretProblem;
    QList<std::function<void(Status)>> m_secretWaiters;
    QList<CloudCallback<QString>> m_tokenWaiters;

    bool m_signingIn = false;
    QTimer m_signInWait;
    int m_syncSent = 0;
    int m_syncReceived = 0;
    bool m_syncLong = false;
    QString m_syncProblem;
    QTimer m_longPass;
    QTimer m_gather;
    QElapsedTimer m_gatherSince;
};

}  // namespace vantrel
