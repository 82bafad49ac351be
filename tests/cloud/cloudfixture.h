#pragma once

// Helpers for tests that run inside tests/cloud/cloud-env.sh: the stand-in's
// address and key from the environment, its control endpoints, and a wait
// for an asynchronous answer.
#include "cloudclient.h"
#include "cloudconfig.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

#include <optional>

namespace vantrel::testing {

inline CloudConfig standinConfig() {
    return makeCloudConfig(qEnvironmentVariable("VANTREL_CLOUD_URL"),
                           qEnvironmentVariable("VANTREL_CLOUD_KEY"));
}

// A control request to the stand-in; answers the parsed body.
inline QJsonValue control(const QByteArray &verb, const QString &path, const QJsonValue &body = {}) {
    static QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(qEnvironmentVariable("VANTREL_CLOUD_URL") + path));
    req.setRawHeader("X-Standin-Control", qgetenv("VANTREL_STANDIN_CONTROL"));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QByteArray payload;
    if (body.isObject())
        payload = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        payload = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    QNetworkReply *reply = nam.sendCustomRequest(req, verb, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    if (status < 200 || status >= 300)
        qWarning("control %s %s: %d %s", verb.constData(), qPrintable(path), status, answer.constData());
    const QJsonDocument doc = QJsonDocument::fromJson(answer);
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

// A user of the stand-in with a fresh session, as a sign-in would give.
inline CloudSession standinUser(const QString &email) {
    const QJsonObject answer = control("POST", QStringLiteral("/_standin/control/users"),
                                       QJsonObject{{QStringLiteral("email"), email}})
                                   .toObject();
    return CloudSession::fromJson(answer).value_or(CloudSession{});
}

// Follows one redirect of the stand-in by hand; answers its Location.
inline QUrl redirectOf(const QUrl &url) {
    static QNetworkAccessManager nam;
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nam.get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return url.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
}

// Runs the event loop until `start` has called back, or fails after `ms`.
template <typename T>
std::optional<T> await(const std::function<void(std::function<void(T)>)> &start, int ms = 20000) {
    // Shared, so an answer that comes after the wait gave up harms nothing.
    auto result = std::make_shared<std::optional<T>>();
    auto loop = std::make_shared<QEventLoop>();
    start([result, loop](T value) {
        result->emplace(std::move(value));
        loop->quit();
    });
    if (!*result) {
        QTimer::singleShot(ms, loop.get(), &QEventLoop::quit);
        loop->exec();
    }
    return *result;
}

// A result's error for a failure message.
template <typename T>
QString describe(const std::optional<CloudResult<T>> &r) {
    if (!r) return QStringLiteral("no answer");
    return r->ok() ? QStringLiteral("ok") : r->error().text();
}

}  // namespace vantrel::testing
