/*
 * Talks to the cloud back end over HTTP: the sign-in endpoints under /auth/v1 and the table
 * endpoints under /rest/v1. The operations build a request with request() and hand it to send(),
 * which applies the timeout, counts the traffic, notes the server's clock and passes a plain Reply
 * to the operation's callback. That callback checks the status and answers through `done`, with a
 * value or with the CloudError that errorOf() makes of the reply. Long reads and writes are
 * chains: each step starts the next from its own callback and carries what has been gathered so
 * far in a shared pointer. Access tokens are passed in by the caller for each operation; this
 * class neither stores nor renews them.
 */
#include "cloudclient.h"

#include "cloudlog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QTimer>
#include <QUrlQuery>

#include <memory>
#include <set>

namespace vantrel {

Q_LOGGING_CATEGORY(lcCloud, "vantrel.cloud")

namespace {

// Goes out with auth requests only. errorOf() has to understand the error bodies the auth server
// sends for it, so the two change together.
const QByteArray AuthApiVersion = QByteArrayLiteral("2024-01-01");

QString compact(const QJsonObject &o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Anything that is not a JSON object, including an empty or broken body, becomes an empty object.
// Callers therefore need no parse check of their own: they see the fields they look for as
// missing.
QJsonObject objectOf(const QByteArray &body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Ids and error codes may arrive as strings or as numbers; both end up as text, so 42 and "42"
// give the same key. Null, booleans, arrays and objects give an empty string.
QString textOf(const QJsonValue &v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toInteger());
    return {};
}

// The stamp of each row of an answer that carries ids and `updated_at`.
CloudStamps stampsOf(const QJsonArray &rows) {
    CloudStamps out;
    out.reserve(rows.size());
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        const QString stamp = row.value(QLatin1String("updated_at")).toString();
        // A row without a stamp is left out, so a caller finds no entry for it rather than an
        // empty stamp.
        if (!stamp.isEmpty()) out.insert(textOf(row.value(QLatin1String("id"))), stamp);
    }
    return out;
}

// Builds the value of the `columns` parameter: the set {id, title} becomes "id","title" with the
// quotes included. The set keeps the names unique and sorted, so the same columns give the same
// text whatever order the rows named them in.
QString quotedColumns(const std::set<QString> &columns) {
    QStringList quoted;
    for (const QString &c : columns) quoted.append(QLatin1Char('"') + c + QLatin1Char('"'));
    return quoted.join(QLatin1Char(','));
}

}  // namespace

// `code` appears only when there is one, while `status` is written even when it is 0, which is
// what a network failure carries.
QString CloudError::toJson() const {
    QJsonObject o{{QStringLiteral("name"), name}, {QStringLiteral("status"), status}};
    if (!code.isEmpty()) o.insert(QStringLiteral("code"), code);
    o.insert(QStringLiteral("message"), message);
    return compact(o);
}

// One line for people and logs, for example "AuthApiError 400 (invalid_grant): message". A network
// failure has neither status nor code and shrinks to "NetworkError: The request timed out".
QString CloudError::text() const {
    QString line = name;
    if (status) line += QStringLiteral(" %1").arg(status);
    if (!code.isEmpty()) line += QStringLiteral(" (%1)").arg(code);
    return line + QStringLiteral(": ") + message;
}

// Writes the expiry as the absolute `expires_at`, the field fromJson() looks at first. A session
// written here and read back later so keeps its real expiry instead of gaining a fresh lifetime.
QJsonObject CloudSession::toJson() const {
    return {{QStringLiteral("access_token"), accessToken},
            {QStringLiteral("refresh_token"), refreshToken},
            {QStringLiteral("expires_at"), expiresAt},
            {QStringLiteral("user"), user}};
}

// Reads both a token answer of the back end and an object written by toJson(). Both tokens are
// required, since a session without a refresh token could not be renewed; `user` may be missing
// and is then an empty object.
std::optional<CloudSession> CloudSession::fromJson(const QJsonObject &json) {
    CloudSession s;
    s.accessToken = json.value(QLatin1String("access_token")).toString();
    s.refreshToken = json.value(QLatin1String("refresh_token")).toString();
    s.user = json.value(QLatin1String("user")).toObject();
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty()) return std::nullopt;
    // The expiry is taken from the most direct source present: an absolute time, then a lifetime
    // counted from this machine's clock, then the token's own claim. With `expires_in` 3600 read
    // at second 1000000, the session expires at 1003600. If none of them tells, the expiry is 0.
    if (json.value(QLatin1String("expires_at")).isDouble()) {
        s.expiresAt = json.value(QLatin1String("expires_at")).toInteger();
    } else if (json.value(QLatin1String("expires_in")).isDouble()) {
        s.expiresAt =
            QDateTime::currentSecsSinceEpoch() + json.value(QLatin1String("expires_in")).toInteger();
    } else {
        s.expiresAt = accessTokenExpiry(s.accessToken).value_or(0);
    }
    return s;
}

// Reads the `exp` claim, in seconds since the epoch, out of a JWT. Such a token is
// header.payload.signature, so exactly three parts are expected and the middle one is decoded; the
// signature is not looked at. Anything of another form gives no value instead of an error.
std::optional<qint64> accessTokenExpiry(const QString &accessToken) {
    const QStringList parts = accessToken.split(QLatin1Char('.'));
    if (parts.size() != 3) return std::nullopt;
    // JWT parts use the URL alphabet of Base64, with "-" and "_" in place of "+" and "/". Without
    // the abort option Qt would skip invalid characters and return altered bytes instead of
    // reporting a failure.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QJsonValue exp = objectOf(*decoded).value(QLatin1String("exp"));
    if (!exp.isDouble()) return std::nullopt;
    return exp.toInteger();
}

// Makes the secret half of a PKCE sign-in: 64 characters, within the 43 to 128 that PKCE allows,
// from the characters it allows unescaped. The same verifier must be kept until exchangeCode()
// sends it, because the server compares it with the challenge given at the start.
QString makeCodeVerifier() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    // Leaves out the terminating zero of the literal: 26 + 26 + 10 + 4 = 66 characters, so
    // bounded() yields the indexes 0 to 65.
    constexpr int alphabetSize = sizeof(alphabet) - 1;
    QString verifier;
    verifier.reserve(64);
    // The system generator draws from the operating system's random source; a seeded generator
    // would make the verifier predictable.
    auto *random = QRandomGenerator::system();
    for (int i = 0; i < 64; ++i) verifier.append(QLatin1Char(alphabet[random->bounded(alphabetSize)]));
    return verifier;
}

// The public half of the pair, the "s256" method that authorizeUrl() names. The SHA-256 digest has
// 32 bytes, which Base64 writes as 43 characters and one "="; PKCE wants the form without that
// padding, and a padded challenge would not match at the exchange.
QString codeChallengeOf(const QString &verifier) {
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

CloudClient::CloudClient(CloudConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)) {}

// Only builds the address; nothing is sent. It carries the challenge and not the verifier, since
// the address passes through the browser.
QUrl CloudClient::authorizeUrl(const QString &codeChallenge) const {
    QUrl url = m_config.url;
    url.setPath(url.path() + QStringLiteral("/auth/v1/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("provider"), QStringLiteral("google"));
    // Encoded beforehand because QUrlQuery does not escape such characters by itself: "://" has to
    // travel as "%3A%2F%2F" for the redirect address to stay one value inside the query.
    query.addQueryItem(QStringLiteral("redirect_to"),
                       QString::fromLatin1(QUrl::toPercentEncoding(RedirectUrl)));
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    url.setQuery(query);
    return url;
}

// Turns a path with an optional query into a request with the headers its kind needs. The path is
// appended to that of the configured address, so a project address with a path prefix keeps it.
QNetworkRequest CloudClient::request(const QString &pathAndQuery, const QString &bearer, Kind kind) const {
    QUrl url = m_config.url;
    const qsizetype q = pathAndQuery.indexOf(QLatin1Char('?'));
    url.setPath(url.path() + (q < 0 ? pathAndQuery : pathAndQuery.left(q)));
    // Strict mode takes the query exactly as encoded, without repairing it. Callers must
    // percent-encode their values first; a stray character would make the query invalid.
    if (q >= 0) url.setQuery(pathAndQuery.mid(q + 1), QUrl::StrictMode);
    QNetworkRequest req(url);
    req.setRawHeader("apikey", m_config.key.toUtf8());
    // Without a user token, as in tokenRequest() where there is no session yet, the project key
    // stands in as the bearer.
    req.setRawHeader("Authorization", "Bearer " + (bearer.isEmpty() ? m_config.key : bearer).toUtf8());
    // Redirects are not followed, so the key and token in the headers go only to the configured
    // address. A 3xx answer reaches the callback as it is and counts as a failure there.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Skips the cache: a sync pass must see the rows as they are now.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (kind == Kind::Auth) {
        req.setRawHeader("X-Supabase-Api-Version", AuthApiVersion);
        req.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/json;charset=UTF-8"));
    } else {
        req.setRawHeader("Accept-Profile", "public");
        req.setRawHeader("Content-Profile", "public");
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    }
    return req;
}

// The single way out for requests. It returns at once; `done` runs later from the reply's finished
// signal, on success, HTTP error, network failure and timeout alike, so callers need only one path
// for the outcome.
void CloudClient::send(const QNetworkRequest &req, const QByteArray &verb, const QByteArray &body,
                       std::function<void(const Reply &)> done) {
    // An estimate of the request's size. Each header counts its name, its value and 4 more for the
    // ": " and the line end: a 6-character name with a 10-character value adds 20.
    m_bytesSent += verb.size() + req.url().toEncoded().size() + body.size();
    for (const QByteArray &name : req.rawHeaderList())
        m_bytesSent += name.size() + req.rawHeader(name).size() + 4;
    // If no network manager has been set by the first request, one is created, owned here and used
    // from then on.
    if (!m_nam) {
        m_ownNam = std::make_unique<QNetworkAccessManager>();
        m_nam = m_ownNam.get();
    }
    QNetworkReply *reply = verb == "GET"    ? m_nam->get(req)
                           : verb == "HEAD" ? m_nam->head(req)
                                            : m_nam->sendCustomRequest(req, verb, body);
    // Aborting makes the reply finish with a general "canceled" error, so this flag carries the
    // real reason to the finished handler. It is shared because both lambdas need it after send()
    // has returned.
    auto timedOut = std::make_shared<bool>(false);
    // As a child of the reply the timer is deleted with it, so it cannot fire on a reply that is
    // gone.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        // abort() emits finished, which runs the handler below before this line returns; the flag
        // therefore has to be set first.
        reply->abort();
    });
    timer->start(m_timeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, timedOut, done = std::move(done)] {
        // Deletion is deferred because this code runs inside a signal of the reply, which is still
        // read below.
        reply->deleteLater();
        for (const auto &[name, value] : reply->rawHeaderPairs())
            m_bytesReceived += name.size() + value.size() + 4;
        Reply r;
        // Without an HTTP answer the attribute is missing and the status becomes 0, which is how a
        // network failure is told apart from a refusal by the server.
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An aborted reply is already closed, and reading from it would only bring a warning from
        // Qt.
        if (reply->isOpen()) r.body = reply->readAll();
        r.contentRange = reply->rawHeader("Content-Range");
        m_bytesReceived += r.body.size();
        if (const QByteArray date = reply->rawHeader("Date"); !date.isEmpty()) {
            // An HTTP date is always in GMT ("Wed, 16 Dec 2026 09:30:00 GMT"),
            // which Qt's RFC 2822 reading does not take.
            QDateTime at = QLocale::c().toDateTime(QString::fromLatin1(date).trimmed(),
                                                   QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
            // The text was parsed as local time. This keeps the clock reading and changes only its
            // zone: on a machine two hours ahead of UTC, 09:30 would otherwise mean 07:30 UTC.
            at.setTimeZone(QTimeZone::utc());
            // An answer with a missing or unreadable date leaves the last known server time in
            // place. It is set before `done` runs, so the callback already sees the time of its
            // own answer.
            if (at.isValid()) m_serverTime = at;
        }
        r.timedOut = *timedOut;
        if (r.timedOut)
            r.networkError = QStringLiteral("The request timed out");
        else if (r.status == 0)
            r.networkError = reply->errorString();
        done(r);
    });
}

// Describes a failed reply. A network error comes first and carries no status, since there may be
// no body to read; otherwise the fields depend on which service answered.
CloudError CloudClient::errorOf(const Reply &reply, Kind kind) {
    CloudError e;
    if (!reply.networkError.isEmpty()) {
        e.name = QStringLiteral("NetworkError");
        e.message = reply.networkError;
        return e;
    }
    e.status = reply.status;
    const QJsonObject body = objectOf(reply.body);
    if (kind == Kind::Auth) {
        e.name = QStringLiteral("AuthApiError");
        e.code = textOf(body.value(QLatin1String("error_code")));
        if (e.code.isEmpty()) e.code = textOf(body.value(QLatin1String("code")));
        // Some auth answers repeat the HTTP status in `code` and put the name of the error in
        // `error`. For status 400 with {"code": 400, "error": "invalid_grant"} the code is first
        // "400" and then becomes "invalid_grant".
        if (e.code == QString::number(reply.status) && body.contains(QLatin1String("error")))
            e.code = textOf(body.value(QLatin1String("error")));
        // The message has different names in different auth answers. The first one with text wins,
        // and `error` comes last because it is often just a short code.
        for (const char *key : {"message", "msg", "error_description", "error"}) {
            e.message = textOf(body.value(QLatin1String(key)));
            if (!e.message.isEmpty()) break;
        }
    } else {
        e.name = QStringLiteral("PostgrestError");
        e.code = textOf(body.value(QLatin1String("code")));
        e.message = textOf(body.value(QLatin1String("message")));
    }
    // Makes sure there is something to show when the body is empty or not JSON, as with an error
    // page of a proxy.
    if (e.message.isEmpty()) e.message = QStringLiteral("HTTP status %1").arg(reply.status);
    return e;
}

// Shared by both ways to get a session, which differ only in grant type and body. Status 200 is
// not enough: without both tokens in the answer the caller gets an error, not a half-filled
// session.
void CloudClient::tokenRequest(const QString &grantType, const QJsonObject &body,
                               CloudCallback<CloudSession> done) {
    const QNetworkRequest req =
        request(QStringLiteral("/auth/v1/token?grant_type=") + grantType, QString(), Kind::Auth);
    send(req, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), [done](const Reply &r) {
        if (r.status != 200) return done(errorOf(r, Kind::Auth));
        const std::optional<CloudSession> session = CloudSession::fromJson(objectOf(r.body));
        if (!session) {
            return done(CloudError{QStringLiteral("AuthApiError"), r.status, QString(),
                                   QStringLiteral("The answer carries no session")});
        }
        done(*session);
    });
}

void CloudClient::exchangeCode(const QString &code, const QString &verifier,
                               CloudCallback<CloudSession> done) {
    tokenRequest(QStringLiteral("pkce"),
                 {{QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), verifier}},
                 std::move(done));
}

void CloudClient::refreshSession(const QString &refreshToken, CloudCallback<CloudSession> done) {
    tokenRequest(QStringLiteral("refresh_token"), {{QStringLiteral("refresh_token"), refreshToken}},
                 std::move(done));
}

void CloudClient::getUser(const QString &accessToken, CloudCallback<QJsonObject> done) {
    send(request(QStringLiteral("/auth/v1/user"), accessToken, Kind::Auth), "GET", {},
         [done](const Reply &r) {
             if (r.status != 200) return done(errorOf(r, Kind::Auth));
             const QJsonObject user = objectOf(r.body);
             // A user without an id is refused, as the id is the key that ties every cloud row to
             // its owner.
             if (user.value(QLatin1String("id")).toString().isEmpty()) {
                 return done(CloudError{QStringLiteral("AuthApiError"), r.status, QString(),
                                        QStringLiteral("The answer carries no user")});
             }
             done(user);
         });
}

// The global scope asks the server to end all sessions of this user, those on other devices
// included, and not just the one this token belongs to.
void CloudClient::logout(const QString &accessToken, CloudCallback<Done> done) {
    send(request(QStringLiteral("/auth/v1/logout?scope=global"), accessToken, Kind::Auth), "POST", {},
         [done](const Reply &r) {
             if (r.status < 200 || r.status >= 300) return done(errorOf(r, Kind::Auth));
             done(Done{});
         });
}

void CloudClient::selectAll(const QString &table, const QString &accessToken,
                            CloudCallback<QJsonArray> done) {
    readPages(table, accessToken, QStringLiteral("select=*"), QString(), std::make_shared<QJsonArray>(),
              std::move(done));
}

void CloudClient::selectChangedStamps(const QString &table, const QString &accessToken, const QString &since,
                                      CloudCallback<CloudStamps> done) {
    readPages(table, accessToken,
              QStringLiteral("select=id,updated_at&updated_at=gte.") +
                  QString::fromLatin1(QUrl::toPercentEncoding(since)),
              QString(), std::make_shared<QJsonArray>(), [done](CloudResult<QJsonArray> r) {
                  if (!r.ok()) return done(r.error());
                  done(stampsOf(r.value()));
              });
}

void CloudClient::selectIds(const QString &table, const QString &accessToken,
                            CloudCallback<QStringList> done) {
    readPages(table, accessToken, QStringLiteral("select=id"), QString(), std::make_shared<QJsonArray>(),
              [done](CloudResult<QJsonArray> r) {
                  if (!r.ok()) return done(r.error());
                  QStringList ids;
                  ids.reserve(r.value().size());
                  // Adds one entry per row in the order of the ids, as the pages are read sorted
                  // by id.
                  for (const QJsonValue &row : r.value())
                      ids << textOf(row.toObject().value(QLatin1String("id")));
                  done(ids);
              });
}

// Reads a table page by page, continuing after the last id seen rather than at a row offset. Rows
// added or deleted during the read therefore cannot shift the pages, which with offsets would skip
// or repeat rows. An empty `afterId` marks the first page. A failure on any page fails the whole
// read, and the rows gathered so far are not handed out.
void CloudClient::readPages(const QString &table, const QString &accessToken, const QString &query,
                            const QString &afterId, std::shared_ptr<QJsonArray> rows,
                            CloudCallback<QJsonArray> done) {
    // Whole attachments carry their files: shorter pages, each quick to read.
    const int pageSize = table == QLatin1String("attachments") && query.startsWith(QLatin1String("select=*"))
                             ? AttachmentPageSize
                             : PageSize;
    // Joined, not arg()ed: the encoded query holds "%3A" and the like.
    QString path = QStringLiteral("/rest/v1/") + QString::fromLatin1(QUrl::toPercentEncoding(table)) +
                   QLatin1Char('?') + query + QStringLiteral("&order=id.asc&limit=") +
                   QString::number(pageSize);
    if (!afterId.isEmpty())
        path += QStringLiteral("&id=gt.") + QString::fromLatin1(QUrl::toPercentEncoding(afterId));
    // Forgets the time of the previous read first, so a read that fails on its first page leaves
    // no old time behind for this table.
    if (afterId.isEmpty()) m_readStartedAt.remove(table);
    send(request(path, accessToken, Kind::Rest), "GET", {},
         [this, table, accessToken, query, afterId, pageSize, rows, done](const Reply &r) {
             if (r.status != 200 && r.status != 206) return done(errorOf(r, Kind::Rest));
             // Takes the server time known at the first page, not at the last: a row changed while
             // later pages are being fetched then has a stamp after the recorded time. It is the
             // server's clock, so it can be compared with the stamps whatever this machine's clock
             // says.
             if (afterId.isEmpty()) m_readStartedAt.insert(table, m_serverTime);
             QJsonParseError error{};
             const QJsonDocument doc = QJsonDocument::fromJson(r.body, &error);
             if (!doc.isArray()) {
                 return done(CloudError{QStringLiteral("PostgrestError"), r.status, QString(),
                                        QStringLiteral("The answer is not a list of rows")});
             }
             const QJsonArray page = doc.array();
             for (const QJsonValue &row : page) rows->append(row);
             // A page that is not full is the last one. With pages of 3, seven rows come as 3, 3,
             // 1, and six rows as 3, 3, 0. The page size must not exceed the server's own row
             // limit, or a page cut short by that limit would look like the end.
             if (page.size() < pageSize) return done(*rows);
             const QString last = textOf(page.last().toObject().value(QLatin1String("id")));
             readPages(table, accessToken, query, last, rows, done);
         });
}

void CloudClient::selectByIds(const QString &table, const QString &accessToken, const QStringList &ids,
                              CloudCallback<QJsonArray> done) {
    readByIds(table, accessToken, std::make_shared<QStringList>(ids), 0, std::make_shared<QJsonArray>(),
              std::move(done));
}

// Fetches the rows in batches of IdBatch ids, which bounds the length of the address. `next` is
// the index of the first id not yet asked for. An empty list answers at once without a request,
// and ids the server does not know are simply absent from the result.
void CloudClient::readByIds(const QString &table, const QString &accessToken,
                            std::shared_ptr<QStringList> ids, qsizetype next,
                            std::shared_ptr<QJsonArray> rows, CloudCallback<QJsonArray> done) {
    if (next >= ids->size()) return done(*rows);
    // in.("a","b"): quoted, so an id may hold any character.
    QStringList quoted;
    for (qsizetype i = next; i < std::min(ids->size(), next + IdBatch); ++i) {
        QString id = ids->at(i);
        // Backslashes go first; the other way round, those just added before quotes would be
        // doubled. The id a"b becomes a\"b inside its quotes.
        id.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        quoted << QLatin1Char('"') + id + QLatin1Char('"');
    }
    const QString filter = QStringLiteral("in.(") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    // Both values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a "%2" inside an encoded value could be taken for a marker.
    const QString path = QStringLiteral("/rest/v1/%1?select=*&id=%2")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(table)),
                                  QString::fromLatin1(QUrl::toPercentEncoding(filter)));
    send(request(path, accessToken, Kind::Rest), "GET", {},
         [this, table, accessToken, ids, next, rows, done](const Reply &r) {
             if (r.status != 200 && r.status != 206) return done(errorOf(r, Kind::Rest));
             const QJsonDocument doc = QJsonDocument::fromJson(r.body);
             if (!doc.isArray()) {
                 return done(CloudError{QStringLiteral("PostgrestError"), r.status, QString(),
                                        QStringLiteral("The answer is not a list of rows")});
             }
             for (const QJsonValue &row : doc.array()) rows->append(row);
             readByIds(table, accessToken, ids, next + IdBatch, rows, done);
         });
}

// Asks with HEAD, so the server counts the rows but sends none of them; the number comes back in
// the Content-Range header, which needs the "count=exact" preference.
void CloudClient::countRows(const QString &table, const QString &accessToken, CloudCallback<qint64> done) {
    const QString path =
        QStringLiteral("/rest/v1/%1?select=id").arg(QString::fromLatin1(QUrl::toPercentEncoding(table)));
    QNetworkRequest req = request(path, accessToken, Kind::Rest);
    req.setRawHeader("Prefer", "count=exact");
    send(req, "HEAD", {}, [done](const Reply &r) {
        if (r.status != 200 && r.status != 206) {
            CloudError e = errorOf(r, Kind::Rest);
            // A HEAD answer has no body to name the reason: a refused token is
            // taken as one that expired, so the caller renews it once.
            if (r.status == 401 && e.code.isEmpty()) e.code = QStringLiteral("PGRST303");
            return done(e);
        }
        // "0-999/1234" or "*/0": the total after the slash.
        const qsizetype slash = r.contentRange.lastIndexOf('/');
        bool ok = false;
        const qint64 total = slash < 0 ? 0 : r.contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
        if (!ok) {
            return done(CloudError{QStringLiteral("PostgrestError"), r.status, QString(),
                                   QStringLiteral("The answer carries no row count")});
        }
        done(total);
    });
}

// Writes complete rows, replacing those that exist under the same user and id. An empty list makes
// no batches and so answers with no stamps and sends nothing.
void CloudClient::upsert(const QString &table, const QString &accessToken, const QJsonArray &rows,
                         CloudCallback<CloudStamps> done) {
    // The same key twice in one statement is refused by the database; the
    // later row is the newer one.
    QList<QJsonObject> unique;
    QHash<QString, qsizetype> at;
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        // The zero character keeps the two parts apart: without it, user "ab" with id "c" and user
        // "a" with id "bc" would share one key and one of the rows would be lost.
        const QString key = row.value(QLatin1String("user_id")).toString() + QChar(0) +
                            textOf(row.value(QLatin1String("id")));
        if (auto it = at.constFind(key); it != at.constEnd()) {
            // The newer row takes the place of the earlier one, so the order is that of first
            // appearance: A1, B1, A2 goes up as A2, B1.
            unique[*it] = row;
        } else {
            at.insert(key, unique.size());
            unique.append(row);
        }
    }
    auto batches = std::make_shared<QList<QJsonArray>>();
    for (qsizetype i = 0; i < unique.size(); i += UpsertBatch) {
        QJsonArray batch;
        for (qsizetype j = i; j < std::min(unique.size(), i + UpsertBatch); ++j) batch.append(unique[j]);
        batches->append(batch);
    }
    upsertBatches(table, accessToken, batches, 0, std::make_shared<CloudStamps>(), std::move(done));
}

// Sends one batch after the other, each only once the one before was accepted. When a batch fails,
// the earlier ones stay written but their stamps are not answered, so the caller has to treat the
// whole upsert as failed; repeating it is harmless, as the same keys are written again.
void CloudClient::upsertBatches(const QString &table, const QString &accessToken,
                                std::shared_ptr<QList<QJsonArray>> batches, qsizetype next,
                                std::shared_ptr<CloudStamps> stamps, CloudCallback<CloudStamps> done) {
    if (next >= batches->size()) return done(*stamps);
    const QJsonArray &batch = batches->at(next);
    // Every row names every column of the batch, so a field one row lacks is
    // written as null instead of keeping a stale value.
    std::set<QString> columns;
    // For the rows {id, a} and {id, b} the columns are a, b and id: the first row writes null to
    // b, the second to a.
    for (const QJsonValue &v : batch) {
        const QJsonObject row = v.toObject();
        for (auto it = row.begin(); it != row.end(); ++it) columns.insert(it.key());
    }
    // The answer carries only each row's id and the stamp it was given.
    const QString path = QStringLiteral("/rest/v1/%1?on_conflict=user_id,id&columns=%2&select=id,updated_at")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(table)),
                                  QString::fromLatin1(QUrl::toPercentEncoding(quotedColumns(columns))));
    QNetworkRequest req = request(path, accessToken, Kind::Rest);
    // "merge-duplicates" turns the insert into an update where the key named by on_conflict
    // exists. "return=representation" makes the server send rows back; without it there would be
    // no stamps to read.
    req.setRawHeader("Prefer", "resolution=merge-duplicates,return=representation");
    send(req, "POST", QJsonDocument(batch).toJson(QJsonDocument::Compact),
         [this, table, accessToken, batches, next, stamps, done](const Reply &r) {
             if (r.status < 200 || r.status >= 300) return done(errorOf(r, Kind::Rest));
             // An answer without stamps (none to read) leaves them unknown:
             // the rows are then read again once, never missed.
             stamps->insert(stampsOf(QJsonDocument::fromJson(r.body).array()));
             upsertBatches(table, accessToken, batches, next + 1, stamps, done);
         });
}

// Deletes a single row, picked by both its id and its owner. Only the status is examined, not
// whether a row matched, so deleting a row that is already gone does not count as a failure here.
void CloudClient::deleteRow(const QString &table, const QString &accessToken, const QString &id,
                            const QString &userId, CloudCallback<Done> done) {
    // Both filters need a value to name one row. The error is answered before returning, with
    // status 0 because no request was made.
    if (id.isEmpty() || userId.isEmpty()) {
        return done(CloudError{QStringLiteral("PostgrestError"), 0, QString(),
                               QStringLiteral("A deletion needs a row id and a user id")});
    }
    const QString path = QStringLiteral("/rest/v1/%1?id=eq.%2&user_id=eq.%3")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(table)),
                                  QString::fromLatin1(QUrl::toPercentEncoding(id)),
                                  QString::fromLatin1(QUrl::toPercentEncoding(userId)));
    send(request(path, accessToken, Kind::Rest), "DELETE", {}, [done](const Reply &r) {
        if (r.status < 200 || r.status >= 300) return done(errorOf(r, Kind::Rest));
        done(Done{});
    });
}

}  // namespace vantrel
