#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace vantrel {

// Where the session's secrets are kept: the system keychain, or the
// process's memory where no keychain can be reached. Every operation is
// asynchronous and calls back once on this object's thread, never after the
// store is destroyed.
class SecretStore : public QObject {
    Q_OBJECT

public:
    enum class Outcome { Done, Missing, Unavailable };
    struct Answer {
        Outcome outcome = Outcome::Done;
        QString value;  // the secret, for a read that found one
        QString error;  // the keychain's text when unavailable (never holds a secret)
    };
    using Callback = std::function<void(const Answer &)>;

    using QObject::QObject;

    // true: secrets outlive the process.
    [[nodiscard]] virtual bool persistent() const = 0;
    virtual void read(const QString &key, Callback done) = 0;
    virtual void write(const QString &key, const QString &value, Callback done) = 0;
    // A key that is not there counts as removed.
    virtual void remove(const QString &key, Callback done) = 0;
};

// The system keychain through QtKeychain (the Secret Service on Linux, the
// Credential Manager on Windows). Never falls back to a plain file.
class KeychainSecretStore : public SecretStore {
    Q_OBJECT

public:
    // `scope` tells apart the entries of different data folders.
    explicit KeychainSecretStore(QString scope, QObject *parent = nullptr);

    [[nodiscard]] bool persistent() const override { return true; }
    void read(const QString &key, Callback done) override;
    void write(const QString &key, const QString &value, Callback done) override;
    void remove(const QString &key, Callback done) override;

private:
    [[nodiscard]] QString entry(const QString &key) const;
    QString m_scope;
};

// Secrets in this process's memory only.
class MemorySecretStore : public SecretStore {
    Q_OBJECT

public:
    using SecretStore::SecretStore;

    [[nodiscard]] bool persistent() const override { return false; }
    void read(const QString &key, Callback done) override;
    void write(const QString &key, const QString &value, Callback done) override;
    void remove(const QString &key, Callback done) override;

private:
    QHash<QString, QString> m_values;
};

}  // namespace vantrel
