/*
 * Sends WebDAV requests with Basic authentication, blocking the caller in a local event loop, and
 * turns multistatus XML replies into entries. Requests made through send, propfind and report all
 * go through sendAll, which checks the address, starts each request with begin and collects its
 * answer with end. Parsing is a separate step on the returned body: parseMultistatus hands each
 * response element to nested readers sharing one XML stream. Each reader must consume its element
 * to the end tag, or the loop above it loses its place.
 */
#include "davclient.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamReader>

#include <functional>

namespace vantrel {

namespace {

const QString Dav = QStringLiteral("DAV:");
const QString CalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");
const QString CalendarServer = QStringLiteral("http://calendarserver.org/ns/");

// The text of an element, or the href inside it.
QString readText(QXmlStreamReader &xml) {
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
}

// Reads on to the end tag even once an href is found, so the caller's loop resumes at the next
// sibling. The first non-empty href wins; none gives an empty string.
QString readHref(QXmlStreamReader &xml) {
    QString href;
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == Dav && xml.name() == QLatin1String("href") && href.isEmpty())
            href = readText(xml);
        else
            xml.skipCurrentElement();
    }
    return href;
}

int statusOf(const QString &line) {
    // "HTTP/1.1 200 OK"
    const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
    // "HTTP/1.1 404 Not Found" gives 404. A line with fewer than two parts, or a second part that
    // is no number, gives 0, which the caller's 2xx test rejects.
    return parts.size() >= 2 ? parts.at(1).toInt() : 0;
}

void readProp(QXmlStreamReader &xml, DavEntry &e, const QUrl &base) {
    while (xml.readNextStartElement()) {
        const QStringView ns = xml.namespaceUri();
        const QStringView name = xml.name();
        if (ns == Dav && name == QLatin1String("displayname")) {
            e.displayName = readText(xml);
        } else if (ns == Dav && name == QLatin1String("getetag")) {
            e.etag = readText(xml).toUtf8();
        } else if (ns == Dav && name == QLatin1String("sync-token")) {
            e.syncToken = readText(xml);
        } else if (ns == CalendarServer && name == QLatin1String("getctag")) {
            e.ctag = readText(xml);
        } else if (ns == Dav && name == QLatin1String("resourcetype")) {
            while (xml.readNextStartElement()) {
                // Only the local name is kept, without its namespace: a DAV collection element
                // followed by a CalDAV calendar element yields "collection", "calendar".
                e.resourceTypes.append(xml.name().toString());
                xml.skipCurrentElement();
            }
        } else if (ns == CalDav && name == QLatin1String("supported-calendar-component-set")) {
            while (xml.readNextStartElement()) {
                // The component is in the name attribute, not in the text, and is upper-cased so
                // that callers can compare one spelling: "vtodo" becomes "VTODO".
                e.components.append(xml.attributes().value(QStringLiteral("name")).toString().toUpper());
                xml.skipCurrentElement();
            }
        } else if (ns == Dav && name == QLatin1String("current-user-principal")) {
            const QString href = readHref(xml);
            // Servers may send a bare path, so it is resolved against the base. An empty href is
            // skipped because resolving it would yield the base itself.
            if (!href.isEmpty()) e.principal = base.resolved(QUrl(href));
        } else if (ns == CalDav && name == QLatin1String("calendar-home-set")) {
            const QString href = readHref(xml);
            if (!href.isEmpty()) e.calendarHome = base.resolved(QUrl(href));
        } else if (ns == CalDav && name == QLatin1String("calendar-data")) {
            e.calendarData = readText(xml).toUtf8();
        } else {
            xml.skipCurrentElement();
        }
    }
}

DavEntry readResponse(QXmlStreamReader &xml, const QUrl &base) {
    DavEntry e;
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() != Dav) {
            xml.skipCurrentElement();
            continue;
        }
        if (xml.name() == QLatin1String("href")) {
            e.url = base.resolved(QUrl(readText(xml)));
        } else if (xml.name() == QLatin1String("status")) {
            e.status = statusOf(readText(xml));
        } else if (xml.name() == QLatin1String("propstat")) {
            // Properties are gathered apart from the entry because the propstat's status may come
            // after its prop; only then is it known whether they count. Without a status element,
            // 200 is assumed.
            DavEntry props;
            int status = 200;
            while (xml.readNextStartElement()) {
                if (xml.namespaceUri() == Dav && xml.name() == QLatin1String("prop"))
                    readProp(xml, props, base);
                else if (xml.namespaceUri() == Dav && xml.name() == QLatin1String("status"))
                    status = statusOf(readText(xml));
                else
                    xml.skipCurrentElement();
            }
            // Properties the server has not are reported with 404: only the found ones count.
            if (status < 200 || status >= 300) continue;
            // The assignment replaces the whole entry, so the address and the response's own
            // status, which lie outside the propstat, are carried across it.
            const QUrl url = e.url;
            const int own = e.status;
            e = props;
            e.url = url;
            e.status = own;
        } else {
            xml.skipCurrentElement();
        }
    }
    return e;
}

}  // namespace

// A body that is not XML or has another root gives an empty list, the same as a multistatus
// without responses. If the XML breaks off midway, the entries read so far are returned.
QList<DavEntry> parseMultistatus(const QByteArray &body, const QUrl &base) {
    QList<DavEntry> out;
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("multistatus")) return out;
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == Dav && xml.name() == QLatin1String("response"))
            out.append(readResponse(xml, base));
        else
            xml.skipCurrentElement();
    }
    return out;
}

// Looks only at direct children of the root. Responses are skipped whole, so a sync-token among a
// collection's properties is not mistaken for the one of the report.
QString multistatusSyncToken(const QByteArray &body) {
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("multistatus")) return {};
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == Dav && xml.name() == QLatin1String("sync-token")) return readText(xml);
        xml.skipCurrentElement();
    }
    return {};
}

DavClient::DavClient(QString user, const QString &password)
    : m_authorization("Basic " + (user + u':' + password).toUtf8().toBase64()) {
    // A redirect comes back to the caller as a response with its location set. Following it takes
    // a new send, which puts the new address through safeAddress before the password goes out.
    m_net.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

DavResponse DavClient::send(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                            const QList<QPair<QByteArray, QByteArray>> &headers) {
    return sendAll({DavRequest{verb, url, body, headers}}, 1).first();
}

// Answers keep the order of the requests, whatever order they finish in. With three requests and
// inFlight 2, the first two start at once and the third when either finishes. inFlight must be at
// least 1, or nothing is sent.
QList<DavResponse> DavClient::sendAll(const QList<DavRequest> &requests, int inFlight) {
    QList<DavResponse> out(requests.size());
    QEventLoop loop;
    qsizetype next = 0;
    int running = 0;
    std::function<void()> startMore = [&] {
        while (running < inFlight && next < requests.size()) {
            const qsizetype index = next++;
            const DavRequest &request = requests.at(index);
            if (!safeAddress(request.url)) {
                out[index].error =
                    QStringLiteral("refusing to send the password over plain HTTP to another machine");
                // A refused request takes no slot and has no reply to wait for; its status is left
                // alone and only the error is set.
                continue;
            }
            QNetworkReply *reply = begin(request);
            ++running;
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, index] {
                out[index] = end(reply, requests.at(index).url, requests.at(index).body.size());
                --running;
                // Refilling comes before the test for zero, so the loop quits only when nothing is
                // running and nothing is left to start.
                startMore();
                if (running == 0) loop.quit();
            });
        }
    };
    startMore();
    // If every request was refused, or the list is empty, no finished signal would ever end the
    // loop, so it is not entered.
    if (running > 0) loop.exec();
    return out;
}

QNetworkReply *DavClient::begin(const DavRequest &r) {
    QNetworkRequest request(r.url);
    request.setRawHeader("Authorization", m_authorization);
    request.setTransferTimeout(30000);
    for (const auto &[name, value] : r.headers) request.setRawHeader(name, value);
    return m_net.sendCustomRequest(request, r.verb, r.body);
}

DavResponse DavClient::end(QNetworkReply *reply, const QUrl &url, qsizetype bodySize) {
    DavResponse out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.etag = reply->rawHeader("ETag");
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isValid()) out.location = url.resolved(target);
    // Status 0 means no HTTP answer arrived, such as a timeout or failed connection. An HTTP
    // failure like 404 leaves error empty, so callers must check the status too.
    if (out.status == 0) out.error = reply->errorString();
    m_sent += bodySize + 200;  // roughly the request line and headers
    m_received += out.body.size() + 200;
    // This runs inside the reply's own finished signal, so deletion has to wait for the event
    // loop.
    reply->deleteLater();
    return out;
}

DavResponse DavClient::propfind(const QUrl &url, int depth, const QByteArray &props) {
    // props is inserted as raw XML and must use the prefixes declared here: d, c and cs.
    const QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\" "
        "xmlns:cs=\"http://calendarserver.org/ns/\"><d:prop>" +
        props + "</d:prop></d:propfind>";
    return send("PROPFIND", url, body,
                {{"Depth", QByteArray::number(depth)}, {"Content-Type", "application/xml; charset=utf-8"}});
}

DavResponse DavClient::report(const QUrl &url, int depth, const QByteArray &body) {
    return send("REPORT", url, body,
                {{"Depth", QByteArray::number(depth)}, {"Content-Type", "application/xml; charset=utf-8"}});
}

bool safeAddress(const QUrl &url) {
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost")) return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

}  // namespace vantrel
