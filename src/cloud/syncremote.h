#pragma once

// The sync worker's link to the cloud: its own CloudClient on the worker
// thread, each call waiting there for its answer. The access token comes
// from the interface thread's CloudAccount, which publishes the current one
// and renews it when asked.
#include "cloudclient.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QEventLoop;

namespace vantrel {

class CloudAccount;

// Runs `start` on `context`'s thread and waits on this one until it answers;
// nothing once `cancelled` is set (or the context is gone).
template <typename T>
std::optional<T> askOn(QObject *context, const std::atomic<bool> &cancelled,
                       std::function<void(std::function<void(T)>)> start) {
    struct Answer {
        std::mutex lock;
        std::condition_variable arrived;
        std::optional<T> value;
    };
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(
        context,
        [start = std::move(start), answer] {
            start([answer](T value) {
                const std::lock_guard held(answer->lock);
                if (!answer->value) answer->value.emplace(std::move(value));
                answer->arrived.notify_all();
            });
        },
        Qt::QueuedConnection);
    std::unique_lock held(answer->lock);
    while (!answer->value && !cancelled.load()) answer->arrived.wait_for(held, std::chrono::milliseconds(20));
    return std::move(answer->value);
}

class SyncRemote {
public:
    // `account` lives on the interface thread and outlives the pass.
    SyncRemote(CloudClient &client, CloudAccount &account, QString userId,
               const std::atomic<bool> &cancelled);
    ~SyncRemote();
    SyncRemote(const SyncRemote &) = delete;
    SyncRemote &operator=(const SyncRemote &) = delete;

    // One request given the token it goes with.
    template <typename T>
    using Request = std::function<void(CloudClient &client, const QString &token, CloudCallback<T> answer)>;

    // Runs the requests at once and waits for all their answers, in their
    // order. A request the back end refuses for an expired token runs once
    // more with a renewed one. A cancelled wait answers "signed out".
    template <typename T>
    QList<CloudResult<T>> all(const QList<Request<T>> &requests);
    template <typename T>
    CloudResult<T> one(const Request<T> &request) {
        return all<T>({request}).constFirst();
    }

    CloudResult<QJsonArray> readTable(const QString &table);
    CloudResult<CloudStamps> readChangedStamps(const QString &table, const QString &since);
    CloudResult<QStringList> readIds(const QString &table);
    CloudResult<QJsonArray> readByIds(const QString &table, const QStringList &ids);
    CloudResult<CloudStamps> upsertRows(const QString &table, const QJsonArray &rows);
    CloudResult<Done> deleteRow(const QString &table, const QString &id);

    [[nodiscard]] CloudClient &client() { return *m_client; }
    [[nodiscard]] const QString &userId() const { return m_userId; }
    static CloudError signedOut();

private:
    CloudResult<QString> token();
    CloudResult<QString> renewed(const QString &rejected);
    // Runs an event loop of this thread, known to the answers as `running`,
    // until one has `arrived` or the pass is cancelled.
    void wait(QEventLoop *&running, const std::function<bool()> &arrived);

    CloudClient *m_client;
    CloudAccount *m_account;
    QString m_userId;
    const std::atomic<bool> &m_cancelled;
};

}  // namespace vantrel
