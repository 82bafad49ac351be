/*
 * Implements the two secret stores behind one callback interface. The keychain store creates a
 * self-deleting job per operation and translates its result with answerOf(); the memory store
 * works on a hash at once but delivers its answer through a zero timer. Callers therefore see the
 * same order in both: the call returns first, the answer follows.
 */
#include "secretstore.h"

#include <QTimer>

#include <qt6keychain/keychain.h>

namespace vantrel {

namespace {

// Part of every entry's identity in the keychain, together with the key: after a change, secrets
// saved earlier would no longer be found.
const QString Service = QStringLiteral("Vantrel");

// Keeps "no such entry" apart from other errors, so a caller can tell an absent secret from a
// keychain that cannot be used.
SecretStore::Answer answerOf(const QKeychain::Job &job) {
    SecretStore::Answer a;
    switch (job.error()) {
        case QKeychain::NoError:
            a.outcome = SecretStore::Outcome::Done;
            break;
        case QKeychain::EntryNotFound:
            a.outcome = SecretStore::Outcome::Missing;
            break;
        default:
            a.outcome = SecretStore::Outcome::Unavailable;
            a.error = job.errorString();
            break;
    }
    return a;
}

template <typename JobType>
JobType *makeJob(const QString &entry) {
    // The job deletes itself after its finished signal, so callers hold a bare pointer and may use
    // it only up to the end of that handler.
    auto *job = new JobType(Service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // never a plain settings file
    job->setKey(entry);
    return job;
}

// Memory answers come on the next turn of the event loop, as the keychain's do.
void later(QObject *context, std::function<void()> f) {
    // The timer is bound to `context`: if that object is destroyed first, `f` is never called.
    QTimer::singleShot(0, context, std::move(f));
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString scope, QObject *parent)
    : SecretStore(parent), m_scope(std::move(scope)) {}

QString KeychainSecretStore::entry(const QString &key) const {
    return key + QLatin1Char(' ') + m_scope;
}

void KeychainSecretStore::read(const QString &key, Callback done) {
    auto *job = makeJob<QKeychain::ReadPasswordJob>(entry(key));
    // With `this` as the receiver, destroying the store drops the connection, and `done` is not
    // called.
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        Answer a = answerOf(*job);
        if (a.outcome == Outcome::Done) a.value = job->textData();
        done(a);
    });
    job->start();
}

void KeychainSecretStore::write(const QString &key, const QString &value, Callback done) {
    auto *job = makeJob<QKeychain::WritePasswordJob>(entry(key));
    job->setTextData(value);
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] { done(answerOf(*job)); });
    job->start();
}

void KeychainSecretStore::remove(const QString &key, Callback done) {
    auto *job = makeJob<QKeychain::DeletePasswordJob>(entry(key));
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        Answer a = answerOf(*job);
        // Removing twice succeeds both times, as it does in the memory store.
        if (a.outcome == Outcome::Missing) a.outcome = Outcome::Done;
        done(a);
    });
    job->start();
}

void MemorySecretStore::read(const QString &key, Callback done) {
    Answer a;
    if (auto it = m_values.constFind(key); it != m_values.constEnd())
        a.value = *it;
    else
        a.outcome = Outcome::Missing;
    // The answer is fixed at the time of the call; a write made before it is delivered does not
    // alter it.
    later(this, [a, done = std::move(done)] { done(a); });
}

void MemorySecretStore::write(const QString &key, const QString &value, Callback done) {
    // Takes effect immediately, so a read issued right after sees the new value without waiting
    // for `done`.
    m_values.insert(key, value);
    later(this, [done = std::move(done)] { done(Answer{}); });
}

void MemorySecretStore::remove(const QString &key, Callback done) {
    m_values.remove(key);
    later(this, [done = std::move(done)] { done(Answer{}); });
}

}  // namespace vantrel
