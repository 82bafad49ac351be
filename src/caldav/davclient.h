#pragma once

// WebDAV and CalDAV requests on Qt Network, in straight code: each request
// waits for its answer in a local event loop, so the client belongs on a
// worker thread and is created there.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace vantrel {

struct DavResponse {
    int status = 0;  // HTTP status; 0 when no answer came
    QByteArray body;
    QByteArray etag;  // the ETag header, as sent
    QUrl location;    // a redirect's target, resolved
    QString error;    // the network's text when no answer came

    [[nodiscard]] bool ok() const { return status >= 200 && status < 300; }
    [[nodiscard]] bool refused() const { return status == 401 || status == 403; }
};

// One <response> of a multistatus answer.
struct DavEntry {
    QUrl url;          // the href, resolved against the request
    int status = 200;  // the response's own status, or its properties'
    QString displayName;
    QByteArray etag;
    QString syncToken;
    QString ctag;
    QStringList resourceTypes;  // local names: "collection", "calendar", ...
    QStringList components;     // supported-calendar-component-set; empty when not given
    QUrl principal;             // current-user-principal
    QUrl calendarHome;          // calendar-home-set
    QByteArray calendarData;
};

struct DavRequest {
    QByteArray verb;
    QUrl url;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

QList<DavEntry> parseMultistatus(const QByteArray &xml, const QUrl &base);
// The new sync token a sync-collection report answers with.
QString multistatusSyncToken(const QByteArray &xml);

class DavClient {
public:
    DavClient(QString user, const QString &password);

    DavResponse send(const QByteArray &verb, const QUrl &url, const QByteArray &body = {},
                     const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // Several requests at once, at most `inFlight` on the wire (Qt Network
    // keeps up to six connections to a server); the answers in their order.
    QList<DavResponse> sendAll(const QList<DavRequest> &requests, int inFlight = 6);
    DavResponse propfind(const QUrl &url, int depth, const QByteArray &props);
    DavResponse report(const QUrl &url, int depth, const QByteArray &body);

    // What went over the wire so far, for the benchmark.
    [[nodiscard]] qint64 bytesSent() const { return m_sent; }
    [[nodiscard]] qint64 bytesReceived() const { return m_received; }

private:
    QNetworkReply *begin(const DavRequest &request);
    DavResponse end(QNetworkReply *reply, const QUrl &url, qsizetype bodySize);

    QNetworkAccessManager m_net;
    QByteArray m_authorization;
    qint64 m_sent = 0;
    qint64 m_received = 0;
};

// Whether an address may carry the password: HTTPS, or plain HTTP to this
// machine only.
[[nodiscard]] bool safeAddress(const QUrl &url);

}  // namespace vantrel
