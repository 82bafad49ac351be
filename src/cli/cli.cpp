/*
 * Runs one vantrel command per call: runCli wraps the caller's streams in a Cli, and Cli::run
 * picks a method by the first argument and returns its exit status. Arguments are checked before
 * the data is opened, so a mistyped command leaves the data folder alone. Commands that just read
 * records, such as list and export, open StoredRecords; those that change data or need the loaded
 * lists open a Session and load it, and the cloud ones then put an Account on top. Cloud and
 * keychain calls answer through callbacks, which waitFor turns into ordinary sequential steps.
 * Refusals go through reject and failed work through fail, which yield different exit statuses.
 */
#include "cli.h"

#include "appstore.h"
#include "autostart.h"
#include "backup.h"
#include "backuprestore.h"
#include "caldavcommand.h"
#include "clock.h"
#include "cloudaccount.h"
#include "cloudconfig.h"
#include "database.h"
#include "dates.h"
#include "deeplinkhandler.h"
#include "desktopentry.h"
#include "icsfile.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "paths.h"
#include "quickadd.h"
#include "quickentry.h"
#include "recordjson.h"
#include "recordstore.h"
#include "search.h"
#include "secretstore.h"
#include "synccommand.h"
#include "syncengine.h"
#include "tasklist.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <memory>
#include <optional>

namespace vantrel {

namespace {

// Printed as it stands by run() for --help, -h and help. The commands are dispatched by a separate
// chain of comparisons in run(), so a new or changed command has to be written in both places.
const char *const Usage =
    "Usage: vantrel <command> [options]\n"
    "\n"
    "Commands:\n"
    "  parse [--now YYYY-MM-DDTHH:MM] [TEXT...]   show the date, time, title, priority, project and\n"
    "                                             recurrence found in TEXT\n"
    "                                             (without TEXT: one line of output per input line)\n"
    "  add [--now YYYY-MM-DDTHH:MM] TEXT...       add a task as the quick-add window does\n"
    "  list [today|week|overdue|inbox|PROJECT_ID|tag:TAG_ID] [--json] [--now ...]\n"
    "                                             the tasks of a list, pending first (default: today)\n"
    "  lists                                      every list name that list accepts, with its title\n"
    "  done TASK_ID                               complete a task (a recurring one moves to its next date)\n"
    "  export [FILE]                              write a backup of every record to FILE or to standard "
    "output\n"
    "  export --ics [FILE]                        write every task and subtask as an iCalendar VTODO\n"
    "  delete TASK_ID                             delete a task with its subtasks and attachments\n"
    "  login [--no-browser]                       start the Google sign-in: print its address (and open it)\n"
    "  deeplink ADDRESS                           handle a korvel:// address as the program does\n"
    "  status [--json]                            the signed-in account and the time of the last sync\n"
    "  logout                                     sign out and put the sample data in place of the records\n"
    "  sync [--full]                              one synchronisation pass with the cloud (exit 3: nobody "
    "signed in);\n"
    "                                             --full sends every record and reads every row\n"
    "  import FILE [--merge|--replace]            restore a backup: --merge (the default) adds the records "
    "that\n"
    "                                             are missing, --replace makes the local data equal to FILE\n"
    "  import --ics FILE [--merge|--replace]      read the VTODOs (and dated VEVENTs) of an iCalendar file:\n"
    "                                             --merge adds the tasks that are missing, --replace makes\n"
    "                                             the tasks equal to FILE's (projects and tags stay)\n"
    "  caldav connect URL --user NAME             connect to a CalDAV server (the password on standard "
    "input),\n"
    "                                             print its task lists and sync once\n"
    "  caldav sync                                one sync pass with the CalDAV server (exit 3: not "
    "connected)\n"
    "  caldav status [--json]                     the CalDAV server, its lists and the time of the last "
    "sync\n"
    "  caldav disconnect                          forget the CalDAV server and its password; the tasks stay\n"
    "  autostart on|off|status                    start the desktop program hidden in the tray at login, or\n"
    "                                             not; status prints on or off\n"
    "  search TEXT... [--json]                    find tasks by title, notes, subtasks and tags, ignoring "
    "case\n"
    "                                             and accents, grouped by project (completed ones included)\n"
    "\n"
    "Options:\n"
    "  --now YYYY-MM-DDTHH:MM   act as if the local time were the one given\n"
    "  --register-desktop       register Vantrel with the desktop and for korvel:// links\n"
    "  --help                   show this help\n"
    "  --version                show the version\n"
    "\n"
    "The data folder is $VANTREL_HOME when set.\n";

// A command rejected before it touched anything: one line for standard error.
struct Rejection {
    // The complete line, with its "vantrel: " prefix, because reject() prints it without adding
    // one.
    QString message;
};

// What readOptions() found in a command's arguments. Each command decides for itself how many
// words it accepts and what they mean.
struct Options {
    // Empty when --now was not given; nowOf() then falls back to the system clock.
    std::optional<QDateTime> now;
    bool json = false;
    QStringList words;  // everything that is not an option, in order
};

// Accepts just the one fixed shape, with no seconds and no zone, and reads it as local time. The
// pattern checks digits alone, so "2024-02-30T10:00" passes it and is then refused because that
// date does not exist.
std::optional<QDateTime> parseNow(const QString &text) {
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2})$"));
    const auto m = shape.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    // A valid date and a valid time do not by themselves make a valid local moment, since clock
    // changes can skip an hour, so the combination is checked as well.
    QDateTime moment(day, time);
    if (!moment.isValid()) return std::nullopt;
    return moment;
}

// Reads the options a command accepts; words after "--" are never options.
std::optional<Rejection> readOptions(const QStringList &args, bool acceptsJson, Options &options) {
    // Set by the first "--". With `add -- --json` the words are just "--json"; a second "--" is an
    // ordinary word too.
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Words are whatever does not begin with two dashes, so "-5" or "-x" is part of the text
        // and not an unknown option. A bare "--" enters this branch as well, to be taken as the
        // separator the first time.
        if (optionsEnded || !arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            if (arg == QLatin1String("--") && !optionsEnded) {
                optionsEnded = true;
                continue;
            }
            options.words.append(arg);
            continue;
        }
        if (arg == QLatin1String("--now") || arg.startsWith(QLatin1String("--now="))) {
            QString value;
            if (arg == QLatin1String("--now")) {
                // The next argument is taken as the value whatever it looks like: `--now --json`
                // is reported as a malformed --now, not as a missing value.
                if (i + 1 >= args.size())
                    return Rejection{
                        QStringLiteral("vantrel: --now needs a value of the form YYYY-MM-DDTHH:MM")};
                // Advancing i here consumes the value, so the loop does not go on to count it as a
                // word.
                value = args[++i];
            } else {
                // "--now=" is six characters long, so "--now=2024-01-05T09:30" leaves
                // "2024-01-05T09:30". An empty rest is refused by parseNow() like other malformed
                // text.
                value = arg.mid(6);
            }
            // When --now is repeated, the last one counts, but a malformed earlier one is still
            // refused at once.
            options.now = parseNow(value);
            if (!options.now)
                return Rejection{
                    QStringLiteral("vantrel: malformed --now \"%1\", expected YYYY-MM-DDTHH:MM").arg(value)};
            continue;
        }
        // For a command without a JSON form the test fails and --json falls through to the
        // unknown-option message below.
        if (acceptsJson && arg == QLatin1String("--json")) {
            options.json = true;
            continue;
        }
        return Rejection{QStringLiteral("vantrel: unknown option %1").arg(arg)};
    }
    return std::nullopt;
}

// Compact JSON has no line breaks of its own and escapes those inside strings, so one object is
// one line of output, which is what line-by-line readers of parse and add rely on.
QString compact(const QJsonObject &o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// An absent value becomes null, while a value that is present but empty stays an empty string, so
// a script can tell the two apart.
QJsonValue textOrNull(const OptText &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Fields that were not found are written as null instead of being left out, so every line that
// parse prints has the same eight keys.
QJsonObject parseJson(const QuickEntryResult &r) {
    return {{QStringLiteral("date"), textOrNull(r.date)},
            {QStringLiteral("time"), textOrNull(r.time)},
            {QStringLiteral("title"), r.title},
            {QStringLiteral("priority"), r.priority},
            {QStringLiteral("project_id"), textOrNull(r.projectId)},
            {QStringLiteral("recurrence"), r.recurrence},
            {QStringLiteral("recurrence_interval"),
             r.recurrenceInterval ? QJsonValue(*r.recurrenceInterval) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("recurrence_end_date"), textOrNull(r.recurrenceEndDate)}};
}

// The records as stored, for the commands that only read them: no store is
// loaded and the page storage is read only when the database cannot be
// opened.
class StoredRecords {
public:
    explicit StoredRecords(const QDateTime &now)
        : m_pages(pageStoragePath()),
          m_db(initDatabase(databasePath(), m_pages, now)),
          m_records(makeRecordStore(m_db, m_pages)) {}

    RecordStore &records() { return *m_records; }
    PageStorage &pages() { return m_pages; }

private:
    // The order of these members matters: the database is opened with the page storage, and the
    // record store is made from both. Members are built from top to bottom and destroyed in
    // reverse, so the record store goes before what it was made from.
    PageStorage m_pages;
    std::shared_ptr<Database> m_db;
    std::unique_ptr<RecordStore> m_records;
};

// The program's data as the windows see it: the database (or, when it cannot
// be opened, page storage), loaded into one AppStore.
class Session {
public:
    // The clock is built from the same `now` as the stored records, so a --now given on the
    // command line reaches the store as well as the opening of the database.
    explicit Session(const QDateTime &now)
        : m_stored(now), m_clock(now), m_store(m_stored.records(), m_stored.pages(), m_clock) {}

    // The commands call this before they read or change anything through store(), and give up with
    // its error when it fails.
    Status load() { return m_store.loadAllData(); }
    AppStore &store() { return m_store; }
    PageStorage &pages() { return m_stored.pages(); }

private:
    // Declared before the store, which is constructed from its records and pages, and therefore
    // destroyed after it. The clock has to precede the store for the same reason.
    StoredRecords m_stored;
    FixedClock m_clock;
    AppStore m_store;
};

// Runs the event loop until `start` calls the function it is given.
void waitFor(const std::function<void(std::function<void()>)> &start) {
    // Both objects are shared with the callback, so they stay alive even if the callee keeps its
    // copy of the function after this call has returned.
    auto finished = std::make_shared<bool>(false);
    auto loop = std::make_shared<QEventLoop>();
    start([finished, loop] {
        *finished = true;
        loop->quit();
    });
    // The callback may run inside start() itself. A quit() before exec() has no effect, so
    // entering the loop then would wait for a signal that has already come and gone; the flag
    // prevents that. If the callback is not called at all, this wait does not end.
    if (!*finished) loop->exec();
}

// Opens an address with the desktop's handler, without Qt Gui.
Status openInBrowser(const QUrl &url) {
#if defined(Q_OS_WIN)
    const bool started = QProcess::startDetached(
        QStringLiteral("rundll32"), {QStringLiteral("url.dll,FileProtocolHandler"), url.toString()});
#elif defined(Q_OS_MACOS)
    const bool started = QProcess::startDetached(QStringLiteral("open"), {url.toString()});
#else
    const bool started = QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
#endif
    // This tells that the helper process was launched, not that a browser opened the page.
    if (!started) return failure(QStringLiteral("no browser could be started"));
    return success();
}

// The cloud account over a loaded session, with its stored sign-in restored.
class Account {
public:
    // Expects a session that has been loaded, and has to be declared after it, since it works on
    // the session's store and pages and must be destroyed first. The constructor blocks until the
    // stored sign-in has been tried, so signedIn() can be asked right afterwards.
    explicit Account(Session &session)
        : m_account(session.store(), session.pages(), loadCloudConfig(),
                    std::make_unique<KeychainSecretStore>(dataDirectory()), databasePath()) {
        // Set before the session is restored, so the opener is in place before the account is
        // asked to do anything.
        m_account.setUrlOpener(openInBrowser);
        waitFor([this](auto done) { m_account.restoreSession(done); });
    }
    // No keychain job outlives the process: a renewed session must be kept.
    ~Account() { (void)settle(); }
    Account(const Account &) = delete;
    Account &operator=(const Account &) = delete;

    CloudAccount &operator*() { return m_account; }
    CloudAccount *operator->() { return &m_account; }

    // Waits for the keychain jobs started so far; a failure says what the
    // keychain refused.
    Status settle() {
        // Stands if the keychain jobs report success; otherwise the callback replaces it with
        // their failure. Callers that must know whether the sign-in was stored or removed check
        // it, and the destructor discards it.
        Status outcome = success();
        waitFor([&](auto done) {
            // The callback writes to a local variable by reference. That holds because waitFor()
            // does not return before done() has run.
            m_account.whenSecretsSettled([&outcome, done](Status s) {
                outcome = std::move(s);
                done();
            });
        });
        return outcome;
    }

private:
    CloudAccount m_account;
};

// Line breaks and tabs of user text as blanks, so that every record and every
// message stays on its one line.
QString oneLine(QString text) {
    // Characters are replaced one for one, so the length stays the same: "a\r\nb" becomes "a", two
    // blanks and "b". Other control characters are left alone.
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    }
    return text;
}

// Nothing has been stored yet: no database and no page storage. Such a
// folder knows no ids, and a command that names one is refused without
// creating anything.
bool isFreshHome() {
    // Both must be absent. Page storage alone counts as stored data, because the records live
    // there when the database cannot be opened.
    return !QFileInfo::exists(databasePath()) && !QFileInfo::exists(pageStoragePath());
}

// One method per command, each returning the exit status, over streams that belong to the caller.
// Nothing is carried from one command to the next except the streams.
class Cli {
public:
    Cli(QTextStream &out, QTextStream &err, QTextStream *in) : m_out(out), m_err(err), m_in(in) {}

    // Expects the arguments without the program's name, so the first one is the command. Names are
    // compared exactly, including case.
    int run(const QStringList &args) {
        if (args.isEmpty()) {
            m_err << "vantrel: missing command (try vantrel --help)\n";
            return CliRejected;
        }
        const QString &command = args.first();
        const QStringList rest = args.mid(1);
        if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
            command == QLatin1String("help")) {
            m_out << Usage;
            return CliOk;
        }
        if (command == QLatin1String("--version")) {
            m_out << "vantrel " << VANTREL_VERSION << '\n';
            return CliOk;
        }
        if (command == QLatin1String("parse")) return parse(rest);
        if (command == QLatin1String("add")) return add(rest);
        if (command == QLatin1String("list")) return list(rest);
        if (command == QLatin1String("lists")) return lists(rest);
        if (command == QLatin1String("done")) return done(rest);
        if (command == QLatin1String("export")) return exportBackup(rest);
        if (command == QLatin1String("search")) return search(rest);
        if (command == QLatin1String("import")) return importBackup(rest);
        if (command == QLatin1String("delete")) return deleteTask(rest);
        if (command == QLatin1String("login")) return login(rest);
        if (command == QLatin1String("deeplink")) return deeplink(rest);
        if (command == QLatin1String("status")) return status(rest);
        if (command == QLatin1String("logout")) return logout(rest);
        if (command == QLatin1String("sync")) {
            // True just for a single --full and nothing else; `sync --full --full` is refused like
            // any other extra argument.
            const bool full = rest == QStringList{QStringLiteral("--full")};
            if (!rest.isEmpty() && !full) return reject(QStringLiteral("vantrel: sync takes only --full"));
            return runSyncCommand(m_out, m_err, full);
        }
        // Gets the input stream because connect reads the password from it.
        if (command == QLatin1String("caldav")) return runCalDavCommand(rest, m_out, m_err, m_in);
        if (command == QLatin1String("--register-desktop")) return registerDesktop(rest);
        if (command == QLatin1String("autostart")) return autostart(rest);
        return reject(QStringLiteral("vantrel: unknown command \"%1\" (try vantrel --help)").arg(command));
    }

private:
    // For usage errors and for ids that do not exist. The message brings its own "vantrel: "
    // prefix, unlike the one given to fail().
    int reject(const QString &message) {
        m_err << oneLine(message) << '\n';
        return CliRejected;
    }
    // For work that was attempted and did not succeed, such as reading the data or writing a file.
    // Error texts from other layers are passed in bare and may hold line breaks, so the prefix is
    // added and the breaks are flattened here.
    int fail(const QString &message) {
        m_err << "vantrel: " << oneLine(message) << '\n';
        return CliFailed;
    }

    // Reads the options, or reports why not.
    std::optional<Options> options(const QStringList &args, bool acceptsJson) {
        Options o;
        if (auto rejected = readOptions(args, acceptsJson, o)) {
            reject(rejected->message);
            return std::nullopt;
        }
        return o;
    }

    // Without --now, two calls give two different moments. Commands therefore call it once and
    // pass that value on, so that parsing and storage agree on what day it is.
    static QDateTime nowOf(const Options &o) { return o.now.value_or(QDateTime::currentDateTime()); }

    // The projects "+Name" may name. A data folder where nothing has been
    // stored yet has none, and stays untouched.
    std::optional<QList<Project>> storedProjects(const QDateTime &now) {
        // Opening StoredRecords would set up storage in the folder, so a fresh one is answered
        // with an empty list first. An empty list is success; the empty optional means a read
        // error that has already been printed.
        if (isFreshHome()) return QList<Project>();
        StoredRecords stored(now);
        Result<QList<Project>> projects = stored.records().getProjects();
        if (!projects) {
            fail(projects.error());
            return std::nullopt;
        }
        // Returned by value, so the stored records are let go before parse() starts on input that
        // may take a long time to arrive.
        return projects.value();
    }

    int parse(const QStringList &args) {
        const auto o = options(args, false);
        if (!o) return CliRejected;
        const QDateTime now = nowOf(*o);
        // Checked before the projects are read: with neither words nor an input stream there would
        // be nothing to parse.
        if (o->words.isEmpty() && !m_in) return reject(QStringLiteral("vantrel: parse needs TEXT"));
        const std::optional<QList<Project>> projects = storedProjects(now);
        if (!projects) return CliFailed;
        if (!o->words.isEmpty()) {
            m_out << compact(parseJson(parseQuickEntry(o->words.join(QLatin1Char(' ')), now, *projects)))
                  << '\n';
            return CliOk;
        }
        // Projects and `now` are read once and serve all the lines. An empty input line gets an
        // output line too, which keeps output line n matched to input line n.
        QString line;
        while (m_in->readLineInto(&line)) {
            m_out << compact(parseJson(parseQuickEntry(line, now, *projects))) << '\n';
            // Flushed after each line so that a program feeding lines one at a time through a pipe
            // can read each answer before sending the next line.
            m_out.flush();
        }
        return CliOk;
    }

    int add(const QStringList &args) {
        const auto o = options(args, false);
        if (!o) return CliRejected;
        QuickAddForm form;
        // The shell has already split the text, so the words are joined again with single blanks:
        // `add Buy milk` and `add "Buy milk"` give the same text.
        form.text = o->words.join(QLatin1Char(' '));
        const QDateTime now = nowOf(*o);
        // Refused before a Session exists, so a blank text does not create a data folder.
        if (form.text.trimmed().isEmpty())
            return reject(QStringLiteral("vantrel: add needs the text of the task"));
        Session session(now);
        if (Status s = session.load(); !s) return fail(s.error());
        // Uses the loaded projects to resolve the text. It can give no task even though the text
        // is not blank, and nothing has been written at that point.
        const std::optional<NewTask> task = quickAddTask(form, session.store().projects(), now);
        if (!task) return fail(QStringLiteral("nothing to add"));
        const Result<Task> added = session.store().addTask(*task);
        if (!added) return fail(added.error());
        // Prints the record that the store returned, not the one asked for, so a script can take
        // the new task's id from it.
        m_out << compact(toJson(added.value())) << '\n';
        return CliOk;
    }

    int list(const QStringList &args) {
        const auto o = options(args, true);
        if (!o) return CliRejected;
        if (o->words.size() > 1)
            return reject(QStringLiteral("vantrel: list takes one list name, got %1").arg(o->words.size()));
        // A missing name means today, while an explicitly empty one, as from an unset shell
        // variable, is refused on the next line instead of quietly becoming today.
        const QString filter = o->words.value(0, QStringLiteral("today"));
        if (filter.isEmpty()) return reject(QStringLiteral("vantrel: empty list name"));
        const ListFilter list = ListFilter::parse(filter);
        using K = ListFilter::Kind;
        // These four exist without any stored record. Every other filter names a project or a tag
        // that has to be found before the tasks are read.
        const bool smartList =
            list.is(K::Today) || list.is(K::Week) || list.is(K::Overdue) || list.is(K::Inbox);
        const QString unknown = QStringLiteral("vantrel: no project or tag with id \"%1\"").arg(filter);
        // A smart list goes on even in a fresh folder; a project or tag id is refused here, before
        // StoredRecords is opened.
        if (!smartList && isFreshHome()) return reject(unknown);
        const QDateTime now = nowOf(*o);
        StoredRecords stored(now);
        // Only the tasks and tags: subtasks and attachments play no part in a list.
        RecordStore &records = stored.records();
        // Read for every kind of list, because the rule built further down takes the tags as well
        // as the tag check.
        const Result<QList<Tag>> tags = records.getTags();
        if (!tags) return fail(tags.error());
        if (list.is(K::Project)) {
            // Projects are visited one by one and not collected. Once the id has been seen, the
            // flag stays true through the rest of the visit.
            bool known = false;
            const Status read =
                records.visitProjects([&](const Project &p) { known = known || p.id == list.id(); });
            if (!read) return fail(read.error());
            if (!known) return reject(unknown);
        } else if (!smartList) {
            // A filter that is neither a smart list, a project nor a tag also ends up here as
            // unknown, since the kind is tested before the search.
            const bool known =
                list.is(K::Tag) && std::any_of(tags.value().cbegin(), tags.value().cend(),
                                               [&](const Tag &t) { return t.id == list.id(); });
            if (!known) return reject(unknown);
        }
        // Pending tasks first, each part in the store's order. Tasks are
        // written as text as they are read, never all held as records: the
        // pending ones go out a piece at a time, the completed ones wait, in
        // pieces, for the end.
        const ListRule rule(list, tags.value(), now);
        const bool json = o->json;
        // Adds one task to a piece of output. The comma goes before the record and not after it,
        // so no trailing comma has to be removed at the end of the array.
        const auto append = [json](QString &out, const Task &t, bool comma) {
            if (json) {
                if (comma) out += QLatin1Char(',');
                appendCompactJson(out, t);
                return;
            }
            // Five tab-separated columns: mark, id, date, time and title. A missing date or time
            // prints "-" so that later columns keep their place, and the title goes through
            // oneLine() because a tab or line break in it would break the row.
            out += QLatin1String(t.status == 0 ? "[ ]\t" : "[x]\t");
            out += t.id;
            out += QLatin1Char('\t');
            out += hasValue(t.due_date) ? dayOf(*t.due_date) : QStringLiteral("-");
            out += QLatin1Char('\t');
            out += hasValue(t.due_time) ? *t.due_time : QStringLiteral("-");
            out += QLatin1Char('\t');
            out += oneLine(t.title);
            out += QLatin1Char('\n');
        };
        // 32 * 1024 = 32768 characters. A piece is closed when it reaches this size, so it can run
        // over by part of one task; reserving twice as much usually spares a reallocation for that
        // last task.
        constexpr qsizetype PieceSize = qsizetype{32} * 1024;
        QString pending;
        pending.reserve(2 * PieceSize);
        // The bracket is part of the first pending piece, so it is printed before any task even
        // when no pending task follows.
        if (json) pending += QLatin1Char('[');
        bool anyPending = false;
        QList<QString> completed;
        const Status read = records.visitTasks([&](const Task &t) {
            // Tasks whose status is neither 0 (pending) nor 1 (completed) are left out of every
            // list.
            if ((t.status != 0 && t.status != 1) || !rule.matches(t)) return;
            if (t.status == 1) {
                // Starts a new piece for the first completed task, and again when the last piece
                // is full, so long lists do not need one ever-growing string.
                if (completed.isEmpty() || completed.constLast().size() >= PieceSize) {
                    completed.append(QString());
                    completed.last().reserve(2 * PieceSize);
                }
                // Each with its comma; the first one's goes when no pending task came.
                append(completed.last(), t, true);
                return;
            }
            append(pending, t, anyPending);
            anyPending = true;
            // Written out as soon as it is full. resize(0) empties the string but keeps its memory
            // for the next piece.
            if (pending.size() >= PieceSize) {
                m_out << pending;
                pending.resize(0);
            }
        });
        // Pieces may already have been printed when a read fails, so the exit status, not the
        // output, tells whether the list is complete.
        if (!read) return fail(read.error());
        // With pending p and completed c, the parts "[p" and ",c" join to "[p,c]". Without a
        // pending task they would give "[,c]", so the first character of the first completed piece
        // is dropped, giving "[c]". With no task at all the result is "[]".
        if (json && !anyPending && !completed.isEmpty()) completed.first().remove(0, 1);
        m_out << pending;
        for (const QString &piece : std::as_const(completed)) m_out << piece;
        if (json) m_out << "]\n";
        return CliOk;
    }

    // One line per list: the name `list` takes, a tab, the list's title. A
    // folder with nothing stored yet has only the smart lists and stays empty.
    int lists(const QStringList &args) {
        if (!args.isEmpty()) return reject(QStringLiteral("vantrel: lists takes no arguments"));
        static const char *const smartLists[][2] = {
            {"today", "Today"}, {"week", "Next 7 days"}, {"overdue", "Overdue"}, {"inbox", "All tasks"}};
        // Printed before the data folder is looked at, so these four names appear even when
        // nothing is stored.
        for (const auto &[name, title] : smartLists) m_out << name << '\t' << title << '\n';
        if (isFreshHome()) return CliOk;
        Session session(QDateTime::currentDateTime());
        if (Status s = session.load(); !s) return fail(s.error());
        for (const Project &p : session.store().projects())
            m_out << oneLine(p.id) << '\t' << oneLine(p.name) << '\n';
        // The first column can be passed back to `list` as it is: a tag with id 7 prints "tag:7",
        // the prefix being what tells it from a project id. The "#" belongs to the title alone.
        for (const Tag &t : session.store().tags())
            m_out << "tag:" << oneLine(t.id) << '\t' << '#' << oneLine(t.name) << '\n';
        return CliOk;
    }

    int done(const QStringList &args) {
        const auto o = options(args, false);
        if (!o) return CliRejected;
        if (o->words.isEmpty()) return reject(QStringLiteral("vantrel: done needs a TASK_ID"));
        if (o->words.size() > 1) return reject(QStringLiteral("vantrel: done takes one TASK_ID"));
        const QString id = o->words.first();
        const QString unknown = QStringLiteral("vantrel: no task with id \"%1\"").arg(id);
        if (isFreshHome()) return reject(unknown);
        Session session(nowOf(*o));
        if (Status s = session.load(); !s) return fail(s.error());
        AppStore &store = session.store();
        // Looked up first so that a wrong id ends as a refusal that names it, and not as a failure
        // of the change.
        if (!store.findTask(id)) return reject(unknown);
        if (Status s = store.toggleTaskStatus(id); !s) return fail(s.error());
        // Looked up again after the change, so the line shows the task as the store now holds it,
        // for instance with the next date of a recurring one.
        m_out << compact(toJson(*store.findTask(id))) << '\n';
        return CliOk;
    }

    int exportBackup(QStringList args) {
        // --ics is taken out wherever it stands, because options() would refuse it as unknown. The
        // arguments are passed by value so that they can be shortened here.
        const bool ics = args.removeAll(QStringLiteral("--ics")) > 0;
        const auto o = options(args, false);
        if (!o) return CliRejected;
        if (o->words.size() > 1) return reject(QStringLiteral("vantrel: export takes at most one FILE"));
        const QDateTime now = nowOf(*o);
        // value(0) gives an empty string when no FILE was named, which exportIcs() takes to mean
        // standard output.
        if (ics) return exportIcs(o->words.value(0), now);
        // Written record by record as it is read: nothing is loaded whole.
        StoredRecords stored(now);
        if (o->words.isEmpty()) {
            // The backup's moment is passed in UTC, so it does not depend on the zone of the
            // machine that wrote it. The closing line break below is for standard output; a file
            // does not get one.
            const Status written =
                writeBackup(stored.records(), now.toUTC(), [this](const QString &piece) { m_out << piece; });
            if (!written) return fail(written.error());
            m_out << '\n';
            return CliOk;
        }
        // QSaveFile collects the data in a temporary file and puts it in place of the target at
        // commit(). Each early return below therefore leaves an existing backup with its old
        // contents.
        QSaveFile file(o->words.first());
        if (!file.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write %1: %2").arg(o->words.first(), file.errorString()));
        // The result of the single writes is not looked at here: QSaveFile remembers a write
        // error, such as a full disk, and commit() then fails and discards the temporary file.
        const Status written = writeBackup(stored.records(), now.toUTC(),
                                           [&file](const QString &piece) { file.write(piece.toUtf8()); });
        if (!written) return fail(written.error());
        if (!file.commit())
            return fail(QStringLiteral("cannot write %1: %2").arg(o->words.first(), file.errorString()));
        return CliOk;
    }

    // Unlike the plain backup, this loads tasks, subtasks and tags whole, since writeIcs() takes
    // complete lists and returns one text. An empty path means standard output.
    int exportIcs(const QString &path, const QDateTime &now) {
        StoredRecords stored(now);
        RecordStore &records = stored.records();
        auto tasks = records.getTasks();
        if (!tasks) return fail(tasks.error());
        auto subtasks = records.getSubtasks();
        if (!subtasks) return fail(subtasks.error());
        auto tags = records.getTags();
        if (!tags) return fail(tags.error());
        const QByteArray text = writeIcs(tasks.value(), subtasks.value(), tags.value(), now);
        if (path.isEmpty()) {
            m_out << QString::fromUtf8(text);
            return CliOk;
        }
        QSaveFile file(path);
        // The steps run from left to right and stop at the first that fails, so commit() is
        // reached just when every byte was accepted. Otherwise the target file keeps its former
        // contents.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return CliOk;
    }

    int deleteTask(const QStringList &args) {
        const auto o = options(args, false);
        if (!o) return CliRejected;
        if (o->words.size() != 1) return reject(QStringLiteral("vantrel: delete takes one TASK_ID"));
        const QString id = o->words.first();
        const QString unknown = QStringLiteral("vantrel: no task with id \"%1\"").arg(id);
        if (isFreshHome()) return reject(unknown);
        Session session(nowOf(*o));
        if (Status s = session.load(); !s) return fail(s.error());
        // Checked before the Account is built, so an unknown id does not touch the keychain.
        if (!session.store().findTask(id)) return reject(unknown);
        // Built before the deletion, so the account is already restored and attached to the store
        // when the task goes.
        Account account(session);
        // The deletion's own sync pass (when signed in) ends before the process.
        if (Status s = session.store().deleteTask(id); !s) return fail(s.error());
        // Waits for a pass because the process would otherwise end under it. The result of the
        // pass is dropped: the local deletion has succeeded by then, and the exit status reports
        // that.
        if (account->signedIn())
            waitFor([&](auto done) { account->triggerSync([done](const Status &) { done(); }); });
        return CliOk;
    }

    int login(const QStringList &args) {
        // The arguments are read by hand, without options(), so --now and "--" are refused here
        // like any other word.
        bool openBrowser = true;
        for (const QString &a : args) {
            if (a == QLatin1String("--no-browser"))
                openBrowser = false;
            else
                return reject(QStringLiteral("vantrel: login takes only --no-browser, got %1").arg(a));
        }
        Session session(QDateTime::currentDateTime());
        if (Status s = session.load(); !s) return fail(s.error());
        Account account(session);
        // Both conditions are tested before the sign-in starts. Otherwise an address would be
        // printed that this installation could not complete.
        if (!account->configured()) return fail(account->configurationProblem());
        if (!account->remembered()) {
            return fail(
                QStringLiteral("no keychain can be reached, so a sign-in started here could not be "
                               "finished by another process: sign in from the program"));
        }
        // Filled by the callback. waitFor() returns after the callback has run, so it holds a
        // value when it is read below.
        std::optional<Result<QUrl>> started;
        waitFor([&](auto done) {
            account->signInWithGoogle(openBrowser, [&started, done](Result<QUrl> r) {
                started.emplace(std::move(r));
                done();
            });
        });
        if (!started->ok()) return fail(started->error());
        // Fully encoded, so the address contains no blanks and can be copied or piped as one word.
        // The command ends here without waiting for the user; the sign-in is completed when the
        // callback address reaches `deeplink`.
        m_out << started->value().toString(QUrl::FullyEncoded) << '\n';
        return CliOk;
    }

    int deeplink(const QStringList &args) {
        if (args.size() != 1) return reject(QStringLiteral("vantrel: deeplink takes one ADDRESS"));
        const QString &address = args.first();
        if (!address.startsWith(QLatin1String("korvel://"), Qt::CaseInsensitive))
            return reject(QStringLiteral("vantrel: not a korvel:// address"));
        Session session(QDateTime::currentDateTime());
        if (Status s = session.load(); !s) return fail(s.error());
        Account account(session);
        // The sign-in's first pass, as the program runs it.
        SyncEngine engine(session.store(), session.store().recordStore(), session.pages(), *account);
        engine.install();
        PassReport passes(engine, session.store(), *account);
        // Each alert is a line of output; "closing" it is immediate.
        DeepLinkHandler handler(*account, [this](const QString &text, std::function<void()> closed) {
            m_out << oneLine(text) << '\n';
            m_out.flush();
            // The handler waits to be told that its alert was closed; without this call, the wait
            // further down might not end.
            closed();
        });
        DeepLinkHandler::Outcome outcome;
        waitFor([&](auto done) {
            handler.handle({address}, [&outcome, done](const DeepLinkHandler::Outcome &o) {
                outcome = o;
                done();
            });
        });
        // An address that was not a sign-in callback is finished once it has been handled, so
        // there is no session to check.
        if (!outcome.callback) return CliOk;
        // Outstanding keychain jobs are awaited before the failure is reported. Their own result
        // is discarded, since the reason for the failed sign-in is what the user needs.
        if (!outcome.signedIn) {
            (void)account.settle();
            return fail(outcome.reason.isEmpty() ? QStringLiteral("not signed in") : outcome.reason);
        }
        // Signed in only if the next command finds the session.
        if (Status kept = account.settle(); !kept) return fail(kept.error());
        // Without a keychain the sign-in works inside this process but is lost when it exits, so
        // it is reported as a failure although the account is signed in at this moment.
        if (!account->remembered())
            return fail(QStringLiteral("no keychain can be reached: the session ends with this command"));
        // The sign-in is settled by now; the exit status is that of the first sync pass.
        return passes.finish(m_out, m_err, false);
    }

    int status(const QStringList &args) {
        const auto o = options(args, true);
        if (!o) return CliRejected;
        if (!o->words.isEmpty()) return reject(QStringLiteral("vantrel: status takes no arguments"));
        Session session(QDateTime::currentDateTime());
        if (Status s = session.load(); !s) return fail(s.error());
        Account account(session);
        // Read after the Account has been built, because restoring the sign-in comes first and the
        // user shown should match what signedIn() says.
        const QVariantMap user = session.store().user();
        const QString email = user.value(QStringLiteral("email")).toString();
        const QString last = session.store().lastSyncedAt();
        if (o->json) {
            // The moment in ISO 8601 UTC for scripts; the text form shows the display text.
            const QString utc = session.pages().getItem(CloudAccount::LastSyncedUtcKey).value_or(QString());
            // Both keys are present in every answer, with null for nobody signed in and for no
            // sync so far, so scripts need not test whether a key exists.
            const QJsonObject answer{{QStringLiteral("user"),
                                      account->signedIn() ? QJsonValue(email) : QJsonValue(QJsonValue::Null)},
                                     {QStringLiteral("lastSyncedAt"),
                                      utc.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(utc)}};
            m_out << compact(answer) << '\n';
            return CliOk;
        }
        // Asked first, so that a missing configuration is named as the cause and not shown as a
        // mere "Not signed in".
        if (!account->configured())
            m_out << "No cloud is configured (" << account->configurationProblem() << ")\n";
        else if (account->signedIn())
            m_out << "Signed in as " << oneLine(email) << '\n';
        else
            m_out << "Not signed in\n";
        // The line is left out when there has been no sync.
        if (!last.isEmpty()) m_out << "Last sync: " << last << '\n';
        return CliOk;
    }

    int logout(const QStringList &args) {
        if (!args.isEmpty()) return reject(QStringLiteral("vantrel: logout takes no arguments"));
        Session session(QDateTime::currentDateTime());
        if (Status s = session.load(); !s) return fail(s.error());
        Account account(session);
        // Signing out puts the sample data in place of the records: never
        // without a session to end.
        if (!account->signedIn()) {
            // A note on standard error with exit status 0: the wanted state already holds, so a
            // script may run logout twice without an error.
            m_err << "vantrel: not signed in\n";
            return CliOk;
        }
        // done is handed over directly as the callback of signOut(), so the loop ends when the
        // account reports that it is finished.
        waitFor([&](auto done) { account->signOut(done); });
        // Signed out only once the keychain no longer holds the session.
        if (Status removed = account.settle(); !removed) return fail(removed.error());
        return CliOk;
    }

    // Every match, grouped as the search panel groups them; the JSON form
    // gives each task's record with its project and what matched.
    int search(const QStringList &args) {
        const auto o = options(args, true);
        if (!o) return CliRejected;
        const QString query = o->words.join(QLatin1Char(' '));
        // Tested with the same word splitting that the search uses, so a query without a
        // searchable word is refused before the data is loaded, even if it is not an empty string.
        if (searchWords(query).isEmpty()) return reject(QStringLiteral("vantrel: search needs TEXT"));
        Session session(nowOf(*o));
        if (Status s = session.load(); !s) return fail(s.error());
        const AppStore &store = session.store();
        SearchIndex index;
        // The index is built anew on every run from the lists just loaded. Hits refer to tasks by
        // position, so the store must not change between here and the end of the output.
        index.rebuild(store.tasks(), store.subtasks(), store.tags());
        const SearchResults results = searchTasks(index, query, store.tasks(), store.projects(),
                                                  store.subtasks(), store.tags(), store.tasks().size());
        QJsonArray rows;
        for (const SearchGroup &group : results.groups) {
            for (const SearchHit &hit : group.hits) {
                // taskIndex is a position in store.tasks(), the same list that was given to the
                // index and to the search.
                const Task &t = store.tasks().at(hit.taskIndex);
                if (o->json) {
                    QJsonArray marks;
                    // Each mark is a pair of start and length within the title: start 4 and length
                    // 3 become [4,3].
                    for (const SearchMark &m : hit.titleMarks) marks.append(QJsonArray{m.start, m.length});
                    // "matched_in" names the field of the detail, or "title" when the hit has
                    // none. "project" is null for tasks outside any project, where the text form
                    // prints "-".
                    rows.append(QJsonObject{
                        {QStringLiteral("project"), group.projectId.isEmpty()
                                                        ? QJsonValue(QJsonValue::Null)
                                                        : QJsonValue(group.projectName)},
                        {QStringLiteral("task"), toJson(t)},
                        {QStringLiteral("title_marks"), marks},
                        {QStringLiteral("matched_in"),
                         hit.detailField.isEmpty() ? QStringLiteral("title") : hit.detailField},
                        {QStringLiteral("detail"), hit.detail},
                    });
                    continue;
                }
                m_out << (t.status == 0 ? "[ ]" : "[x]") << '\t' << t.id << '\t'
                      << (group.projectId.isEmpty() ? QStringLiteral("-") : oneLine(group.projectName))
                      << '\t' << oneLine(t.title);
                // The fifth column appears just for matches outside the title, so a row has four
                // or five columns.
                if (!hit.detailField.isEmpty())
                    m_out << '\t' << hit.detailField << ": " << oneLine(hit.detail);
                m_out << '\n';
            }
        }
        // The array is printed once, after all groups. Without a match it is "[]", while the text
        // form prints nothing; both count as success.
        if (o->json) m_out << QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)) << '\n';
        return CliOk;
    }

    // The whole file is checked before anything is written; a bad file is
    // refused with what is wrong and where, and changes nothing.
    int importBackup(QStringList args) {
        // Like the two mode options below, --ics is removed before options() sees the rest, which
        // would refuse it as unknown.
        const bool ics = args.removeAll(QStringLiteral("--ics")) > 0;
        QStringList rest;
        // Empty until a mode is named, which is what separates the default from an explicit
        // --merge. Repeating the same mode is accepted; naming both is refused, since the choice
        // decides whether local records are removed.
        std::optional<ImportMode> mode;
        for (const QString &arg : args) {
            if (arg == QLatin1String("--merge") || arg == QLatin1String("--replace")) {
                const ImportMode m =
                    arg == QLatin1String("--merge") ? ImportMode::Merge : ImportMode::Replace;
                if (mode && *mode != m)
                    return reject(QStringLiteral("vantrel: import takes either --merge or --replace"));
                mode = m;
            } else {
                rest << arg;
            }
        }
        const auto o = options(rest, false);
        if (!o) return CliRejected;
        if (o->words.size() != 1) return reject(QStringLiteral("vantrel: import needs one FILE"));
        QFile file(o->words.first());
        // The file is read before the session is opened, so a wrong path does not create or change
        // a data folder.
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1: %2").arg(o->words.first(), file.errorString()));
        const QByteArray bytes = file.readAll();
        Session session(nowOf(*o));
        if (Status s = session.load(); !s) return fail(s.error());
        // Merge is the default because it adds what is missing, whereas replace removes local
        // records that the file lacks.
        const ImportMode chosen = mode.value_or(ImportMode::Merge);
        if (ics) return importIcsFile(session.store(), o->words.first(), bytes, chosen);
        // Reads and checks the bytes against the store for the chosen mode. The same mode must go
        // to restoreBackup(), because the contents were prepared for it.
        const auto contents = readBackupFor(session.store(), bytes, chosen);
        if (!contents) return fail(QStringLiteral("%1: %2").arg(o->words.first(), contents.error()));
        const auto summary = restoreBackup(session.store(), contents.value(), chosen);
        if (!summary) return fail(summary.error());
        return printSummary(summary.value());
    }

    // Shared by both kinds of import so that they end in the same one-line form. The number shown
    // as "kept" is the summary's skipped count.
    int printSummary(const ImportSummary &r) {
        m_out << "added " << r.added << ", updated " << r.updated << ", removed " << r.removed << ", kept "
              << r.skipped << '\n';
        return CliOk;
    }

    // As a backup: the whole file checked first, then one transaction.
    int importIcsFile(AppStore &store, const QString &path, const QByteArray &bytes, ImportMode mode) {
        // The tags and ids that entries of the file may refer to. Under merge a subtask in the
        // file may belong to a task that is already stored, so the stored task ids are added too.
        IcsReferences known;
        known.tags = store.tags();
        for (const Project &p : store.projects()) known.projectIds.insert(p.id);
        // A replace keeps no task of here, so a subtask may belong only to one of the file.
        if (mode == ImportMode::Merge) {
            for (const Task &t : store.tasks()) known.taskIds.insert(t.id);
        }
        const auto contents = readIcs(bytes, known);
        if (!contents) return fail(QStringLiteral("%1: %2").arg(path, contents.error()));
        // This writes to the record store beneath AppStore, whose loaded lists are out of date
        // afterwards. They are therefore loaded again before anything else uses the store.
        const auto summary = importIcs(store.recordStore(), contents.value(), mode);
        if (!summary) return fail(summary.error());
        (void)store.loadAllData();
        // Comes after the reload, so that the rule is applied to the imported tasks and not to the
        // lists from before the import.
        store.applySyncRule();
        return printSummary(summary.value());
    }

    int registerDesktop(const QStringList &args) {
        if (!args.isEmpty()) return reject(QStringLiteral("vantrel: --register-desktop takes no arguments"));
        const Result<QString> written = registerDesktopEntry();
        if (!written) return fail(written.error());
        m_out << "Registered " << written.value() << '\n';
        return CliOk;
    }

    int autostart(const QStringList &args) {
        // Any number of arguments other than one gives an empty string, which matches none of the
        // three words and so reaches the refusal below.
        const QString what = args.size() == 1 ? args.first() : QString();
        if (what == QLatin1String("status")) {
            m_out << (autostartEnabled() ? "on" : "off") << '\n';
            return CliOk;
        }
        if (what != QLatin1String("on") && what != QLatin1String("off"))
            return reject(QStringLiteral("vantrel: autostart takes on, off or status"));
        // `what` is "on" or "off" at this point, so a single comparison decides the setting.
        // Nothing is printed on success; `status` shows the result.
        if (Status set = setAutostart(what == QLatin1String("on")); !set) return fail(set.error());
        return CliOk;
    }

    QTextStream &m_out;
    QTextStream &m_err;
    // May be null when the caller offers no input. parse() checks it before reading lines, and
    // caldav receives it as it is.
    QTextStream *m_in;
};

}  // namespace

// Both streams are flushed before the status is returned, so the output is complete even if the
// caller ends the process straight away.
int runCli(const QStringList &args, QTextStream &out, QTextStream &err, QTextStream *in) {
    Cli cli(out, err, in);
    const int status = cli.run(args);
    out.flush();
    err.flush();
    return status;
}

}  // namespace vantrel
