/*
 * Keeps a user signed in and supplies the token that table requests need. Sign-ins and renewals
 * end in adopt, which stores the session, announces it and asks for a sync. Table requests run
 * through authorized, which takes its token from accessToken; callers that arrive during a renewal
 * queue in m_tokenWaiters and share its outcome. The jobs of storeSecret and removeSecret are
 * counted, so whenSecretsSettled can tell when the last one has ended. triggerSync lets one pass
 * run at a time and remembers a request made meanwhile. A change of m_session is followed by
 * publish, which keeps the locked copy in step.
 */
#include "cloudaccount.h"

#include "appstore.h"
#include "avatarcache.h"
#include "backup.h"
#include "clock.h"
#include "cloudlog.h"
#include "pagestorage.h"
#include "secretstore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace vantrel {

namespace {

qint64 nowSecs() {
    return QDateTime::currentSecsSinceEpoch();
}

CloudError sessionMissing() {
    return CloudError{QStringLiteral("AuthSessionMissingError"), 0, QString(),
                      QStringLiteral("Auth session missing!")};
}

CloudError notConfigured() {
    return CloudError{QStringLiteral("AuthConfigurationError"), 0, QString(),
                      QStringLiteral("No cloud project is configured")};
}

// Text that is not a JSON object counts as no session, so a damaged entry leads to the signed-out
// state rather than to an error.
std::optional<CloudSession> parseStored(const QString &text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) return std::nullopt;
    return CloudSession::fromJson(doc.object());
}

}  // namespace

CloudAccount::CloudAccount(AppStore &store, PageStorage &pages, const CloudConfig &config,
                           std::unique_ptr<SecretStore> secrets, QString databasePath, QObject *parent)
    : QObject(parent),
      m_store(store),
      m_pages(pages),
      m_configProblem(config.problem),
      m_secrets(std::move(secrets)),
      m_avatars(new AvatarCache(QFileInfo(pages.filePath()).absolutePath(), this)),
      m_databasePath(std::move(databasePath)) {
    // m_client stays null without a configured project; the sign-in, token and session calls test
    // for that before they use it.
    if (config.isConfigured()) m_client = std::make_unique<CloudClient>(config);
    m_renewTimer.setSingleShot(true);
    connect(&m_renewTimer, &QTimer::timeout, this, &CloudAccount::renew);
    connect(m_avatars, &AvatarCache::ready, this, &CloudAccount::avatarReady);
    m_signInWait.setSingleShot(true);
    // Ends the signing-in state when no answer comes back from the browser in time.
    connect(&m_signInWait, &QTimer::timeout, this, [this] { setSigningIn(false); });
    m_longPass.setSingleShot(true);
    connect(&m_longPass, &QTimer::timeout, this, [this] {
        m_syncLong = true;
        Q_EMIT syncFeedbackChanged();
    });
    m_gather.setSingleShot(true);
    connect(&m_gather, &QTimer::timeout, this, [this] { triggerSync({}); });
    // The lambda holds a bare pointer to this account, so the destructor has to take it back from
    // the store.
    m_store.setSyncTrigger([this] { syncSoon(); });
}

CloudAccount::~CloudAccount() {
    m_store.setSyncTrigger({});
}

QUrl CloudAccount::avatarSource(const QString &remoteUrl) const {
    return m_avatars->localSource(remoteUrl);
}

bool CloudAccount::remembered() const {
    return m_secrets && m_secrets->persistent();
}

QString CloudAccount::userId() const {
    return m_session ? m_session->userId() : QString();
}

// Copies under the lock, so a reader on another thread gets the user, token and expiry of one
// session and not a mix of two. m_session itself has no lock.
CloudAccount::PublishedToken CloudAccount::publishedToken() const {
    const std::lock_guard held(m_publishedLock);
    return m_published;
}

void CloudAccount::publish() {
    PublishedToken now;
    if (m_session) now = {m_session->userId(), m_session->accessToken, m_session->expiresAt};
    const std::lock_guard held(m_publishedLock);
    m_published = std::move(now);
}

void CloudAccount::useMemoryStore(const QString &reason) {
    // Once the store in use keeps nothing beyond the process, a further failure changes nothing.
    // Another switch would overwrite m_retiredSecrets and destroy a store whose jobs may still
    // have to answer.
    if (!m_secrets->persistent()) return;
    qCWarning(lcCloud).noquote() << "No keychain could be reached (" + reason +
                                        "): the session will not be remembered after Vantrel ends";
    // The old store may be the one calling back right now, and its other
    // jobs still answer (whenSecretsSettled counts on them): it stays.
    m_retiredSecrets = std::move(m_secrets);
    m_secrets = std::make_unique<MemorySecretStore>();
    Q_EMIT rememberedChanged();
}

void CloudAccount::storeSecret(const QString &key, const QString &value) {
    SecretStore *store = m_secrets.get();
    // Counted before the write starts, so the count is right even when the store answers within
    // the call.
    secretJobStarted();
    store->write(key, value, [this, store, key, value](const SecretStore::Answer &a) {
        if (a.outcome != SecretStore::Outcome::Unavailable || store != m_secrets.get())
            return secretJobEnded(QString());
        // The value goes to the memory store so that this process can carry on, yet the job still
        // ends with a problem: a waiter has to learn that the next process will not find the
        // value.
        useMemoryStore(a.error);
        m_secrets->write(key, value, [](const SecretStore::Answer &) {});
        secretJobEnded(QStringLiteral("the keychain could not store the %1: %2").arg(key, a.error));
    });
}

void CloudAccount::removeSecret(const QString &key) {
    secretJobStarted();
    m_secrets->remove(key, [this, key](const SecretStore::Answer &a) {
        // Unlike storeSecret, a failed removal does not switch to the memory store. It is logged
        // and kept as a problem for whenSecretsSettled.
        if (a.outcome != SecretStore::Outcome::Unavailable) return secretJobEnded(QString());
        qCWarning(lcCloud).noquote() << "The keychain entry" << key << "could not be removed:" << a.error;
        secretJobEnded(QStringLiteral("the keychain could not remove the %1: %2").arg(key, a.error));
    });
}

// Waiters are answered only when the count reaches 0, with the first problem met. If two jobs run
// and the first fails, the count drops to 1 and the problem is kept; when the second succeeds, the
// waiters still get that failure.
void CloudAccount::secretJobEnded(const QString &problem) {
    --m_secretJobs;
    if (!problem.isEmpty() && m_secretProblem.isEmpty()) m_secretProblem = problem;
    if (m_secretJobs > 0) return;
    // The list is emptied before the calls, so a waiter can ask for another wait without changing
    // the list being walked. With no waiters, the problem stays for the next whenSecretsSettled.
    const QList<std::function<void(Status)>> waiters = std::exchange(m_secretWaiters, {});
    if (waiters.isEmpty()) return;
    const QString found = std::exchange(m_secretProblem, QString());
    for (const auto &w : waiters) w(found.isEmpty() ? success() : failure(found));
}

void CloudAccount::whenSecretsSettled(std::function<void(Status)> done) {
    if (m_secretJobs > 0) {
        m_secretWaiters.append(std::move(done));
        return;
    }
    // No job is running, so the answer comes within this call. A problem left by earlier jobs is
    // reported once and then cleared.
    const QString found = std::exchange(m_secretProblem, QString());
    done(found.isEmpty() ? success() : failure(found));
}

// Turning it on again restarts the wait, which gives a second attempt the full time, while the
// signal is sent only on a real change.
void CloudAccount::setSigningIn(bool on) {
    if (on)
        m_signInWait.start(SignInWaitMs);
    else
        m_signInWait.stop();
    if (m_signingIn == on) return;
    m_signingIn = on;
    Q_EMIT signingInChanged();
}

// The session is set and published before the signals go out, so listeners that ask for the user
// or a token already get the new one.
void CloudAccount::adopt(const CloudSession &session, const QString &event) {
    setSigningIn(false);
    m_session = session;
    publish();
    storeSecret(SessionKey,
                QString::fromUtf8(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact)));
    m_store.setUser(session.user.toVariantMap());
    scheduleRenewal();
    Q_EMIT sessionChanged();
    Q_EMIT authStateChanged(event);
    // This happens after a renewal as well. When the renewal took place during a pass, the call
    // only notes that one more pass is to follow.
    triggerSync({});
}

// Drops the session after a refused renewal but leaves the local records and the last-synced
// entries in place, unlike finishSignOut, which clears them.
void CloudAccount::forget(const QString &event) {
    m_session.reset();
    publish();
    m_renewTimer.stop();
    m_renewFailures = 0;
    removeSecret(SessionKey);
    m_store.setUser({});
    Q_EMIT sessionChanged();
    Q_EMIT authStateChanged(event);
}

void CloudAccount::scheduleRenewal() {
    if (!m_session) return;
    // Ahead of expiry by the margin; a token that lives shorter than that is
    // renewed halfway through its life, never in a tight loop.
    const qint64 remaining = m_session->expiresAt - nowSecs();
    // The largest value wins. With 40 seconds left and a margin of 20 or more, the renewal comes
    // after 20 seconds; with an expired token both differences are negative and it comes after 1
    // second.
    const qint64 wait = std::max<qint64>({remaining - RenewMarginSecs, remaining / 2, 1});
    // QTimer takes an int of milliseconds; a day is far below its limit.
    m_renewTimer.start(static_cast<int>(std::min<qint64>(wait, 86400) * 1000));
}

// Reads the stored session and calls done once the outcome is known, which can be before this
// method returns. Without a client there is nothing to restore, and no auth event is sent.
void CloudAccount::restoreSession(std::function<void()> done) {
    auto finish = [done] {
        if (done) done();
    };
    if (!m_client) {
        m_store.setUser({});
        return finish();
    }
    m_secrets->read(SessionKey, [this, finish](const SecretStore::Answer &a) {
        if (a.outcome == SecretStore::Outcome::Unavailable) useMemoryStore(a.error);
        const std::optional<CloudSession> stored =
            a.outcome == SecretStore::Outcome::Done ? parseStored(a.value) : std::nullopt;
        if (!stored) {
            // The entry was read but could not be understood. It is removed, or it would be met
            // again at the next start.
            if (a.outcome == SecretStore::Outcome::Done) removeSecret(SessionKey);
            m_store.setUser({});
            Q_EMIT authStateChanged(QStringLiteral("INITIAL_SESSION"));
            return finish();
        }
        // Set even when the token has expired, because renew gives up without a session and an
        // unreachable back end must not sign the user out.
        m_session = stored;
        publish();
        m_store.setUser(stored->user.toVariantMap());
        Q_EMIT sessionChanged();
        if (stored->expiresAt - nowSecs() > 30) {
            scheduleRenewal();
            Q_EMIT authStateChanged(QStringLiteral("INITIAL_SESSION"));
            triggerSync({});
            return finish();
        }
        // Expired or about to: renew before anyone uses it. A refused
        // renewal signs out; an unreachable back end keeps the session for
        // a later try.
        m_tokenWaiters.append([this, finish](const CloudResult<QString> &) {
            Q_EMIT authStateChanged(QStringLiteral("INITIAL_SESSION"));
            finish();
        });
        // The waiter above is queued first because renew may answer before it returns. It ignores
        // the outcome, so after a refused renewal listeners get SIGNED_OUT and then
        // INITIAL_SESSION.
        renew();
    });
}

// Answers at once with a token that has more than 30 seconds left. During a renewal even such a
// token is held back, and the caller waits for the new one.
void CloudAccount::accessToken(CloudCallback<QString> done) {
    if (!m_client) return done(notConfigured());
    if (!m_session) return done(sessionMissing());
    // Leave the request some time to reach the server with a live token.
    if (!m_renewing && m_session->expiresAt - nowSecs() > 30) return done(m_session->accessToken);
    m_tokenWaiters.append(std::move(done));
    renew();
}

void CloudAccount::renew() {
    // m_renewing stays set from the read of the secret store to the back end's answer, so one
    // refresh token is not sent twice. Callers that find it set have already queued and are served
    // by the running renewal.
    if (m_renewing || !m_session || !m_client) return;
    m_renewing = true;
    m_renewTimer.stop();
    const QString ours = m_session->refreshToken;
    const QString user = m_session->userId();
    // The command line and the program share the stored session: when the
    // other one has renewed since, its token is the live one (refresh tokens
    // rotate, and reusing an old one ends the session).
    m_secrets->read(SessionKey, [this, ours, user](const SecretStore::Answer &a) {
        // The user may have signed out during the read. finishRenewal will not run on this path,
        // so the flag is cleared here; otherwise no later renewal could start.
        if (!m_session || !m_client) {
            m_renewing = false;
            return answerTokenWaiters(sessionMissing());
        }
        QString refresh = ours;
        if (a.outcome == SecretStore::Outcome::Done) {
            const std::optional<CloudSession> stored = parseStored(a.value);
            // A stored session of another user is ignored, and an unchanged token means that
            // nobody else has renewed.
            if (stored && stored->refreshToken != ours && stored->userId() == user) {
                // The stored session lives long enough to be taken over without a request. It is
                // not written back, since it came from the store.
                if (stored->expiresAt - nowSecs() > RenewMarginSecs) {
                    m_renewing = false;
                    m_session = stored;
                    publish();
                    scheduleRenewal();
                    return answerTokenWaiters(std::nullopt);
                }
                // The other process's access token is close to its end as well, but its refresh
                // token is the newest one, so the renewal continues with that.
                refresh = stored->refreshToken;
            }
        }
        m_client->refreshSession(refresh, [this](const CloudResult<CloudSession> &r) { finishRenewal(r); });
    });
}

void CloudAccount::finishRenewal(const CloudResult<CloudSession> &result) {
    m_renewing = false;
    // A sign-out during the request wins: the late answer is dropped and cannot sign the user in
    // again.
    if (!m_session) return answerTokenWaiters(sessionMissing());
    if (result.ok()) {
        CloudSession next = result.value();
        // An answer without user data keeps the user already known, so that adopt does not hand
        // the store an empty one.
        if (next.user.isEmpty()) next.user = m_session->user;
        m_renewFailures = 0;
        adopt(next, QStringLiteral("TOKEN_REFRESHED"));
        return answerTokenWaiters(std::nullopt);
    }
    const CloudError &error = result.error();
    if (error.isTransient()) {
        // Try again later, sooner at first; the session stays.
        ++m_renewFailures;
        // The first failure gives 5 << 1 = 10 seconds, then 20, 40, 80 and 160; the sixth gives
        // 320, cut to 300. The inner limit keeps the shift from growing with further failures.
        const int wait = std::min(300, 5 << std::min(m_renewFailures, 6));
        qCWarning(lcCloud).noquote() << "The session could not be renewed now, next try in" << wait
                                     << "s:" << error.text();
        m_renewTimer.start(wait * 1000);
        // Renewal starts ahead of expiry, so the old token may still be valid. Waiters then get it
        // and do not notice the failure.
        if (m_session->expiresAt > nowSecs()) return answerTokenWaiters(std::nullopt);
        return answerTokenWaiters(error);
    }
    qCWarning(lcCloud).noquote() << "The session could not be renewed, signing out:" << error.text();
    // Comes before the waiters are answered, so one that asks for a token again finds no session
    // and starts no new renewal.
    forget(QStringLiteral("SIGNED_OUT"));
    answerTokenWaiters(error);
}

void CloudAccount::answerTokenWaiters(const std::optional<CloudError> &error) {
    // Taking the list out first lets a waiter queue again for a later renewal. m_session is tested
    // anew for each waiter, because an earlier one may have signed out.
    const QList<CloudCallback<QString>> waiters = std::exchange(m_tokenWaiters, {});
    for (const auto &w : waiters) {
        if (error)
            w(*error);
        else if (m_session)
            w(m_session->accessToken);
        else
            w(sessionMissing());
    }
}

void CloudAccount::signInWithGoogle(bool openBrowser, std::function<void(Result<QUrl>)> done) {
    auto fail = [done](const QString &message) {
        qCWarning(lcCloud).noquote() << "Failed to sign in with Google:" << message;
        if (done) done(failure(message));
    };
    if (!m_client) return fail(notConfigured().message);
    const QString verifier = makeCodeVerifier();
    // Runs only after the verifier write has been answered: the browser may return to another
    // process, which then has to read the verifier from the store. Without openBrowser the caller
    // just gets the address, and the signing-in state is left alone.
    auto open = [this, openBrowser, verifier, done, fail] {
        const QUrl url = m_client->authorizeUrl(codeChallengeOf(verifier));
        if (openBrowser) {
            if (!m_openUrl) return fail(QStringLiteral("No browser can be opened here"));
            if (Status opened = m_openUrl(url); !opened) return fail(opened.error());
            setSigningIn(true);
        }
        if (done) done(url);
    };
    SecretStore *store = m_secrets.get();
    store->write(VerifierKey, verifier, [this, store, verifier, open](const SecretStore::Answer &a) {
        if (a.outcome != SecretStore::Outcome::Unavailable || store != m_secrets.get()) return open();
        // Only this process can finish the sign-in then.
        useMemoryStore(a.error);
        m_secrets->write(VerifierKey, verifier, [open](const SecretStore::Answer &) { open(); });
    });
}

void CloudAccount::exchangeCodeForSession(const QString &code, CloudCallback<CloudSession> done) {
    if (!m_client) return done(notConfigured());
    m_secrets->read(VerifierKey, [this, code, done](const SecretStore::Answer &a) {
        // A verifier serves one exchange, whatever its outcome.
        removeSecret(VerifierKey);
        if (a.outcome != SecretStore::Outcome::Done || a.value.isEmpty()) {
            return done(CloudError{QStringLiteral("AuthPKCEGrantCodeExchangeError"), 0, QString(),
                                   QStringLiteral("PKCE code verifier not found in storage: the sign-in was "
                                                  "started elsewhere or its data was cleared")});
        }
        m_client->exchangeCode(code, a.value, [this, done](const CloudResult<CloudSession> &r) {
            // A failed exchange ends the signing-in state but leaves a session that is already
            // there untouched.
            if (!r) {
                setSigningIn(false);
                return done(r);
            }
            adopt(r.value(), QStringLiteral("SIGNED_IN"));
            done(r);
        });
    });
}

void CloudAccount::setSession(const QString &accessTokenText, const QString &refreshToken,
                              CloudCallback<CloudSession> done) {
    if (!m_client) return done(notConfigured());
    const std::optional<qint64> expiry = accessTokenExpiry(accessTokenText);
    // An access token that has expired or whose expiry cannot be read is of no use, so the refresh
    // token has to bring a new session.
    if (!expiry || *expiry <= nowSecs()) {
        m_client->refreshSession(refreshToken, [this, done](const CloudResult<CloudSession> &r) {
            if (r)
                adopt(r.value(), QStringLiteral("SIGNED_IN"));
            else
                setSigningIn(false);
            done(r);
        });
        return;
    }
    // The token still has time left, but the user's data is missing: asking the back end supplies
    // it and shows whether the token is accepted.
    m_client->getUser(accessTokenText,
                      [this, accessTokenText, refreshToken, expiry, done](const CloudResult<QJsonObject> &r) {
                          if (!r) {
                              setSigningIn(false);
                              return done(r.error());
                          }
                          CloudSession session;
                          session.accessToken = accessTokenText;
                          session.refreshToken = refreshToken;
                          session.expiresAt = *expiry;
                          session.user = r.value();
                          adopt(session, QStringLiteral("SIGNED_IN"));
                          done(session);
                      });
}

void CloudAccount::signOut(std::function<void()> done) {
    // A second call during a sign-out is answered at once, before the first has finished, and
    // starts nothing.
    if (m_signingOut) {
        if (done) done();
        return;
    }
    m_signingOut = true;
    // A running pass stops now: nothing of it is written after this.
    Q_EMIT signingOut();
    const QString token = m_session ? m_session->accessToken : QString();
    if (m_client && !token.isEmpty()) {
        // The session is kept until the answer arrives. An error is only logged, so the user is
        // signed out here even when the back end cannot be reached.
        m_client->logout(token, [this, done](const CloudStatus &r) {
            if (!r)
                qCInfo(lcCloud).noquote() << "The back end did not confirm the sign-out:" << r.error().text();
            finishSignOut(done);
        });
        return;
    }
    finishSignOut(done);
}

void CloudAccount::finishSignOut(const std::function<void()> &done) {
    m_signingOut = false;
    m_session.reset();
    publish();
    m_renewTimer.stop();
    m_renewFailures = 0;
    removeSecret(SessionKey);
    m_store.setUser({});
    m_store.setLastSyncedAt({});
    m_syncProblem.clear();
    Q_EMIT syncFeedbackChanged();
    Q_EMIT sessionChanged();
    Q_EMIT authStateChanged(QStringLiteral("SIGNED_OUT"));
    // Callers waiting for a renewal are answered now. When its answer arrives later, it finds no
    // session and changes nothing.
    answerTokenWaiters(sessionMissing());
    // The local records are reset only when both last-synced entries could be removed. A failure
    // is logged and leaves the records as they are, and done is called either way.
    Status removed = m_pages.removeItem(LastSyncedKey);
    if (removed) removed = m_pages.removeItem(LastSyncedUtcKey);
    if (!removed) {
        qCWarning(lcCloud).noquote() << "Failed to sign out:" << removed.error();
    } else {
        resetLocalData(m_databasePath, m_pages, m_store.clock().now());
        // Reads the reset storage back in, so the store does not go on showing the former user's
        // records.
        if (Status loaded = m_store.loadAllData(); !loaded)
            qCWarning(lcCloud).noquote() << "Failed to sign out:" << loaded.error();
    }
    if (done) done();
}

void CloudAccount::renewRejected(const QString &rejected, CloudCallback<QString> done) {
    if (!m_client) return done(notConfigured());
    if (!m_session) return done(sessionMissing());
    // Another caller may have renewed already. If two requests fail with token A and the first
    // one's renewal brings B, the second gets B here without a further renewal.
    if (!m_renewing && m_session->accessToken != rejected) return done(m_session->accessToken);
    m_tokenWaiters.append(std::move(done));
    // Expiry is not looked at here, unlike in accessToken: the back end's verdict counts for more
    // than the local clock.
    renew();
}

template <typename T>
void CloudAccount::authorized(std::function<void(const QString &, CloudCallback<T>)> request,
                              CloudCallback<T> done) {
    // The callbacks can arrive after the account is gone; the guarded pointer turns null then, and
    // the first answer is passed on without a second try.
    QPointer<CloudAccount> self(this);
    accessToken([self, request, done](const CloudResult<QString> &token) {
        if (!token) return done(token.error());
        const QString &used = token.value();
        request(used, [self, request, done, used](const CloudResult<T> &r) {
            // Other errors go straight to done. The second request answers done directly, so a
            // token that is refused again does not lead to a loop.
            if (r.ok() || !r.error().tokenExpired() || !self) return done(r);
            qCInfo(lcCloud)
                << "The back end found the access token expired: renewing it and trying once more";
            self->renewRejected(used, [request, done](const CloudResult<QString> &fresh) {
                if (!fresh) return done(fresh.error());
                request(fresh.value(), done);
            });
        });
    });
}

void CloudAccount::readTable(const QString &table, CloudCallback<QJsonArray> done) {
    // The type is written out because it cannot be deduced from a lambda. The lambda keeps its own
    // copies of the arguments, since it may run later and a second time.
    authorized<QJsonArray>(
        [this, table](const QString &token, CloudCallback<QJsonArray> answer) {
            m_client->selectAll(table, token, std::move(answer));
        },
        std::move(done));
}

void CloudAccount::readChangedStamps(const QString &table, const QString &since,
                                     CloudCallback<CloudStamps> done) {
    authorized<CloudStamps>(
        [this, table, since](const QString &token, CloudCallback<CloudStamps> answer) {
            m_client->selectChangedStamps(table, token, since, std::move(answer));
        },
        std::move(done));
}

void CloudAccount::readIds(const QString &table, CloudCallback<QStringList> done) {
    authorized<QStringList>(
        [this, table](const QString &token, CloudCallback<QStringList> answer) {
            m_client->selectIds(table, token, std::move(answer));
        },
        std::move(done));
}

void CloudAccount::readByIds(const QString &table, const QStringList &ids, CloudCallback<QJsonArray> done) {
    authorized<QJsonArray>(
        [this, table, ids](const QString &token, CloudCallback<QJsonArray> answer) {
            m_client->selectByIds(table, token, ids, std::move(answer));
        },
        std::move(done));
}

void CloudAccount::countRows(const QString &table, CloudCallback<qint64> done) {
    authorized<qint64>(
        [this, table](const QString &token, CloudCallback<qint64> answer) {
            m_client->countRows(table, token, std::move(answer));
        },
        std::move(done));
}

void CloudAccount::upsertRows(const QString &table, const QJsonArray &rows, CloudCallback<CloudStamps> done) {
    authorized<CloudStamps>(
        [this, table, rows](const QString &token, CloudCallback<CloudStamps> answer) {
            m_client->upsert(table, token, rows, std::move(answer));
        },
        std::move(done));
}

void CloudAccount::deleteRow(const QString &table, const QString &id, CloudCallback<Done> done) {
    authorized<Done>(
        [this, table, id](const QString &token, CloudCallback<Done> answer) {
            // userId() is read when the request runs, not when deleteRow is called, so it belongs
            // to the session of that moment.
            m_client->deleteRow(table, token, id, userId(), std::move(answer));
        },
        std::move(done));
}

// Gathers a burst of changes into one pass. Each change restarts the wait, but the total is
// bounded from the first one: if the wait were 2 seconds and the bound 10, a change after 9
// seconds would wait only 1 more.
void CloudAccount::syncSoon() {
    if (!m_session) return;
    if (!m_gather.isActive()) m_gatherSince.start();
    const qint64 left = GatherAtMostMs - m_gatherSince.elapsed();
    m_gather.start(static_cast<int>(std::clamp<qint64>(left, 0, GatherMs)));
}

void CloudAccount::triggerSync(std::function<void(Status)> done) {
    auto answer = [done](Status s) {
        if (done) done(std::move(s));
    };
    // This pass (or the one after the running one) carries the gathered changes.
    m_gather.stop();
    // With nobody signed in or no pass set there is nothing to do, which counts as success.
    if (!m_session || !m_syncPass) return answer(success());
    if (m_store.isSyncing()) {
        // The running pass may have read the records before this change:
        // one more pass follows it.
        m_syncAgain = true;
        return answer(success());
    }
    m_syncAgain = false;
    m_syncSent = 0;
    m_syncReceived = 0;
    m_syncLong = false;
    m_longPass.start(LongPassMs);
    Q_EMIT syncFeedbackChanged();
    // Set before the pass starts, so a call made from within it takes the branch above and does
    // not start a second one.
    m_store.setSyncing(true);
    QPointer<CloudAccount> self(this);
    m_syncPass(*this, [self, answer](Status s) {
        if (self) {
            self->m_longPass.stop();
            self->m_syncLong = false;
            // A pass abandoned by a sign-out leaves nothing to report.
            self->m_syncProblem = s || !self->m_session ? QString() : s.error();
            Q_EMIT self->syncFeedbackChanged();
            self->m_store.setSyncing(false);
        }
        if (!s) qCWarning(lcCloud).noquote() << "Failed to sync:" << s.error();
        if (self) {
            // These waiters get the result of the pass that just ended, before a follow-up can
            // start.
            const QList<std::function<void(Status)>> waiters = std::exchange(self->m_passWaiters, {});
            for (const auto &w : waiters) w(s);
        }
        answer(std::move(s));
        // The flag is tested after the callbacks, since one of them may have started the next
        // pass, which clears it, or signed out.
        if (self && self->m_syncAgain && self->m_session) {
            self->m_syncAgain = false;
            self->triggerSync({});
        }
    });
}

bool CloudAccount::syncRunning() const {
    return m_store.isSyncing();
}

// Reports the running pass only, not one that follows it. A caller of triggerSync during a pass is
// answered at once, so this is the way to wait for the end.
void CloudAccount::afterRunningPass(std::function<void(Status)> done) {
    if (!syncRunning()) return done(success());
    m_passWaiters.append(std::move(done));
}

// Takes totals, not increments, and stays silent when neither has changed.
void CloudAccount::reportSyncProgress(int sent, int received) {
    if (sent == m_syncSent && received == m_syncReceived) return;
    m_syncSent = sent;
    m_syncReceived = received;
    Q_EMIT syncFeedbackChanged();
}

}  // namespace vantrel
