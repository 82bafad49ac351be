/*
 * Works through a queue of addresses as a chain of callbacks: next() takes one, shows its alert,
 * and passes a `finished` continuation down whichever path the address takes. A sign-in callback
 * goes through handleCallback(), which asks the account for a session and then waits for a sync
 * pass. Each path has to end by calling `finished` exactly once, directly or through an alert,
 * because that call alone moves the queue on. The result gathers in m_outcome until an entry with
 * a `done` callback collects it.
 */
#include "deeplinkhandler.h"

#include "cloudaccount.h"
#include "cloudlog.h"

#include <QUrl>
#include <QUrlQuery>

namespace vantrel {

namespace {

// Form-encoded parameters ("+" is a space, percent escapes decoded).
QUrlQuery formOf(QString text) {
    // Must happen while the text is still percent-encoded: "a+b%2Bc" then decodes to "a b+c",
    // whereas a later replacement would also turn the real plus into a space.
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrlQuery(text);
}

QString valueOf(const QUrlQuery &form, const QString &name) {
    return form.queryItemValue(name, QUrl::FullyDecoded);
}

}  // namespace

DeepLinkHandler::DeepLinkHandler(CloudAccount &account, Alert alert, QObject *parent)
    : QObject(parent), m_account(account), m_alert(std::move(alert)) {}

QString DeepLinkHandler::displayAddress(const QString &url) {
    qsizetype cut = url.size();
    for (QChar c : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(c);
        if (at >= 0) cut = std::min(cut, at);
    }
    return url.left(cut);
}

void DeepLinkHandler::handle(const QStringList &urls, std::function<void(const Outcome &)> done) {
    for (qsizetype i = 0; i < urls.size(); ++i)
        m_queue.append({urls[i], i + 1 == urls.size() ? done : nullptr});
    // An empty call still owes its caller an answer. The blank entry takes its turn in the queue,
    // and next() finishes it without an alert.
    if (urls.isEmpty() && done) m_queue.append({QString(), done});
    if (!m_busy) next();
}

void DeepLinkHandler::next() {
    if (m_queue.isEmpty()) {
        m_busy = false;
        return;
    }
    m_busy = true;
    const Pending item = m_queue.takeFirst();
    // Captures `item` by value because the alert and the account may call back long after next()
    // has returned.
    auto finished = [this, item] {
        if (item.done) {
            // The outcome is reset before the callback runs, so the next batch starts clean.
            // m_busy is still true here, so a handle() call made from inside `done` only queues
            // its addresses.
            const Outcome outcome = std::exchange(m_outcome, Outcome{});
            item.done(outcome);
        }
        next();
    };
    if (item.url.isEmpty()) return finished();
    m_alert(QStringLiteral("Deep Link Intercettato dall'app: ") + displayAddress(item.url),
            [this, item, finished] {
                if (!item.url.contains(QLatin1String("auth-callback"))) return finished();
                handleCallback(item.url, finished);
            });
}

void DeepLinkHandler::handleCallback(const QString &url, std::function<void()> finished) {
    // Starts afresh for each callback address, so with several in one batch the last one decides
    // the outcome.
    m_outcome = Outcome{true, false, QString()};
    // Parsed as a web address so that "auth-callback" is the path; never opened.
    QString web = url;
    const qsizetype scheme = web.indexOf(QLatin1String("korvel://"));
    if (scheme >= 0) web.replace(scheme, 9, QStringLiteral("http://localhost/"));
    const QUrl parsed(web, QUrl::TolerantMode);
    if (!parsed.isValid()) {
        const QString message = QStringLiteral("The address cannot be read");
        return fail(CloudError{QStringLiteral("TypeError"), 0, QString(), message}.toJson(), message,
                    finished);
    }
    const QUrlQuery query = formOf(parsed.query(QUrl::FullyEncoded));
    const QUrlQuery fragment = formOf(parsed.fragment(QUrl::FullyEncoded));
    const QString code = valueOf(query, QStringLiteral("code"));
    const QString access = valueOf(fragment, QStringLiteral("access_token"));
    const QString refresh = valueOf(fragment, QStringLiteral("refresh_token"));

    auto established = [this, finished](const CloudSession &session) {
        qCInfo(lcCloud).noquote() << "[DeepLink] Supabase session established successfully:"
                                  << session.email();
        // Set before the pass, whose status is ignored: a failed sync does not undo the sign-in.
        m_outcome.signedIn = true;
        // The sign-in has started its pass already where one can run: that
        // is the pass to wait for, not one more after it.
        auto passed = [finished](const Status &) { finished(); };
        if (m_account.syncRunning()) return m_account.afterRunningPass(passed);
        m_account.triggerSync(passed);
    };
    // Returns true when it has taken over the job of calling `finished`; the caller must then do
    // nothing more. One token without the other counts as none.
    auto withTokens = [this, access, refresh, established, finished] {
        if (access.isEmpty() || refresh.isEmpty()) return false;
        qCInfo(lcCloud) << "[DeepLink] Access tokens detected in hash fragment, setting session...";
        m_account.setSession(access, refresh,
                             [this, established, finished](const CloudResult<CloudSession> &r) {
                                 if (!r) return fail(r.error().toJson(), r.error().text(), finished);
                                 established(r.value());
                             });
        return true;
    };

    if (!code.isEmpty()) {
        qCInfo(lcCloud) << "[DeepLink] PKCE auth code detected, exchanging for session...";
        m_account.exchangeCodeForSession(
            code, [this, established, withTokens, finished](const CloudResult<CloudSession> &r) {
                // A failed exchange ends here, even if the fragment carries tokens.
                if (!r) return fail(r.error().toJson(), r.error().text(), finished);
                // Tokens in the fragment as well replace the exchanged session.
                if (!withTokens()) established(r.value());
            });
        return;
    }
    if (withTokens()) return;

    // Neither form: nothing to sign in with. A refusal of the provider says
    // why; it is logged, and the user stays signed out.
    QString error = valueOf(query, QStringLiteral("error_description"));
    // The readable description is preferred to the bare error code, and within each the query is
    // looked at before the fragment.
    if (error.isEmpty()) error = valueOf(fragment, QStringLiteral("error_description"));
    if (error.isEmpty()) error = valueOf(query, QStringLiteral("error"));
    if (error.isEmpty()) error = valueOf(fragment, QStringLiteral("error"));
    if (!error.isEmpty()) {
        qCWarning(lcCloud).noquote() << "[DeepLink] The sign-in was refused:" << error;
        m_outcome.reason = QStringLiteral("The sign-in was refused: ") + error;
    } else {
        m_outcome.reason = QStringLiteral("The address carries no sign-in");
    }
    finished();
}

// Hands `finished` to the alert instead of calling it, so the next address waits until the user
// has closed the error.
void DeepLinkHandler::fail(const QString &errorJson, const QString &reason, std::function<void()> finished) {
    qCWarning(lcCloud).noquote() << "[DeepLink] Auth deep link parsing error:" << errorJson;
    m_outcome.signedIn = false;
    m_outcome.reason = reason;
    m_alert(QStringLiteral("Errore Auth: ") + errorJson, std::move(finished));
}

}  // namespace vantrel
