/*
 * Keeps the store and a CalDAV account in step by running sync rounds and feeding their results
 * back into the store. Rounds start from local changes gathered by PassGate, from a periodic timer
 * or from syncNow(), and all meet in runRound(). Network and database work goes to a worker thread
 * through onWorker(), which runs one job at a time and brings the answer back to this object's
 * thread, where the members are changed. A finished round passes through roundDone(), applyShare()
 * and finishApply(). A request that comes while a round cannot start is remembered in m_again and
 * taken up later by schedule().
 */
#include "caldavcontroller.h"

#include "appstore.h"
#include "catalogue.h"
#include "clock.h"
#include "database.h"
#include "extratexts.h"
#include "secretstore.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <libical/ical.h>

namespace vantrel {

Q_LOGGING_CATEGORY(lcCalDavUi, "vantrel.caldav")

// ---------------------------------------------------------------------------
// Gathering

void PassGate::changed(qint64 nowMs) {
    // The first change of a batch is kept while the last one moves on; dueAt() needs both.
    if (!m_first) m_first = nowMs;
    m_last = nowMs;
}

std::optional<qint64> PassGate::dueAt() const {
    if (!m_first) return std::nullopt;
    // Each new change pushes the round back by QuietMs, but never beyond LatestMs after the first
    // one, so steady editing cannot put it off for good. Changes at 1000 and 4000 are due at the
    // earlier of 4000 + QuietMs and 1000 + LatestMs.
    return std::min(m_last + QuietMs, *m_first + LatestMs);
}

void PassGate::taken() {
    // m_last can stay as it is: dueAt() looks at m_first before it, and the next change sets both.
    m_first.reset();
}

// ---------------------------------------------------------------------------

namespace {

// An empty result has two meanings, no account or a failed read. Only `error` tells them apart,
// and it is left untouched when the read succeeds.
std::optional<CalDavAccount> accountIn(const QString &databasePath, QString *error) {
    auto db = Database::open(databasePath);
    if (!db) {
        *error = db.error();
        return std::nullopt;
    }
    CalDavState state(*db.value());
    auto account = state.account();
    if (!account) {
        *error = account.error();
        return std::nullopt;
    }
    return account.value();
}

template <typename T, typename Read>
void refresh(const QList<T> &written, const QSet<QString> &removed, QList<T> &into, QSet<QString> &gone,
             Read read) {
    // The store takes each record as the database holds it now: an edit made
    // here while the pass ran is newer than the pass's copy.
    for (const T &r : written) {
        // Three results: a record found goes to `into`, a record missing goes to `gone`, and a
        // failed read goes to neither, so the store keeps what it has for that id.
        auto fresh = read(r.id);
        if (fresh && fresh.value())
            into.append(*fresh.value());
        else if (fresh)
            gone.insert(r.id);
    }
    // An id the pass removed is looked up as well. If the database has it again, it is handed on
    // as a record and not as a removal.
    for (const QString &id : removed) {
        auto fresh = read(id);
        if (fresh && fresh.value())
            into.append(*fresh.value());
        else if (fresh)
            gone.insert(id);
    }
}

template <typename T>
QList<T> takeFront(QList<T> &from, qsizetype count) {
    // With 250 entries and a count of 100, the first call returns 100 and leaves 150, the second
    // leaves 50, and the third takes those 50 and leaves the list empty.
    if (from.size() <= count) return std::exchange(from, {});
    QList<T> taken(from.begin(), from.begin() + count);
    from.remove(0, count);
    return taken;
}

}  // namespace

CalDavController::CalDavController(AppStore &store, std::unique_ptr<SecretStore> secrets,
                                   QString databasePath, QObject *parent)
    : QObject(parent),
      m_store(store),
      m_secrets(std::move(secrets)),
      m_databasePath(std::move(databasePath)) {
    // The times given to m_gate are read from this clock, so it has to run before the first change
    // is reported.
    m_clock.start();
    m_gateTimer.setSingleShot(true);
    connect(&m_gateTimer, &QTimer::timeout, this, &CalDavController::runRound);
    m_periodic.setInterval(PeriodMs);
    connect(&m_periodic, &QTimer::timeout, this, &CalDavController::runRound);
    m_progress.setSingleShot(true);
    m_progress.setInterval(ProgressAfterMs);
    connect(&m_progress, &QTimer::timeout, this, [this] {
        m_showProgress = true;
        Q_EMIT stateChanged();
    });
    connect(&m_store, &AppStore::changedHere, this, &CalDavController::changedHere);
    connect(&m_store, &AppStore::projectsChanged, this, &CalDavController::askAboutRemovedLists);
    connect(&m_store, &AppStore::confirmDialogChanged, this, [this] {
        // The store's dialog serves other questions too; only the closing of one asked by
        // askAboutRemovedLists() counts here. schedule() then starts the round that was held back
        // for the answer.
        if (!m_asking || m_store.confirmDialogState().isOpen) return;
        m_asking = false;
        schedule();
    });
    // statusText() builds its text anew on each read, so announcing a state change is enough to
    // have it shown in the new language.
    connect(&m_store, &AppStore::languageChanged, this, &CalDavController::stateChanged);
}

CalDavController::~CalDavController() {
    if (m_worker) {
        // The worker's last act is to post its answer to this object, so it has to finish while
        // the object still exists. An answer still queued by then is dropped by Qt together with
        // its receiver.
        m_worker->wait();
        delete m_worker;
    }
}

void CalDavController::start() {
    if (m_started || m_databasePath.isEmpty()) return;
    m_started = true;
    readAccount([this] {
        if (!m_account) return;
        // The periodic timer and the first round wait for the password. If the keychain does not
        // give it, m_password stays empty, runRound() returns at once, and the status shows the
        // reason.
        m_secrets->read(CalDavPasswordKey, [this](const SecretStore::Answer &a) {
            if (a.outcome != SecretStore::Outcome::Done) {
                m_failure = text("caldav_reason_no_password");
                Q_EMIT stateChanged();
                return;
            }
            m_password = a.value;
            m_periodic.start();
            runRound();
        });
    });
}

QString CalDavController::text(const char *key) const {
    return extraText(QString::fromLatin1(key), m_store.language());
}

QStringList CalDavController::listNames() const {
    QStringList names;
    if (m_account) {
        for (const CalDavList &l : m_account->lists) names.append(l.name);
    }
    return names;
}

QStringList CalDavController::listProjectIds() const {
    QStringList ids;
    if (m_account) {
        for (const CalDavList &l : m_account->lists) {
            // Lists without a project are left out, so this can be shorter than listNames() and
            // the two must not be matched by index.
            if (l.projectId) ids.append(*l.projectId);
        }
    }
    return ids;
}

QString CalDavController::statusText() const {
    // The order decides which text wins. Connecting comes first because there is no account yet at
    // that point, and a running round hides an earlier failure only once m_progress has fired.
    if (m_connecting) return text("caldav_connecting");
    if (!m_account) return {};
    if (m_worker && m_showProgress) return text("caldav_syncing");
    if (!m_failure.isEmpty()) return text("caldav_sync_failed") + m_failure;
    if (!m_account->lastSyncedAt) return text("caldav_never_synced");
    const QDateTime at = QDateTime::fromString(*m_account->lastSyncedAt, Qt::ISODateWithMs).toLocalTime();
    const QLocale locale(m_store.language());
    // A sync from today is shown by its time alone, an older one with its date.
    const QString when = at.date() == QDate::currentDate() ? locale.toString(at.time(), QLocale::ShortFormat)
                                                           : locale.toString(at, QLocale::ShortFormat);
    return text("caldav_last_sync") + when;
}

QString CalDavController::problemText(ConnectProblem problem, const QString &language) {
    const char *key = nullptr;
    switch (problem) {
        case ConnectProblem::None:
            return {};
        case ConnectProblem::BadAddress:
            key = "caldav_err_bad_address";
            break;
        case ConnectProblem::Insecure:
            key = "caldav_err_insecure";
            break;
        case ConnectProblem::NoAnswer:
            key = "caldav_err_no_answer";
            break;
        case ConnectProblem::NotCalDav:
            key = "caldav_err_not_caldav";
            break;
        case ConnectProblem::WrongPassword:
            key = "caldav_err_wrong_password";
            break;
        case ConnectProblem::NoTaskList:
            key = "caldav_err_no_task_list";
            break;
        case ConnectProblem::Keychain:
            key = "caldav_err_keychain";
            break;
        case ConnectProblem::Storage:
            key = "caldav_err_storage";
            break;
    }
    return extraText(QString::fromLatin1(key), language);
}

QString CalDavController::reasonText(const QString &problem, const QString &language) {
    // Relies on the wording of the round's problem text, with the status at its very end. "...
    // answered 403" gives the password reason, "... answered 500" the server reason, and a text
    // without such an ending counts as no answer.
    static const QRegularExpression answered(QStringLiteral(" answered (\\d{3})$"));
    const QRegularExpressionMatch m = answered.match(problem);
    const char *key = "caldav_reason_no_answer";
    if (m.hasMatch()) {
        const int status = m.captured(1).toInt();
        key = status == 401 || status == 403 ? "caldav_reason_password" : "caldav_reason_server";
    }
    return extraText(QString::fromLatin1(key), language);
}

QString CalDavController::serverRuleInWords(const QString &taskId, const QString &language,
                                            int /*revision*/) const {
    if (!m_account || taskId.isEmpty()) return {};
    // The connection is opened at the first question and kept for the later ones. If opening
    // fails, m_reader stays empty and the next call tries again.
    if (!m_reader) {
        auto db = Database::open(m_databasePath);
        if (!db) return {};
        m_reader = db.value();
    }
    const std::optional<QString> rule = serverOnlyRule(*m_reader, taskId);
    return rule ? ruleInWords(*rule, language) : QString();
}

// Builds a comma-separated phrase in a fixed order: frequency, months, days of the month,
// weekdays, then the end. FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,-1FR;COUNT=5 gives the "weeks" text with
// 2, then Monday and the last Friday, then the count text with 5.
QString CalDavController::ruleInWords(const QString &rrule, const QString &language) {
    const auto words = [&](const char *key) { return extraText(QString::fromLatin1(key), language); };
    if (rrule.contains(u'\n')) return rrule;  // several rules: as written
    const icalrecurrencetype r = icalrecurrencetype_from_string(rrule.toUtf8().constData());
    const char *one = nullptr;
    const char *many = nullptr;
    switch (r.freq) {
        case ICAL_YEARLY_RECURRENCE:
            one = "caldav_rule_yearly";
            many = "caldav_rule_years";
            break;
        case ICAL_MONTHLY_RECURRENCE:
            one = "caldav_rule_monthly";
            many = "caldav_rule_months";
            break;
        case ICAL_WEEKLY_RECURRENCE:
            one = "caldav_rule_weekly";
            many = "caldav_rule_weeks";
            break;
        case ICAL_DAILY_RECURRENCE:
            one = "caldav_rule_daily";
            many = "caldav_rule_days";
            break;
        // A rule with a finer frequency, or one that libical could not parse, is shown as written.
        default:
            return rrule;
    }
    const QLocale locale(language);
    QStringList parts{r.interval > 1 ? words(many).arg(r.interval) : words(one)};
    QStringList months;
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && r.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        months.append(locale.standaloneMonthName(r.by_month[i] % 100));
    if (!months.isEmpty()) parts.append(words("caldav_rule_in") + months.join(QStringLiteral(", ")));
    QStringList days;
    // libical's BY arrays have a fixed size and end early at ICAL_RECURRENCE_ARRAY_MAX, so each of
    // these loops has to test for both.
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && r.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        days.append(QString::number(r.by_month_day[i]));
    if (!days.isEmpty()) parts.append(words("caldav_rule_on_day") + days.join(QStringLiteral(", ")));
    QStringList weekdays;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int ical = static_cast<int>(icalrecurrencetype_day_day_of_week(r.by_day[i]));  // Sunday is 1
        // libical counts from Sunday as 1, QLocale from Monday as 1 to Sunday as 7: Sunday turns
        // from 1 into 7, Monday from 2 into 1, Saturday from 7 into 6.
        QString day = locale.dayName(ical == 1 ? 7 : ical - 1);
        // The position is the number in front of the day: 0 for a plain MO, 2 for 2TU, shown as
        // "2." before the day name, and -1 for the last one in the period.
        const int position = icalrecurrencetype_day_position(r.by_day[i]);
        if (position == -1)
            day = words("caldav_rule_last") + u' ' + day;
        else if (position != 0)
            day = QStringLiteral("%1. %2").arg(position).arg(day);
        weekdays.append(day);
    }
    if (!weekdays.isEmpty()) parts.append(words("caldav_rule_on") + weekdays.join(QStringLiteral(", ")));
    // An end date takes precedence; the count is looked at only when there is none.
    if (!icaltime_is_null_time(r.until)) {
        const QDate until(r.until.year, r.until.month, r.until.day);
        parts.append(words("caldav_rule_until") + locale.toString(until, QLocale::ShortFormat));
    } else if (r.count > 0) {
        parts.append(words("caldav_rule_count").arg(r.count));
    }
    return parts.join(QStringLiteral(", "));
}

void CalDavController::setConnectError(const QString &text) {
    m_connectError = text;
    Q_EMIT stateChanged();
}

void CalDavController::setNotice(const QStringList &lines) {
    // A round with nothing to report leaves the earlier notice in place, so it stays until the
    // user dismisses it or a later round has lines of its own.
    if (lines.isEmpty()) return;
    m_notice = lines.join(u'\n');
    Q_EMIT noticeChanged();
}

void CalDavController::dismissNotice() {
    if (m_notice.isEmpty()) return;
    m_notice.clear();
    Q_EMIT noticeChanged();
}

// `work` runs on a thread of its own with nothing of this object; what it
// answers runs back here.
void CalDavController::onWorker(std::function<std::function<void()>()> work) {
    // One job at a time: callers must make sure that no worker is running. The jobs passed in
    // capture `this` only to hand it to the function they return and must not touch members
    // themselves, since they run on the other thread.
    Q_ASSERT(!m_worker);
    m_worker = QThread::create([this, work = std::move(work)] {
        std::function<void()> back = work();
        QMetaObject::invokeMethod(
            this,
            [this, back = std::move(back)] {
                // The thread has only to return after posting this call, so the wait is short. It
                // is needed because a QThread must not be deleted while it still runs.
                m_worker->wait();
                delete m_worker;
                // Cleared before back() is called, because back() may start the next job, as
                // reading the account does before a round. Otherwise the assertion above would
                // fail.
                m_worker = nullptr;
                Q_EMIT workerFinished();
                back();
                Q_EMIT stateChanged();
            },
            Qt::QueuedConnection);
    });
    Q_EMIT workerStarted();
    m_worker->start();
    Q_EMIT stateChanged();
}

void CalDavController::readAccount(std::function<void()> then) {
    const QString path = m_databasePath;
    onWorker([this, path, then = std::move(then)]() -> std::function<void()> {
        QString error;
        std::optional<CalDavAccount> account = accountIn(path, &error);
        return [this, account, error, then] {
            if (!error.isEmpty())
                qCWarning(lcCalDavUi).noquote() << "[CalDAV] reading the account failed:" << error;
            m_account = account;
            Q_EMIT accountChanged();
            // Called after a failed read too, with no account set, so each `then` has to cope with
            // an empty m_account.
            then();
        };
    });
}

// Runs in stages, each started by the answer to the one before: find the task lists, write the
// password to the keychain, store the account, read it back, start the first round. m_connecting
// stays set until the account is stored or a stage fails, and each failing branch clears it before
// it reports the error.
void CalDavController::connectAccount(const QString &address, const QString &user, const QString &password) {
    if (busy()) return;
    m_connecting = true;
    m_connectError.clear();
    onWorker([this, address, user, password]() -> std::function<void()> {
        ConnectOutcome found = discoverAccount(address, user, password);
        return [this, found, address, user, password] {
            if (found.problem != ConnectProblem::None) {
                if (!found.detail.isEmpty())
                    qCInfo(lcCalDavUi).noquote() << "[CalDAV] connecting failed:" << found.detail;
                m_connecting = false;
                return setConnectError(problemText(found.problem, m_store.language()));
            }
            // The password is kept before anything is stored: an account here
            // always has its password in the keychain.
            m_secrets->write(
                CalDavPasswordKey, password,
                [this, found, address, user, password](const SecretStore::Answer &kept) {
                    if (kept.outcome != SecretStore::Outcome::Done) {
                        qCWarning(lcCalDavUi).noquote()
                            << "[CalDAV] the keychain refused the password:" << kept.error;
                        m_connecting = false;
                        return setConnectError(problemText(ConnectProblem::Keychain, m_store.language()));
                    }
                    const QString path = m_databasePath;
                    onWorker([this, path, found, address, user, password]() -> std::function<void()> {
                        const Status stored = storeAccount(path, address, user, found.lists);
                        return [this, stored, password] {
                            m_connecting = false;
                            if (!stored) {
                                qCWarning(lcCalDavUi).noquote()
                                    << "[CalDAV] storing the account failed:" << stored.error();
                                return setConnectError(
                                    problemText(ConnectProblem::Storage, m_store.language()));
                            }
                            m_password = password;
                            m_failure.clear();
                            // Questions and answers about removed lists belong to the previous
                            // account and must not carry over to the new one.
                            m_asked.clear();
                            m_removedLists.clear();
                            readAccount([this] {
                                m_periodic.start();
                                runRound();
                            });
                        };
                    });
                });
        };
    });
}

void CalDavController::changedHere() {
    if (!m_account) return;
    // Without an account nothing is gathered, so edits made before connecting do not set off a
    // round by themselves.
    m_gate.changed(m_clock.elapsed());
    schedule();
}

void CalDavController::schedule() {
    const std::optional<qint64> due = m_gate.dueAt();
    if (!due) {
        // No change is waiting, but a round was asked for while none could start, for instance by
        // the periodic timer or by syncNow(); it is made up for here.
        if (m_again && !busy()) runRound();
        return;
    }
    // Starting the timer again replaces its earlier deadline. The due time may have passed while a
    // round ran or a question was open; a due time of 8500 at 9000 gives 0, which fires on the
    // next turn of the event loop.
    m_gateTimer.start(static_cast<int>(std::max<qint64>(0, *due - m_clock.elapsed())));
}

void CalDavController::syncNow() {
    runRound();
}

RecordSnapshot CalDavController::snapshot() const {
    return RecordSnapshot{m_store.projects(), m_store.tags(), m_store.tasks(), m_store.subtasks(),
                          m_store.attachments()};
}

void CalDavController::runRound() {
    if (!m_account || m_password.isEmpty()) return;
    // One at a time; a question about a removed list is answered first.
    if (busy() || m_asking) {
        m_again = true;
        return;
    }
    m_again = false;
    // The gate is emptied before the snapshot is taken. The snapshot holds every change gathered
    // so far, and one made while the round runs opens a new batch for the next round.
    m_gate.taken();
    m_gateTimer.stop();
    RoundRequest request{m_databasePath, m_password, m_store.clock().now(), snapshot(), m_removedLists};
    m_showProgress = false;
    m_progress.start();
    onWorker([this, request]() -> std::function<void()> {
        // The qualified name is needed: inside this member function a plain runRound would find
        // the method and not the free function that does the round.
        RoundOutcome outcome = vantrel::runRound(request);
        QString error;
        std::optional<CalDavAccount> account = accountIn(request.databasePath, &error);
        return [this, outcome = std::move(outcome), account]() mutable {
            roundDone(std::move(outcome), account);
        };
    });
}

void CalDavController::roundDone(RoundOutcome outcome, std::optional<CalDavAccount> account) {
    m_progress.stop();
    m_showProgress = false;
    // An account that is no longer set is not brought back by the result of a round.
    if (m_account) {
        // Lists removed here are settled once the round carried them to the server.
        if (account) {
            for (auto it = m_removedLists.begin(); it != m_removedLists.end();) {
                const bool listed = std::any_of(account->lists.cbegin(), account->lists.cend(),
                                                [&](const CalDavList &l) { return l.url == it.key(); });
                it = listed ? std::next(it) : m_removedLists.erase(it);
            }
        }
        m_account = account;
        Q_EMIT accountChanged();
    }
    if (outcome.ok) {
        m_failure.clear();
        qCInfo(lcCalDavUi).noquote() << "[CalDAV] synced:" << outcome.summary.text();
    } else {
        qCWarning(lcCalDavUi).noquote() << "[CalDAV] sync failed:" << outcome.problem;
        m_failure = reasonText(outcome.problem, m_store.language());
    }
    QStringList lines;
    for (const QString &title : std::as_const(outcome.summary.conflictTitles))
        lines.append(text("caldav_conflict").arg(title));
    for (const QString &name : std::as_const(outcome.stayLocal))
        lines.append(text("caldav_stays_local").arg(name));
    setNotice(lines);
    // Done for a failed round as well: whatever changes it reports still have to reach the store.
    m_pending = std::move(outcome.changes);
    m_applying = true;
    applyShare();
}

// The pass's changes, a share per turn of the event loop: removals first,
// then up to ShareSize records of each kind.
void CalDavController::applyShare() {
    RecordStore &records = m_store.recordStore();
    RecordChanges share;
    // The removals are moved out whole, so only the first share carries them and later calls find
    // these sets empty. The records go in slices: two and a half times ShareSize tasks take three
    // calls.
    QSet<QString> removedProjects = std::exchange(m_pending.removedProjects, {});
    QSet<QString> removedTags = std::exchange(m_pending.removedTags, {});
    QSet<QString> removedTasks = std::exchange(m_pending.removedTasks, {});
    QSet<QString> removedSubtasks = std::exchange(m_pending.removedSubtasks, {});
    share.removedAttachments = std::exchange(m_pending.removedAttachments, {});
    refresh(takeFront(m_pending.projects, ShareSize), removedProjects, share.projects, share.removedProjects,
            [&](const QString &id) { return records.findProject(id); });
    refresh(takeFront(m_pending.tags, ShareSize), removedTags, share.tags, share.removedTags,
            [&](const QString &id) { return records.findTag(id); });
    refresh(takeFront(m_pending.tasks, ShareSize), removedTasks, share.tasks, share.removedTasks,
            [&](const QString &id) { return records.findTask(id); });
    refresh(takeFront(m_pending.subtasks, ShareSize), removedSubtasks, share.subtasks, share.removedSubtasks,
            [&](const QString &id) { return records.findSubtask(id); });
    m_store.applyRecordChanges(std::move(share));
    if (m_pending.isEmpty()) return finishApply();
    // A zero timer returns to the event loop between shares, so that input and painting get their
    // turn during a large sync.
    QTimer::singleShot(0, this, &CalDavController::applyShare);
}

void CalDavController::finishApply() {
    m_applying = false;
    Q_EMIT stateChanged();
    // Makes up for a round refused while this one ran or was being applied.
    if (m_again) schedule();
}

void CalDavController::askAboutRemovedLists() {
    // Before the records are loaded the project list says nothing about removals, and every linked
    // list would look as if its project had been deleted.
    if (!m_account || !m_store.loaded()) return;
    QSet<QString> projects;
    for (const Project &p : m_store.projects()) projects.insert(p.id);
    for (const CalDavList &l : std::as_const(m_account->lists)) {
        // Skips a list that is tied to no project, one whose project is still there, and one
        // already asked about; projectsChanged can come many times, but the question is put once
        // per list.
        if (!l.projectId || projects.contains(*l.projectId) || m_asked.contains(l.url)) continue;
        m_asked.insert(l.url);
        // The flag means "delete on the server". It starts as false and only a confirmation turns
        // it to true, so closing the dialog in another way keeps the list there.
        m_removedLists.insert(l.url, false);
        ConfirmDialogState question;
        question.title = text("caldav_delete_list_title");
        question.message = text("caldav_delete_list_message").arg(l.name);
        question.confirmLabel = text("caldav_delete_on_server");
        question.cancelLabel = text("caldav_keep_on_server");
        // The store holds this callback and may outlive the controller, hence the weak pointer and
        // the copy of the address.
        question.onConfirm = [self = QPointer<CalDavController>(this), url = l.url] {
            if (self) self->m_removedLists.insert(url, true);
        };
        // Holds back new rounds until the dialog closes, so that the next request carries the
        // user's answer.
        m_asking = true;
        m_store.showConfirmDialog(std::move(question));
        return;  // one question at a time; the next after this one closes
    }
}

void CalDavController::requestDisconnect() {
    if (!m_account) return;
    ConfirmDialogState question;
    question.title = text("caldav_disconnect_title");
    question.message = text("caldav_disconnect_message");
    question.confirmLabel = text("caldav_disconnect");
    // m_asking is not set for this question, so rounds go on while it is open and disconnectNow()
    // may find one running.
    question.onConfirm = [self = QPointer<CalDavController>(this)] {
        if (self) self->disconnectNow();
    };
    m_store.showConfirmDialog(std::move(question));
}

void CalDavController::disconnectNow() {
    // Tries again every 200 ms until nothing is running.
    if (busy()) {
        // After the round that runs: it would write the tracking again.
        QTimer::singleShot(200, this, &CalDavController::disconnectNow);
        return;
    }
    // Timers, gate and password are cleared before the keychain is asked. With an empty password
    // runRound() returns at once, so no round can start while the answer is awaited.
    m_periodic.stop();
    m_gateTimer.stop();
    m_gate.taken();
    m_password.clear();
    // A keychain that cannot remove the password does not stop the disconnect; the problem is
    // logged and the account is forgotten all the same.
    m_secrets->remove(CalDavPasswordKey, [this](const SecretStore::Answer &removed) {
        if (removed.outcome == SecretStore::Outcome::Unavailable)
            qCWarning(lcCalDavUi).noquote()
                << "[CalDAV] the keychain could not forget the password:" << removed.error;
        const QString path = m_databasePath;
        onWorker([this, path]() -> std::function<void()> {
            const Status forgotten = forgetAccount(path);
            return [this, forgotten] {
                if (!forgotten)
                    qCWarning(lcCalDavUi).noquote()
                        << "[CalDAV] forgetting the account failed:" << forgotten.error();
                // The members are reset even when forgetting the account in the database failed,
                // so the interface shows no account from here on.
                m_account.reset();
                m_failure.clear();
                m_asked.clear();
                m_removedLists.clear();
                Q_EMIT accountChanged();
            };
        });
    });
}

}  // namespace vantrel
