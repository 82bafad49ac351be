/*
 * Carries out the caldav subcommands: connect, sync, status and disconnect. Connecting asks the
 * server for its lists first, then keeps the password in the keychain, records the account in the
 * database and ends with a first synchronising pass; sync repeats that pass with the stored
 * password. Status reads only the database, and disconnect removes the password before the
 * account. Network work runs on a separate thread while the command waits, and the command's own
 * database handle is let go before a pass opens the database by path.
 */
#include "caldavcommand.h"

#include "caldavround.h"
#include "caldavsync.h"
#include "cli.h"
#include "database.h"
#include "davclient.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "paths.h"
#include "secretstore.h"
#include "synccommand.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <memory>
#include <optional>

namespace vantrel {

namespace {

// Runs `work` on a thread of its own and waits for it: the network and the
// pass's database connection live there.
void onWorker(const std::function<void()> &work) {
    // The caller blocks until `work` has returned, so `work` may capture the caller's locals by
    // reference and the caller may read its results without a lock.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    thread->wait();
}

// Waits for one keychain answer.
SecretStore::Answer keychain(const std::function<void(SecretStore &, SecretStore::Callback)> &call) {
    KeychainSecretStore secrets(dataDirectory());
    std::optional<SecretStore::Answer> answer;
    QEventLoop loop;
    call(secrets, [&](const SecretStore::Answer &a) {
        answer = a;
        loop.quit();
    });
    // The callback may already have run inside `call`. A quit() sent before exec() has no effect,
    // so entering the loop then would wait for an answer that has already come.
    if (!answer) loop.exec();
    return *answer;
}

// Serves one command line. Each subcommand returns the process exit code, with results going to
// m_out and messages about errors to m_err.
class CalDavCommand {
public:
    CalDavCommand(QTextStream &out, QTextStream &err, QTextStream *in) : m_out(out), m_err(err), m_in(in) {}

    int run(const QStringList &args) {
        // With no arguments value(0) is an empty string, which matches no subcommand and ends in
        // the usage message below.
        const QString sub = args.value(0);
        const QStringList rest = args.mid(1);
        if (sub == QLatin1String("connect")) return connect(rest);
        if (sub == QLatin1String("sync")) {
            if (!rest.isEmpty()) return reject(QStringLiteral("caldav sync takes no arguments"));
            return sync();
        }
        if (sub == QLatin1String("status")) {
            if (!rest.isEmpty() && rest != QStringList{QStringLiteral("--json")})
                return reject(QStringLiteral("caldav status takes only --json"));
            // The check above lets through only an empty list or exactly --json, so a non-empty
            // list means JSON.
            return status(!rest.isEmpty());
        }
        if (sub == QLatin1String("disconnect")) {
            if (!rest.isEmpty()) return reject(QStringLiteral("caldav disconnect takes no arguments"));
            return disconnect();
        }
        return reject(QStringLiteral("caldav needs connect, sync, status or disconnect"));
    }

private:
    // For a command line that cannot be carried out as given; fail() is for a well-formed one that
    // did not succeed.
    int reject(const QString &message) {
        m_err << "vantrel: " << message << '\n';
        return CliRejected;
    }
    int fail(const QString &message) {
        m_err << "vantrel: " << message << '\n';
        return CliFailed;
    }

    // The data folder's database; CalDAV keeps its tracking beside the records.
    std::shared_ptr<Database> database() {
        // Gives null when the database cannot be opened; each caller checks for it.
        PageStorage pages(pageStoragePath());
        return initDatabase(databasePath(), pages, QDateTime::currentDateTime());
    }

    int connect(const QStringList &args) {
        QString address;
        QString user;
        // The name after --user is consumed together with the option. A --user at the very end has
        // no name, falls through to the last branch and is rejected, as are a second address and
        // an unknown option.
        for (qsizetype i = 0; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--user") && i + 1 < args.size())
                user = args[++i];
            else if (!args[i].startsWith(QLatin1String("--")) && address.isEmpty())
                address = args[i];
            else
                return reject(QStringLiteral("usage: vantrel caldav connect URL --user NAME"));
        }
        if (address.isEmpty() || user.isEmpty())
            return reject(QStringLiteral("usage: vantrel caldav connect URL --user NAME"));
        // readLine leaves out the line ending, so it does not become part of the password. A null
        // stream gives an empty password, which is rejected like an empty line.
        const QString password = m_in ? m_in->readLine() : QString();
        if (password.isEmpty())
            return reject(QStringLiteral("caldav connect reads the password on standard input"));
        const QUrl url(address);
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
            return reject(QStringLiteral("not an http or https address: %1").arg(address));
        // Has to come before the client is built, since that is where the password is first handed
        // on.
        if (!safeAddress(url))
            return fail(
                QStringLiteral("the password is sent only over HTTPS (or plain HTTP to this machine)"));

        // Nothing is stored until the server has answered, so a mistyped address or password
        // leaves an existing connection as it was.
        Discovery found;
        onWorker([&] {
            DavClient client(user, password);
            found = discoverLists(client, url);
        });
        if (found.refused)
            return fail(QStringLiteral("the server refused user %1: wrong user name or password").arg(user));
        if (!found.problem.isEmpty()) return fail(found.problem);

        std::shared_ptr<Database> db = database();
        if (!db) return fail(QStringLiteral("the database cannot be opened"));
        // Kept before the account is recorded: if the keychain fails, the command stops without
        // changing the account in the database.
        const SecretStore::Answer kept = keychain([&](SecretStore &s, SecretStore::Callback done) {
            s.write(CalDavPasswordKey, password, std::move(done));
        });
        if (kept.outcome != SecretStore::Outcome::Done)
            return fail(QStringLiteral("the password could not be kept in the keychain: %1").arg(kept.error));
        CalDavState state(*db);
        if (Status s = state.connect(urlOf(url), user, found.lists); !s) return fail(s.error());
        // `state` refers to this database and must not be used from here on.
        db.reset();
        // The first list is the one shown as the Inbox; status --json marks it by the same
        // position.
        for (qsizetype i = 0; i < found.lists.size(); ++i)
            m_out << found.lists[i].name << '\t' << found.lists[i].url << (i == 0 ? "\tInbox" : "") << '\n';
        return pass(password);
    }

    // A user name or password typed into the address itself is removed, so neither reaches the
    // database with it.
    static QString urlOf(const QUrl &url) { return url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded); }

    int pass(const QString &password) {
        // Empty until the worker fills it; onWorker returns only after that, so it can be read
        // directly below.
        std::optional<Result<PassSummary>> result;
        onWorker(
            [&] { result.emplace(runCalDavPass(databasePath(), password, QDateTime::currentDateTime())); });
        if (!result->ok()) return fail(QStringLiteral("sync failed: %1").arg(result->error()));
        m_out << "synced: " << result->value().text() << '\n';
        return CliOk;
    }

    int sync() {
        std::shared_ptr<Database> db = database();
        if (!db) return fail(QStringLiteral("the database cannot be opened"));
        CalDavState state(*db);
        auto account = state.account();
        if (!account) return fail(account.error());
        // The account was read out as a value and outlives the handle; `state` does not.
        db.reset();
        // Checked before the keychain is asked, and given its own exit code so that a script can
        // tell it from a failed pass.
        if (!account.value()) {
            m_err << "vantrel: not connected to a CalDAV server\n";
            return CliNotSignedIn;
        }
        const SecretStore::Answer password = keychain(
            [](SecretStore &s, SecretStore::Callback done) { s.read(CalDavPasswordKey, std::move(done)); });
        // An answer without an error text means that no password was found, hence "missing".
        if (password.outcome != SecretStore::Outcome::Done)
            return fail(QStringLiteral("no password in the keychain (%1): connect again")
                            .arg(password.error.isEmpty() ? QStringLiteral("missing") : password.error));
        return pass(password.value);
    }

    // Contacts neither the server nor the keychain. Not being connected is a normal answer here
    // and also returns CliOk.
    int status(bool json) {
        std::shared_ptr<Database> db = database();
        if (!db) return fail(QStringLiteral("the database cannot be opened"));
        CalDavState state(*db);
        auto account = state.account();
        if (!account) return fail(account.error());
        const std::optional<CalDavAccount> &a = account.value();
        if (json) {
            QJsonArray lists;
            if (a) {
                for (qsizetype i = 0; i < a->lists.size(); ++i)
                    lists.append(QJsonObject{{QStringLiteral("name"), a->lists[i].name},
                                             {QStringLiteral("url"), a->lists[i].url},
                                             {QStringLiteral("inbox"), i == 0}});
            }
            // Keeps every key in the object whether or not there is an account: without one, url
            // and user are null and lists is an empty array.
            const auto textOrNull = [&](const QString &v) {
                return a ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
            };
            const QJsonObject o{
                {QStringLiteral("connected"), a.has_value()},
                {QStringLiteral("url"), textOrNull(a ? a->url : QString())},
                {QStringLiteral("user"), textOrNull(a ? a->user : QString())},
                {QStringLiteral("lists"), lists},
                {QStringLiteral("lastSyncedAt"),
                 a && a->lastSyncedAt ? QJsonValue(*a->lastSyncedAt) : QJsonValue(QJsonValue::Null)}};
            m_out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) << '\n';
            return CliOk;
        }
        if (!a) {
            m_out << "Not connected to a CalDAV server\n";
            return CliOk;
        }
        m_out << "Connected to " << a->url << " as " << a->user << '\n';
        for (const CalDavList &l : a->lists) m_out << "List: " << l.name << '\n';
        if (a->lastSyncedAt) m_out << "Last sync: " << *a->lastSyncedAt << '\n';
        return CliOk;
    }

    int disconnect() {
        std::shared_ptr<Database> db = database();
        if (!db) return fail(QStringLiteral("the database cannot be opened"));
        const SecretStore::Answer removed = keychain(
            [](SecretStore &s, SecretStore::Callback done) { s.remove(CalDavPasswordKey, std::move(done)); });
        // Stopping here keeps the account, so disconnect can be repeated once the keychain is
        // reachable. Any other outcome goes on to forget the account.
        if (removed.outcome == SecretStore::Outcome::Unavailable)
            return fail(QStringLiteral("the keychain cannot be reached: %1").arg(removed.error));
        CalDavState state(*db);
        if (Status s = state.forget(); !s) return fail(s.error());
        return CliOk;
    }

    QTextStream &m_out;
    QTextStream &m_err;
    // May be null, when there is no input to read a password from.
    QTextStream *m_in;
};

}  // namespace

int runCalDavCommand(const QStringList &args, QTextStream &out, QTextStream &err, QTextStream *in) {
    CalDavCommand command(out, err, in);
    return command.run(args);
}

}  // namespace vantrel
