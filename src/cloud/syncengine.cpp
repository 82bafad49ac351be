#include "syncengine.h"

#include "appstore.h"
#include "clock.h"
#include "cloudaccount.h"
#include "pagestorage.h"
#include "recordstore.h"
#include "sampledata.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QTimeZone>
#include <QTimer>

#include <array>

namespace vantrel {

Q_LOGGING_CATEGORY(lcSync, "vantrel.sync")

namespace {

const QString LastSyncedKey = QStringLiteral("korvel_last_synced");

// The interface keeps drawing during a pass: the pass's work on this thread
// runs in slices of about this length, each followed by a turn of the event
// loop.
constexpr qint64 SliceMs = 12;
// Rows per upsert request, and records looked at or written per step of the
// apply (each write step is one short transaction).
constexpr qsizetype SendBatch = 500;
constexpr qsizetype IndexStep = 2000;
constexpr qsizetype PlanStep = 200;
constexpr qsizetype WriteStep = 50;

// Empty text reads as no value everywhere; the stored form has none.
OptText norm(const OptText &v) {
    return hasValue(v) ? v : std::nullopt;
}

// Each record as a save would store it, without the database's timestamp:
// two records with the same content compare equal.
Project content(Project r) {
    r.color = norm(r.color);
    r.icon = norm(r.icon);
    r.parent_id = norm(r.parent_id);
    r.created_at.reset();
    return r;
}
Tag content(Tag r) {
    r.color = norm(r.color);
    r.created_at.reset();
    return r;
}
Task content(Task r) {
    r.description = norm(r.description);
    r.due_date = norm(r.due_date);
    r.due_time = norm(r.due_time);
    r.project_id = norm(r.project_id);
    r.recurrence_end_date = norm(r.recurrence_end_date);
    if (r.recurrence.isEmpty()) r.recurrence = QStringLiteral("none");
    if (r.recurrence_interval == 0) r.recurrence_interval = 1;
    r.created_at.reset();
    return r;
}
Subtask content(Subtask r) {
    r.created_at.reset();
    return r;
}
Attachment content(Attachment r) {
    r.type = norm(r.type);
    if (r.size && *r.size == 0) r.size.reset();
    r.created_at.reset();
    return r;
}

// Per-table knowledge: name, messages and the record store's operations.
template <typename T>
struct Table;

template <>
struct Table<Project> {
    static constexpr int index = 0;
    static constexpr const char *name = "projects";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare progetti:";
    static Project fromJson(const QJsonObject &o) { return projectFromJson(o); }
    static Result<QList<Project>> read(RecordStore &s) { return s.getProjects(); }
    static Status save(RecordStore &s, const Project &r) { return s.saveProject(r); }
    static Status remove(RecordStore &s, const QString &id) { return s.deleteProject(id, true); }
    static Result<std::optional<Project>> find(RecordStore &s, const QString &id) {
        return s.findProject(id);
    }
    static QList<Project> samples(const SampleSet &set) { return set.projects; }
};
template <>
struct Table<Tag> {
    static constexpr int index = 1;
    static constexpr const char *name = "tags";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare tag:";
    static Tag fromJson(const QJsonObject &o) { return tagFromJson(o); }
    static Result<QList<Tag>> read(RecordStore &s) { return s.getTags(); }
    static Status save(RecordStore &s, const Tag &r) { return s.saveTag(r); }
    static Status remove(RecordStore &s, const QString &id) { return s.deleteTag(id, true); }
    static Result<std::optional<Tag>> find(RecordStore &s, const QString &id) { return s.findTag(id); }
    static QList<Tag> samples(const SampleSet &set) { return set.tags; }
};
template <>
struct Table<Task> {
    static constexpr int index = 2;
    static constexpr const char *name = "tasks";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare task:";
    static Task fromJson(const QJsonObject &o) { return taskFromJson(o); }
    static Result<QList<Task>> read(RecordStore &s) { return s.getTasks(); }
    static Status save(RecordStore &s, const Task &r) { return s.saveTask(r); }
    static Status remove(RecordStore &s, const QString &id) { return s.deleteTask(id, true); }
    static Result<std::optional<Task>> find(RecordStore &s, const QString &id) { return s.findTask(id); }
    static QList<Task> samples(const SampleSet &set) { return set.tasks; }
};
template <>
struct Table<Subtask> {
    static constexpr int index = 3;
    static constexpr const char *name = "subtasks";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare subtask:";
    static Subtask fromJson(const QJsonObject &o) { return subtaskFromJson(o); }
    static Result<QList<Subtask>> read(RecordStore &s) { return s.getSubtasks(); }
    static Status save(RecordStore &s, const Subtask &r) { return s.saveSubtask(r); }
    static Status remove(RecordStore &s, const QString &id) { return s.deleteSubtask(id, true); }
    static Result<std::optional<Subtask>> find(RecordStore &s, const QString &id) {
        return s.findSubtask(id);
    }
    static QList<Subtask> samples(const SampleSet &set) { return set.subtasks; }
};
template <>
struct Table<Attachment> {
    static constexpr int index = 4;
    static constexpr const char *name = "attachments";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare allegati:";
    static Attachment fromJson(const QJsonObject &o) { return attachmentFromJson(o); }
    static Result<QList<Attachment>> read(RecordStore &s) { return s.getAttachments(); }
    static Status save(RecordStore &s, const Attachment &r) { return s.saveAttachment(r); }
    static Status remove(RecordStore &s, const QString &id) { return s.deleteAttachment(id, true); }
    static Result<std::optional<Attachment>> find(RecordStore &s, const QString &id) {
        return s.findAttachment(id);
    }
    static QList<Attachment> samples(const SampleSet &) { return {}; }
};

constexpr std::array<const char *, 5> TableNames{"projects", "tags", "tasks", "subtasks", "attachments"};
constexpr std::array<const char *, 5> FetchKeys{"proj", "tag", "task", "sub", "att"};

bool knownTable(const QString &name) {
    for (const char *t : TableNames) {
        if (name == QLatin1String(t)) return true;
    }
    return false;
}

// A fetched row whose parent is not here (deleted meanwhile on this
// device): skipping it is better than failing every pass from now on.
bool isForeignKeyError(const QString &error) {
    return error.contains(QLatin1String("FOREIGN KEY constraint failed"));
}

// Whether `r` is still exactly a sample record as some seeding wrote it: in
// any of the sample languages, on the local day of its own timestamp.
template <typename T>
bool untouchedSample(const T &r, const QSet<QString> &sampleIds, QHash<QString, SampleSet> &cache) {
    // Most records are the user's own: only a sample's id needs the closer look.
    if (!sampleIds.contains(r.id)) return false;
    QDateTime seeded = QDateTime::currentDateTimeUtc();
    if (hasValue(r.created_at)) {
        QDateTime stamp = QDateTime::fromString(*r.created_at, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (stamp.isValid()) {
            stamp.setTimeSpec(Qt::UTC);
            seeded = stamp;
        }
    }
    const T mine = content(r);
    for (const QString &language : sampleLanguages()) {
        const QString key = language + seeded.toLocalTime().date().toString(Qt::ISODate);
        auto it = cache.find(key);
        if (it == cache.end()) it = cache.insert(key, sampleRecords(language, seeded));
        for (const T &sample : Table<T>::samples(*it)) {
            if (sample.id == r.id && content(sample) == mine) return true;
        }
    }
    return false;
}

QString problemOf(const CloudError &e) {
    if (e.status == 0) return QStringLiteral("offline");
    if (e.status == 401 || e.status == 403) return QStringLiteral("not signed in");
    if (e.status >= 500) return QStringLiteral("server error");
    return QStringLiteral("refused by the server");
}

QJsonObject errorJson(const CloudError &e) {
    return QJsonObject{{QStringLiteral("name"), e.name},
                       {QStringLiteral("status"), e.status},
                       {QStringLiteral("code"), e.code},
                       {QStringLiteral("message"), e.message}};
}

}  // namespace

QString SyncSummary::text() const {
    return QStringLiteral("sent %1, received %2, deleted %3 in the cloud and %4 here")
        .arg(sent)
        .arg(received)
        .arg(deleted)
        .arg(removed);
}

QString SyncEngine::lastSyncedText(const QDateTime &now) {
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(now.time(), QStringLiteral("HH:mm:ss"));
}

// The state of one running pass.
struct SyncEngine::Pass {
    QString userId;
    std::function<void(bool)> done;
    SyncSummary summary;
    QString problem;
    // The local lists as read before sending (step 3 of the pass).
    QList<Project> projects;
    QList<Tag> tags;
    QList<Task> tasks;
    QList<Subtask> subtasks;
    QList<Attachment> attachments;
    std::array<bool, 5> upsertOk{true, true, true, true, true};
    // Untouched sample records that give way to the user's cloud data.
    std::array<QSet<QString>, 5> givingWay;
    std::array<QJsonArray, 5> fetched;
    std::array<std::optional<CloudError>, 5> fetchErrors;
    int fetchesLeft = 0;
    bool firstPass = false;

    template <typename T>
    QList<T> &local();
};

template <>
QList<Project> &SyncEngine::Pass::local<Project>() {
    return projects;
}
template <>
QList<Tag> &SyncEngine::Pass::local<Tag>() {
    return tags;
}
template <>
QList<Task> &SyncEngine::Pass::local<Task>() {
    return tasks;
}
template <>
QList<Subtask> &SyncEngine::Pass::local<Subtask>() {
    return subtasks;
}
template <>
QList<Attachment> &SyncEngine::Pass::local<Attachment>() {
    return attachments;
}

SyncEngine::SyncEngine(AppStore &store, RecordStore &records, PageStorage &pages, CloudAccount &account,
                       QObject *parent)
    : QObject(parent), m_store(store), m_records(records), m_pages(pages), m_account(account) {}

namespace {

struct Steps {
    SyncEngine *engine;
    AppStore &store;
    RecordStore &records;
    PageStorage &pages;
    CloudAccount &account;
    std::shared_ptr<SyncEngine::Pass> pass;
    std::function<void(bool)> finish;

    // The user signed out or another one signed in since the pass began.
    [[nodiscard]] bool abandoned() const { return account.userId() != pass->userId; }

    void unexpected(const QString &error) const {
        qCWarning(lcSync).noquote() << "[SyncEngine] Errore inaspettato durante la sincronizzazione:"
                                    << error;
        pass->problem = QStringLiteral("local data could not be read or written");
        finish(false);
    }
};

}  // namespace

void SyncEngine::finish(const std::shared_ptr<Pass> &pass, bool ok) {
    m_summary = pass->summary;
    m_problem = ok ? QString() : pass->problem;
    Q_EMIT passFinished(ok);
    if (pass->done) pass->done(ok);
}

// The steps, each a function of the shared state; they run one after the
// other on this thread's event loop.
namespace {

// Sends the table's records in batches; each batch's rows are built just
// before it goes, so no long stretch of work holds the event loop. A failed
// batch ends the table's sending: its records stay here (see the apply).
template <typename T>
void sendBatch(Steps s, qsizetype from, std::function<void()> next) {
    auto &pass = *s.pass;
    const int i = Table<T>::index;
    const QList<T> &list = pass.local<T>();
    QJsonArray rows;
    qsizetype at = from;
    for (; at < list.size() && rows.size() < SendBatch; ++at) {
        const T &r = list.at(at);
        if (pass.givingWay[i].contains(r.id)) continue;
        QJsonObject o = toJson(r);
        o.insert(QStringLiteral("user_id"), pass.userId);
        rows.append(o);
    }
    if (rows.isEmpty()) return next();
    const int count = static_cast<int>(rows.size());
    QPointer<SyncEngine> engine(s.engine);
    s.account.upsertRows(QLatin1String(Table<T>::name), rows,
                         [s, next, count, engine, at](const CloudStatus &r) {
                             if (!engine) return;
                             if (!r.ok()) {
                                 qCWarning(lcSync).noquote() << Table<T>::sendError << r.error().text();
                                 s.pass->upsertOk[Table<T>::index] = false;
                                 s.pass->problem = problemOf(r.error());
                                 return next();
                             }
                             s.pass->summary.sent += count;
                             Q_EMIT engine->progress(s.pass->summary.sent, s.pass->summary.received);
                             sendBatch<T>(s, at, next);
                         });
}

template <typename T>
void sendTable(Steps s, std::function<void()> next) {
    sendBatch<T>(s, 0, std::move(next));
}

// The apply of one table as small steps. First the plan, from the fetched
// rows and the records the pass read, without the database: which rows to
// write here and which local records the cloud no longer has. Then the
// writes, a few records per transaction: inside it each record is looked at
// again, so a change saved since the pass read it (by this process between
// two steps, or by another one) is neither overwritten, revived nor removed.
template <typename T>
struct TableApply {
    struct Write {
        T incoming;
        std::optional<T> read;  // the record as the pass read it
    };
    QHash<QString, T> before;
    QSet<QString> deletedHere;
    QSet<QString> cloudIds;
    QList<Write> writes;
    QList<T> removals;
    qsizetype at = 0;
    int stage = -1;  // -1 index the records read, 0 plan, 1 list the removals, 2 write, 3 remove

    Status prepare(const Steps &s) {
        // Deletions not yet in the cloud (a failed delete, or one made during
        // the pass) must not be undone by the cloud's copy.
        auto tombstones = s.records.getDeletedRecords();
        if (!tombstones) return failure(tombstones.error());
        for (const DeletedRecord &t : tombstones.value()) {
            if (t.table_name == QLatin1String(Table<T>::name)) deletedHere.insert(t.record_id);
        }
        return success();
    }

    // One step; true once the table is done.
    Result<bool> step(const Steps &s) {
        auto &pass = *s.pass;
        const int i = Table<T>::index;
        if (stage == -1) {
            const QList<T> &read = pass.local<T>();
            if (at == 0) {
                if (Status st = prepare(s); !st) return failure(st.error());
                before.reserve(read.size());
            }
            const qsizetype end = std::min(read.size(), at + IndexStep);
            for (; at < end; ++at) before.insert(read.at(at).id, read.at(at));
            if (at == read.size()) {
                stage = 0;
                at = 0;
            }
            return false;
        }
        if (stage == 0) {
            const QJsonArray &fetched = pass.fetched[i];
            const qsizetype end = std::min(fetched.size(), at + PlanStep);
            for (; at < end; ++at) {
                QJsonObject o = fetched.at(at).toObject();
                o.remove(QStringLiteral("user_id"));
                T incoming = Table<T>::fromJson(o);
                cloudIds.insert(incoming.id);
                if (deletedHere.contains(incoming.id)) continue;
                const auto read = before.constFind(incoming.id);
                if (read != before.cend() && content(*read) == content(incoming))
                    continue;  // nothing to write
                writes.append(
                    {std::move(incoming), read == before.cend() ? std::nullopt : std::optional<T>(*read)});
            }
            if (at == fetched.size()) {
                // The rows are read: their memory can go.
                pass.fetched[i] = QJsonArray();
                stage = 1;
                at = 0;
            }
            return false;
        }
        if (stage == 1) {
            for (const T &r : pass.local<T>()) {
                if (cloudIds.contains(r.id)) continue;
                // Never sent (its upsert failed): not a deletion in the cloud.
                if (!pass.upsertOk[i] && !pass.givingWay[i].contains(r.id)) continue;
                removals.append(r);
            }
            stage = 2;
            return false;
        }
        if (stage == 2) {
            const qsizetype end = std::min(writes.size(), at + WriteStep);
            Status written = s.records.writeTogether([&]() -> Status {
                for (qsizetype k = at; k < end; ++k) {
                    if (Status st = writeOne(s, writes.at(k)); !st) return st;
                }
                return success();
            });
            if (!written) return failure(written.error());
            at = end;
            if (at == writes.size()) {
                writes.clear();
                stage = 3;
                at = 0;
            }
            return false;
        }
        const qsizetype end = std::min(removals.size(), at + WriteStep);
        Status removed = s.records.writeTogether([&]() -> Status {
            for (qsizetype k = at; k < end; ++k) {
                if (Status st = removeOne(s, removals.at(k)); !st) return st;
            }
            return success();
        });
        if (!removed) return failure(removed.error());
        at = end;
        return at == removals.size();
    }

    Status writeOne(const Steps &s, const Write &w) {
        auto &pass = *s.pass;
        auto here = Table<T>::find(s.records, w.incoming.id);
        if (!here) return failure(here.error());
        if (!here.value()) {
            // Deleted here after the pass read it: the tombstone carries
            // that to the cloud next time; do not bring it back.
            if (w.read) return success();
        } else {
            const T &current = *here.value();
            if (content(current) == content(w.incoming)) return success();
            const bool changedHere = !w.read || !(*w.read == current);
            if (changedHere && !pass.givingWay[Table<T>::index].contains(w.incoming.id)) {
                // A change made after the pass read the record: it wins and
                // goes up with the next pass.
                pass.summary.localChangeKept = true;
                return success();
            }
        }
        if (Status saved = Table<T>::save(s.records, w.incoming); !saved) {
            if (!isForeignKeyError(saved.error())) return saved;
            qCInfo(lcSync).noquote() << "[SyncEngine] Skipped" << Table<T>::name << w.incoming.id
                                     << "(its parent is not here)";
            return success();
        }
        ++pass.summary.received;
        return success();
    }

    Status removeOne(const Steps &s, const T &r) {
        auto &pass = *s.pass;
        auto here = Table<T>::find(s.records, r.id);
        if (!here) return failure(here.error());
        if (!here.value()) return success();  // already gone
        if (!(*here.value() == r)) {          // changed meanwhile
            pass.summary.localChangeKept = true;
            return success();
        }
        if (Status removed = Table<T>::remove(s.records, r.id); !removed) return removed;
        ++pass.summary.removed;
        return success();
    }
};

// The steps hold no reference to the pass, which holds them.
template <typename T>
std::function<Result<bool>(const Steps &)> applySteps() {
    auto table = std::make_shared<TableApply<T>>();
    return [table](const Steps &s) { return table->step(s); };
}

// Reads the local list of table `table` and goes on with the next one on the
// following turn of the event loop; `then` after the last.
void readTables(Steps s, int table, std::function<void()> then) {
    if (s.abandoned()) {
        s.pass->problem = QStringLiteral("signed out");
        return s.finish(false);
    }
    auto &p = *s.pass;
    QString error;
    auto take = [&error](auto result, auto &into) {
        if (!result) {
            error = result.error();
            return;
        }
        into = std::move(result).value();
    };
    switch (table) {
        case 0:
            take(s.records.getProjects(), p.projects);
            break;
        case 1:
            take(s.records.getTags(), p.tags);
            break;
        case 2:
            take(s.records.getTasks(), p.tasks);
            break;
        case 3:
            take(s.records.getSubtasks(), p.subtasks);
            break;
        default:
            take(s.records.getAttachments(), p.attachments);
            break;
    }
    if (!error.isEmpty()) return s.unexpected(error);
    if (table == 4) return then();
    QPointer<SyncEngine> engine(s.engine);
    QTimer::singleShot(0, s.engine, [s, table, then, engine] {
        if (engine) readTables(s, table + 1, then);
    });
}

using ApplySteps = QList<std::function<Result<bool>(const Steps &)>>;

// Runs the apply's steps in slices, one slice per turn of the event loop.
void runApply(Steps s, std::shared_ptr<ApplySteps> all, qsizetype next, std::function<void()> completed) {
    QElapsedTimer slice;
    slice.start();
    const ApplySteps &steps = *all;
    while (next < steps.size()) {
        // A sign-out between two steps: the reset it made stays as it is.
        if (s.abandoned()) {
            qCInfo(lcSync).noquote() << "[SyncEngine] Signed out during the pass: nothing more written";
            s.pass->problem = QStringLiteral("signed out");
            return s.finish(false);
        }
        const Result<bool> done = steps[next](s);
        if (!done) return s.unexpected(done.error());
        if (done.value()) ++next;
        if (slice.elapsed() >= SliceMs) break;
    }
    if (next == steps.size()) return completed();
    Q_EMIT s.engine->progress(s.pass->summary.sent, s.pass->summary.received);
    QPointer<SyncEngine> engine(s.engine);
    QTimer::singleShot(0, s.engine, [s, all, next, completed, engine] {
        if (engine) runApply(s, all, next, completed);
    });
}

}  // namespace

void SyncEngine::syncDataWithCloud(const QString &userId, std::function<void(bool)> done) {
    auto pass = std::make_shared<Pass>();
    pass->userId = userId;
    pass->done = std::move(done);
    QPointer<SyncEngine> self(this);
    Steps s{this, m_store, m_records, m_pages, m_account, pass, [self, pass](bool ok) {
                if (self) self->finish(pass, ok);
            }};

    qCInfo(lcSync).noquote() << "[SyncEngine] Avvio sincronizzazione cloud per utente:" << userId;

    // Step: the local lists, the first-pass check, then sending.
    auto apply = [s]() {
        if (s.abandoned()) {
            qCInfo(lcSync).noquote() << "[SyncEngine] Signed out during the pass: nothing written";
            s.pass->problem = QStringLiteral("signed out");
            return s.finish(false);
        }
        QStringList failed;
        for (int i = 0; i < 5; ++i) {
            if (s.pass->fetchErrors[i]) failed << QLatin1String(TableNames[i]);
        }
        if (!failed.isEmpty()) {
            QJsonObject errors;
            for (int i = 0; i < 5; ++i) {
                errors.insert(QLatin1String(FetchKeys[i]),
                              s.pass->fetchErrors[i] ? QJsonValue(errorJson(*s.pass->fetchErrors[i]))
                                                     : QJsonValue(QJsonValue::Null));
                if (s.pass->fetchErrors[i]) s.pass->problem = problemOf(*s.pass->fetchErrors[i]);
            }
            qCWarning(lcSync).noquote()
                << "[SyncEngine] Errore nel caricamento dati da Supabase:"
                << QString::fromUtf8(QJsonDocument(errors).toJson(QJsonDocument::Compact));
            return s.finish(false);
        }
        auto steps = std::make_shared<ApplySteps>(ApplySteps{applySteps<Project>(), applySteps<Tag>(),
                                                             applySteps<Task>(), applySteps<Subtask>(),
                                                             applySteps<Attachment>()});
        runApply(s, steps, 0, [s] {
            qCInfo(lcSync).noquote() << "[SyncEngine] Sincronizzazione completata con successo.";
            s.finish(true);
        });
    };

    auto fetch = [s, apply]() {
        if (s.abandoned()) {
            s.pass->problem = QStringLiteral("signed out");
            return s.finish(false);
        }
        s.pass->fetchesLeft = 5;
        QPointer<SyncEngine> engine(s.engine);
        for (int i = 0; i < 5; ++i) {
            s.account.readTable(QLatin1String(TableNames[i]),
                                [s, i, apply, engine](const CloudResult<QJsonArray> &r) {
                                    if (!engine) return;
                                    if (r.ok()) {
                                        s.pass->fetched[i] = r.value();
                                    } else {
                                        s.pass->fetchErrors[i] = r.error();
                                    }
                                    if (--s.pass->fetchesLeft == 0) apply();
                                });
        }
    };

    auto send = [s, fetch]() {
        sendTable<Project>(s, [s, fetch] {
            sendTable<Tag>(s, [s, fetch] {
                sendTable<Task>(s, [s, fetch] {
                    sendTable<Subtask>(s, [s, fetch] { sendTable<Attachment>(s, fetch); });
                });
            });
        });
    };

    auto afterRead = [s, send]() {
        auto &p = *s.pass;

        // The first pass after a sign-in: records still exactly as seeded
        // must not overwrite or revive what the user keeps in the cloud.
        p.firstPass = !s.pages.getItem(LastSyncedKey).has_value();
        std::array<QSet<QString>, 5> untouched;
        if (p.firstPass) {
            QHash<QString, SampleSet> cache;
            QSet<QString> sampleIds;
            for (const QString &language : sampleLanguages()) {
                const SampleSet set = sampleRecords(language, QDateTime::currentDateTimeUtc());
                for (const Project &r : set.projects) sampleIds.insert(r.id);
                for (const Tag &r : set.tags) sampleIds.insert(r.id);
                for (const Task &r : set.tasks) sampleIds.insert(r.id);
                for (const Subtask &r : set.subtasks) sampleIds.insert(r.id);
            }
            for (const Project &r : p.projects) {
                if (untouchedSample(r, sampleIds, cache)) untouched[0].insert(r.id);
            }
            for (const Tag &r : p.tags) {
                if (untouchedSample(r, sampleIds, cache)) untouched[1].insert(r.id);
            }
            for (const Task &r : p.tasks) {
                if (untouchedSample(r, sampleIds, cache)) untouched[2].insert(r.id);
            }
            for (const Subtask &r : p.subtasks) {
                if (untouchedSample(r, sampleIds, cache)) untouched[3].insert(r.id);
            }
        }
        bool anyUntouched = false;
        for (const auto &set : untouched) anyUntouched = anyUntouched || !set.isEmpty();
        if (!anyUntouched) return send();

        // Does the user's cloud already hold data? Then the samples give way.
        auto left = std::make_shared<int>(5);
        auto holdsData = std::make_shared<bool>(false);
        auto failedProbe = std::make_shared<std::optional<CloudError>>();
        QPointer<SyncEngine> engine(s.engine);
        for (int i = 0; i < 5; ++i) {
            s.account.readTable(
                QLatin1String(TableNames[i]),
                [s, send, left, holdsData, failedProbe, untouched, engine](const CloudResult<QJsonArray> &r) {
                    if (!engine) return;
                    if (!r.ok())
                        *failedProbe = r.error();
                    else if (!r.value().isEmpty())
                        *holdsData = true;
                    if (--*left > 0) return;
                    if (*failedProbe) {
                        qCWarning(lcSync).noquote() << "[SyncEngine] Errore nel caricamento dati da Supabase:"
                                                    << (*failedProbe)->text();
                        s.pass->problem = problemOf(**failedProbe);
                        return s.finish(false);
                    }
                    if (*holdsData) s.pass->givingWay = untouched;
                    send();
                });
        }
    };

    // The five local lists, one per turn of the event loop.
    auto readLocal = [s, afterRead]() { readTables(s, 0, afterRead); };

    // Step: deletions first. A tombstone goes only once its delete succeeded.
    auto tombstones = m_records.getDeletedRecords();
    if (!tombstones) return s.unexpected(tombstones.error());
    const QList<DeletedRecord> list = tombstones.value();
    if (list.isEmpty()) return readLocal();
    qCInfo(lcSync).noquote()
        << QStringLiteral("[SyncEngine] Invio di %1 eliminazioni al cloud...").arg(list.size());
    auto sent = std::make_shared<QList<DeletedRecord>>();
    // The chain holds itself only through the pending request's callback.
    auto next = std::make_shared<std::function<void(qsizetype)>>();
    std::weak_ptr<std::function<void(qsizetype)>> weakNext = next;
    *next = [s, list, sent, weakNext, readLocal, self](qsizetype at) {
        const auto next = weakNext.lock();
        if (!self || !next) return;
        if (at == list.size()) {
            if (Status removed = s.records.removeDeletedRecords(*sent); !removed)
                return s.unexpected(removed.error());
            return readLocal();
        }
        const DeletedRecord &t = list.at(at);
        if (!knownTable(t.table_name)) {
            // Can never succeed; keeping it would send it forever.
            qCWarning(lcSync).noquote()
                << "[SyncEngine] Dropped a deletion of an unknown table:" << t.table_name;
            sent->append(t);
            return (*next)(at + 1);
        }
        s.account.deleteRow(t.table_name, t.record_id, [s, t, at, sent, next](const CloudStatus &r) {
            if (r.ok()) {
                sent->append(t);
                ++s.pass->summary.deleted;
            } else {
                qCWarning(lcSync).noquote() << QStringLiteral("[SyncEngine] Errore nell'eliminare %1 da %2:")
                                                   .arg(t.record_id, t.table_name)
                                            << r.error().text();
                s.pass->problem = problemOf(r.error());
            }
            (*next)(at + 1);
        });
    };
    (*next)(0);
}

void SyncEngine::install() {
    connect(this, &SyncEngine::progress, &m_account, &CloudAccount::reportSyncProgress, Qt::UniqueConnection);
    QPointer<SyncEngine> self(this);
    m_account.setSyncPass([self](CloudAccount &account, std::function<void(Status)> done) {
        if (!self) return done(failure(QStringLiteral("the sync engine is gone")));
        const QString userId = account.userId();
        self->syncDataWithCloud(userId, [self, userId, done](bool ok) {
            if (!self) return done(failure(QStringLiteral("the sync engine is gone")));
            if (!ok)
                return done(failure(self->m_problem.isEmpty() ? QStringLiteral("failed") : self->m_problem));
            // A sign-out since: no time of a last pass for the signed-out user.
            if (self->m_account.userId() != userId) return done(failure(QStringLiteral("signed out")));
            const QString text = lastSyncedText(self->m_store.clock().now());
            if (Status stored = self->m_pages.setItem(LastSyncedKey, text); !stored)
                qCWarning(lcSync).noquote() << "Failed to sync:" << stored.error();
            self->m_store.setLastSyncedAt(text);
            // A pass that wrote nothing here leaves the records as the store
            // shows them: the reload (long with many records) is skipped.
            const SyncSummary &moved = self->m_summary;
            Status loaded = success();
            if (moved.received > 0 || moved.removed > 0 || moved.localChangeKept)
                loaded = self->m_store.loadAllData();
            if (!loaded) {
                qCWarning(lcSync).noquote() << "Failed to sync:" << loaded.error();
                return done(failure(QStringLiteral("local data could not be read or written")));
            }
            done(success());
            // Another writer's change met during the pass goes up at once.
            if (self->m_summary.localChangeKept) {
                QTimer::singleShot(0, &self->m_account, [self] {
                    if (self) self->m_account.triggerSync({});
                });
            }
        });
    });
}

}  // namespace vantrel
