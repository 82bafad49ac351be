/*
 * Turns the client's callback requests into calls that return a result on the calling thread. The
 * per-table methods wrap their arguments in a request and pass it through `one` to `all`, which
 * gets a token, starts the requests and alternates between collecting answers and running an event
 * loop in `wait`. Tokens come from the account's thread through `askOn`, and a cancelled pass
 * shows up as the `signedOut` error.
 */
#include "syncremote.h"

#include "cloudaccount.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace vantrel {

// `m_cancelled` stays a reference, so the flag must outlive this object.
SyncRemote::SyncRemote(CloudClient &client, CloudAccount &account, QString userId,
                       const std::atomic<bool> &cancelled)
    : m_client(&client), m_account(&account), m_userId(std::move(userId)), m_cancelled(cancelled) {}

SyncRemote::~SyncRemote() = default;

CloudError SyncRemote::signedOut() {
    return CloudError{QStringLiteral("AuthSessionMissingError"), 0, QStringLiteral("signed_out"),
                      QStringLiteral("Signed out during the pass")};
}

// A published token of another user counts as a sign-out, so a pass begun for one user never sends
// with another's token.
CloudResult<QString> SyncRemote::token() {
    const CloudAccount::PublishedToken current = m_account->publishedToken();
    if (current.userId != m_userId) return signedOut();
    // Leave the request some time to reach the server with a live token.
    if (current.expiresAt - QDateTime::currentSecsSinceEpoch() > 30) return current.accessToken;
    // With 31 seconds left the published token is used; with 30 or fewer the account is asked. The
    // pointer is copied because the lambda runs on the account's thread, possibly after this call
    // gave up waiting.
    CloudAccount *account = m_account;
    auto answer = askOn<CloudResult<QString>>(account, m_cancelled,
                                              [account](auto done) { account->accessToken(done); });
    return answer ? *answer : CloudResult<QString>(signedOut());
}

CloudResult<QString> SyncRemote::renewed(const QString &rejected) {
    CloudAccount *account = m_account;
    auto answer = askOn<CloudResult<QString>>(
        account, m_cancelled, [account, rejected](auto done) { account->renewRejected(rejected, done); });
    return answer ? *answer : CloudResult<QString>(signedOut());
}

// `arrived` is tested before the loop starts: an answer given while `running` was still null had
// no loop to quit.
void SyncRemote::wait(QEventLoop *&running, const std::function<bool()> &arrived) {
    if (arrived() || m_cancelled.load()) return;
    QEventLoop loop;
    // A sign-out is noticed within a few milliseconds.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (m_cancelled.load()) loop.quit();
    });
    check.start(10);
    running = &loop;
    loop.exec();
    // The loop lives on this stack frame, so a late answer must not find its address.
    running = nullptr;
}

template <typename T>
QList<CloudResult<T>> SyncRemote::all(const QList<Request<T>> &requests) {
    const qsizetype n = requests.size();
    // Shared with the callbacks: an answer that comes after a cancel harms nothing.
    struct Pending {
        QList<std::optional<CloudResult<T>>> answers;
        QEventLoop *loop = nullptr;
    };
    auto pending = std::make_shared<Pending>();
    pending->answers.resize(n);
    QList<std::optional<CloudResult<T>>> results(n);
    // The token each request last went out with, which `renewed` passes on as the rejected one.
    QList<QString> used(n);
    QList<bool> retried(n, false);
    const auto start = [&](qsizetype i, const QString &token) {
        used[i] = token;
        requests[i](*m_client, token, [pending, i](CloudResult<T> r) {
            pending->answers[i].emplace(std::move(r));
            if (pending->loop) pending->loop->quit();
        });
    };
    const CloudResult<QString> first = token();
    // Without a token nothing is sent, and each request gets the same error.
    if (!first) return QList<CloudResult<T>>(n, first.error());
    for (qsizetype i = 0; i < n; ++i) start(i, first.value());
    // Each round settles the answers that are in, then waits if a request is still open. With
    // three requests where the second meets an expired token, the first round settles 0 and 2 and
    // restarts 1; a later round settles 1 and ends the loop.
    while (true) {
        bool open = false;
        for (qsizetype i = 0; i < n; ++i) {
            if (results[i]) continue;
            if (!pending->answers[i]) {
                open = true;
                continue;
            }
            CloudResult<T> r = std::move(*pending->answers[i]);
            // Emptied so the slot can take the retry's answer and `wait` does not see the old one
            // as new.
            pending->answers[i].reset();
            if (!r.ok() && r.error().tokenExpired() && !retried[i]) {
                retried[i] = true;
                const CloudResult<QString> fresh = renewed(used[i]);
                if (fresh.ok()) {
                    start(i, fresh.value());
                    open = true;
                    continue;
                }
                // The renewal's own error replaces the expired-token one.
                results[i].emplace(fresh.error());
                continue;
            }
            results[i].emplace(std::move(r));
        }
        if (!open) break;
        if (m_cancelled.load()) {
            // Results already settled are kept; only the open ones become "signed out".
            for (auto &r : results) {
                if (!r) r.emplace(signedOut());
            }
            break;
        }
        wait(pending->loop, [&] {
            for (qsizetype i = 0; i < n; ++i) {
                if (!results[i] && pending->answers[i]) return true;
            }
            return false;
        });
    }
    QList<CloudResult<T>> out;
    out.reserve(n);
    // Both ways out of the loop leave every result filled, so the dereference holds.
    for (auto &r : results) out.append(std::move(*r));
    return out;
}

CloudResult<QJsonArray> SyncRemote::readTable(const QString &table) {
    return one<QJsonArray>([table](CloudClient &c, const QString &token, CloudCallback<QJsonArray> answer) {
        c.selectAll(table, token, std::move(answer));
    });
}

CloudResult<CloudStamps> SyncRemote::readChangedStamps(const QString &table, const QString &since) {
    return one<CloudStamps>(
        [table, since](CloudClient &c, const QString &token, CloudCallback<CloudStamps> answer) {
            c.selectChangedStamps(table, token, since, std::move(answer));
        });
}

CloudResult<QStringList> SyncRemote::readIds(const QString &table) {
    return one<QStringList>([table](CloudClient &c, const QString &token, CloudCallback<QStringList> answer) {
        c.selectIds(table, token, std::move(answer));
    });
}

CloudResult<QJsonArray> SyncRemote::readByIds(const QString &table, const QStringList &ids) {
    // No ids means an empty success, without a token or a request.
    if (ids.isEmpty()) return QJsonArray();
    return one<QJsonArray>(
        [table, ids](CloudClient &c, const QString &token, CloudCallback<QJsonArray> answer) {
            c.selectByIds(table, token, ids, std::move(answer));
        });
}

CloudResult<CloudStamps> SyncRemote::upsertRows(const QString &table, const QJsonArray &rows) {
    return one<CloudStamps>(
        [table, rows](CloudClient &c, const QString &token, CloudCallback<CloudStamps> answer) {
            c.upsert(table, token, rows, std::move(answer));
        });
}

CloudResult<Done> SyncRemote::deleteRow(const QString &table, const QString &id) {
    const QString user = m_userId;
    return one<Done>([table, id, user](CloudClient &c, const QString &token, CloudCallback<Done> answer) {
        c.deleteRow(table, token, id, user, std::move(answer));
    });
}

// `all` is defined in this file, so a result type used from another one needs its instantiation
// here to link.
template QList<CloudResult<QJsonArray>> SyncRemote::all(const QList<Request<QJsonArray>> &);
template QList<CloudResult<qint64>> SyncRemote::all(const QList<Request<qint64>> &);
template QList<CloudResult<QStringList>> SyncRemote::all(const QList<Request<QStringList>> &);
template QList<CloudResult<CloudStamps>> SyncRemote::all(const QList<Request<CloudStamps>> &);
template QList<CloudResult<Done>> SyncRemote::all(const QList<Request<Done>> &);

}  // namespace vantrel
