#pragma once

#include "cloudconfig.h"
#include "result.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QNetworkReply;

namespace vantrel {

// A failure of a back-end request as the caller sees it.
struct CloudError {
    QString name;    // "AuthApiError", "PostgrestError", "NetworkError", "AuthSessionMissingError", ...
    int status = 0;  // the HTTP status; 0 when the server gave no answer
    QString code;    // the server's error code ("bad_code_verifier", "42501", ...)
    QString message;

    // {"name":...,"status":...,"code":...,"message":...}
    [[nodiscard]] QString toJson() const;
    // One line for a log.
    [[nodiscard]] QString text() const;
    // No answer, a timeout or a server fault: worth trying again later.
    [[nodiscard]] bool isTransient() const { return status == 0 || status >= 500; }
    // The REST interface's answer to a token past its expiry.
    [[nodiscard]] bool tokenExpired() const { return status == 401 && code == QLatin1String("PGRST303"); }
};

template <typename T>
class [[nodiscard]] CloudResult {
public:
    CloudResult(T value) : m_data(std::move(value)) {}           // NOLINT(google-explicit-constructor)
    CloudResult(CloudError error) : m_data(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const { return std::holds_alternative<T>(m_data); }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const T &value() const & { return std::get<T>(m_data); }
    [[nodiscard]] T value() && { return std::get<T>(std::move(m_data)); }
    [[nodiscard]] const CloudError &error() const { return std::get<CloudError>(m_data); }

private:
    std::variant<T, CloudError> m_data;
};
using CloudStatus = CloudResult<Done>;

template <typename T>
using CloudCallback = std::function<void(CloudResult<T>)>;

// The modification time (`updated_at`, as the database wrote it) of rows, by id.
using CloudStamps = QHash<QString, QString>;

// A signed-in session of the back end. Its tokens are secrets: they live in
// memory and in the system keychain, never in a file, a log line or an alert.
struct CloudSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0;  // the access token's expiry, seconds since the epoch (UTC)
    QJsonObject user;      // the back end's user record

    [[nodiscard]] QString userId() const { return user.value(QLatin1String("id")).toString(); }
    [[nodiscard]] QString email() const { return user.value(QLatin1String("email")).toString(); }
    [[nodiscard]] QJsonObject toJson() const;
    // A session stored by toJson(), or a token answer of the back end.
    static std::optional<CloudSession> fromJson(const QJsonObject &json);
};

// The "exp" claim of a JWT access token, read without checking its signature
// (the server checks it); nullopt when the token has no readable expiry.
std::optional<qint64> accessTokenExpiry(const QString &accessToken);

// The hosted back end's authentication and REST table interface, on Qt
// Network. Every operation is asynchronous and ends in exactly one call of
// its callback, on this object's thread, after the answer or after the
// timeout. A callback is not called once the client is destroyed.
class CloudClient : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 30000;
    // The hosted service cuts longer answers silently.
    static constexpr int PageSize = 1000;
    // Rows per page of whole attachments (each carries its file).
    static constexpr int AttachmentPageSize = 20;
    static constexpr int UpsertBatch = 500;
    static constexpr int IdBatch = 100;
    static inline const QString RedirectUrl = QStringLiteral("korvel://auth-callback");

    explicit CloudClient(CloudConfig config, QObject *parent = nullptr);

    [[nodiscard]] const CloudConfig &config() const { return m_config; }
    // Bytes of the requests sent and the answers received so far (address,
    // headers and body; what a benchmark compares).
    [[nodiscard]] qint64 bytesSent() const { return m_bytesSent; }
    [[nodiscard]] qint64 bytesReceived() const { return m_bytesReceived; }
    // The server's clock (its Date header, to the second) in the last answer
    // received, or an invalid time before any answer.
    [[nodiscard]] QDateTime serverTime() const { return m_serverTime; }
    // The server's clock in the answer to the first page of the last read of
    // `table` (selectAll, selectChanged): no later than a few hundred
    // milliseconds after the moment that page was read.
    [[nodiscard]] QDateTime readStartedAt(const QString &table) const { return m_readStartedAt.value(table); }
    void setTimeout(int ms) { m_timeoutMs = ms; }
    // For tests: another network access manager (a seam for faults).
    void setNetworkAccessManager(QNetworkAccessManager *manager) { m_nam = manager; }

    // The provider's sign-in address for the authorisation-code flow with
    // PKCE: opened in the browser, it comes back to RedirectUrl with ?code=.
    [[nodiscard]] QUrl authorizeUrl(const QString &codeChallenge) const;

    void exchangeCode(const QString &code, const QString &verifier, CloudCallback<CloudSession> done);
    // A new session for a refresh token; the answer carries the next refresh
    // token (they rotate), which the caller must keep at once.
    void refreshSession(const QString &refreshToken, CloudCallback<CloudSession> done);
    void getUser(const QString &accessToken, CloudCallback<QJsonObject> done);
    // Ends the session at the back end (every device).
    void logout(const QString &accessToken, CloudCallback<Done> done);

    // Every row of `table` the token may read, in pages of PageSize (of
    // AttachmentPageSize for attachments) ordered by id. Each page starts
    // after the last id of the one before (not at an offset), so a row
    // deleted or added meanwhile never shifts another one out of the read.
    void selectAll(const QString &table, const QString &accessToken, CloudCallback<QJsonArray> done);
    // The ids and modification times (`updated_at`, set by the database) of
    // the rows changed at or after `since` (ISO 8601), paged like selectAll:
    // no row is read whole.
    void selectChangedStamps(const QString &table, const QString &accessToken, const QString &since,
                             CloudCallback<CloudStamps> done);
    // Only the ids of every row, paged like selectAll.
    void selectIds(const QString &table, const QString &accessToken, CloudCallback<QStringList> done);
    // The rows with these ids (those that exist), IdBatch ids per request.
    void selectByIds(const QString &table, const QString &accessToken, const QStringList &ids,
                     CloudCallback<QJsonArray> done);
    // The exact number of rows the token may read, from a HEAD request's
    // Content-Range (no row is sent).
    void countRows(const QString &table, const QString &accessToken, CloudCallback<qint64> done);
    // Inserts or replaces `rows` on (user_id, id). Rows are written whole:
    // send every column of the table in each row (null for an absent
    // field); a field that one row lacks but another row of the call has is
    // written as null. Sent in batches of UpsertBatch; a later row with the
    // same (user_id, id) wins over an earlier one. Answers the stamp the
    // database gave each row.
    void upsert(const QString &table, const QString &accessToken, const QJsonArray &rows,
                CloudCallback<CloudStamps> done);
    // Deletes the row `id` of `userId`; succeeds also when there was none.
    void deleteRow(const QString &table, const QString &accessToken, const QString &id, const QString &userId,
                   CloudCallback<Done> done);

private:
    struct Reply {
        int status = 0;
        QByteArray body;
        QByteArray contentRange;
        bool timedOut = false;
        QString networkError;  // empty when the server answered
    };
    enum class Kind { Auth, Rest };

    [[nodiscard]] QNetworkRequest request(const QString &path, const QString &bearer, Kind kind) const;
    void send(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &body,
              std::function<void(const Reply &)> done);
    static CloudError errorOf(const Reply &reply, Kind kind);
    void tokenRequest(const QString &grantType, const QJsonObject &body, CloudCallback<CloudSession> done);
    // Pages of `query` (select and filters) ordered by id, each after the
    // last id of the one before, until a short page.
    void readPages(const QString &table, const QString &accessToken, const QString &query,
                   const QString &afterId, std::shared_ptr<QJsonArray> rows, CloudCallback<QJsonArray> done);
    void readByIds(const QString &table, const QString &accessToken, std::shared_ptr<QStringList> ids,
                   qsizetype next, std::shared_ptr<QJsonArray> rows, CloudCallback<QJsonArray> done);
    void upsertBatches(const QString &table, const QString &accessToken,
                       std::shared_ptr<QList<QJsonArray>> batches, qsizetype next,
                       std::shared_ptr<CloudStamps> stamps, CloudCallback<CloudStamps> done);

    CloudConfig m_config;
    // Made on the first request, not at start: a network manager costs
    // about a MiB of Qt Network's code and data once set up.
    std::unique_ptr<QNetworkAccessManager> m_ownNam;
    QNetworkAccessManager *m_nam = nullptr;
    int m_timeoutMs = DefaultTimeoutMs;
    qint64 m_bytesSent = 0;
    qint64 m_bytesReceived = 0;
    QDateTime m_serverTime;
    QHash<QString, QDateTime> m_readStartedAt;
};

// PKCE helpers: a fresh verifier of 64 characters from [A-Za-z0-9-._~] and
// its S256 challenge (base64url of its SHA-256, without padding).
QString makeCodeVerifier();
QString codeChallengeOf(const QString &verifier);

}  // namespace vantrel
