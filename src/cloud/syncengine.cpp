#include "syncengine.h"

#include "appstore.h"
#include "clock.h"
#include "cloudaccount.h"
#include "pagestorage.h"
#include "recordstore.h"
#include "sampledata.h"

#include <QDateTime>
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
bool untouchedSample(const T &r, QHash<QString, SampleSet> &cache) {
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
        qCWarning(lcSync).noquote() << "[SyncEngine] Errore inaspettato durante la sincronizzazione:" << error;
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

template <typename T>
void sendTable(Steps s, std::function<void()> next) {
    auto &pass = *s.pass;
    const int i = Table<T>::index;
    QJsonArray rows;
    for (const T &r : pass.local<T>()) {
        if (pass.givingWay[i].contains(r.id)) continue;
        QJsonObject o = toJson(r);
        o.insert(QStringLiteral("user_id"), pass.userId);
        rows.append(o);
    }
    if (rows.isEmpty()) return next();
    const int count = static_cast<int>(rows.size());
    QPointer<SyncEngine> engine(s.engine);
    s.account.upsertRows(QLatin1String(Table<T>::name), rows, [s, next, count, engine](const CloudStatus &r) {
        if (!engine) return;
        if (r.ok()) {
            s.pass->summary.sent += count;
            Q_EMIT engine->progress(s.pass->summary.sent, s.pass->summary.received);
        } else {
            qCWarning(lcSync).noquote() << Table<T>::sendError << r.error().text();
            s.pass->upsertOk[Table<T>::index] = false;
            s.pass->problem = problemOf(r.error());
        }
        next();
    });
}

// Writes the fetched rows of one table and removes the local records the
// cloud no longer has, in one write transaction, so no other writer of this
// database comes between the look at a record and its write.
template <typename T>
Status applyTable(Steps s) {
    auto &pass = *s.pass;
    const int i = Table<T>::index;
    auto current = Table<T>::read(s.records);
    if (!current) return failure(current.error());
    QHash<QString, T> now;
    for (const T &r : current.value()) now.insert(r.id, r);
    QHash<QString, T> before;
    for (const T &r : pass.local<T>()) before.insert(r.id, r);

    // Deletions not yet in the cloud (a failed delete, or one made during
    // the pass) must not be undone by the cloud's copy.
    auto tombstones = s.records.getDeletedRecords();
    if (!tombstones) return failure(tombstones.error());
    QSet<QString> deletedHere;
    for (const DeletedRecord &t : tombstones.value()) {
        if (t.table_name == QLatin1String(Table<T>::name)) deletedHere.insert(t.record_id);
    }

    QSet<QString> cloudIds;
    for (const QJsonValue &v : pass.fetched[i]) {
        QJsonObject o = v.toObject();
        o.remove(QStringLiteral("user_id"));
        const T incoming = Table<T>::fromJson(o);
        cloudIds.insert(incoming.id);
        if (deletedHere.contains(incoming.id)) continue;
        const auto here = now.constFind(incoming.id);
        const auto read = before.constFind(incoming.id);
        if (here == now.cend()) {
            // Deleted here after the pass read it: the tombstone carries
            // that to the cloud next time; do not bring it back.
            if (read != before.cend()) continue;
        } else {
            const bool changedHere = read == before.cend() || !(*read == *here);
            if (content(*here) == content(incoming)) continue;  // nothing to write
            if (changedHere && !pass.givingWay[i].contains(incoming.id)) {
                // A change made after the pass read the record: it wins and
                // goes up with the next pass.
                pass.summary.localChangeKept = true;
                continue;
            }
        }
        if (Status saved = Table<T>::save(s.records, incoming); !saved) {
            if (!isForeignKeyError(saved.error())) return saved;
            qCInfo(lcSync).noquote() << "[SyncEngine] Skipped" << Table<T>::name << incoming.id
                                     << "(its parent is not here)";
            continue;
        }
        ++pass.summary.received;
    }

    for (const T &r : pass.local<T>()) {
        if (cloudIds.contains(r.id)) continue;
        const bool givesWay = pass.givingWay[i].contains(r.id);
        // Never sent (its upsert failed): not a deletion in the cloud.
        if (!pass.upsertOk[i] && !givesWay) continue;
        const auto here = now.constFind(r.id);
        if (here == now.cend()) continue;                  // already gone
        if (!(*here == r)) {                               // changed meanwhile
            pass.summary.localChangeKept = true;
            continue;
        }
        if (Status removed = Table<T>::remove(s.records, r.id); !removed) return removed;
        ++pass.summary.removed;
    }
    return success();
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
                errors.insert(QLatin1String(FetchKeys[i]), s.pass->fetchErrors[i]
                                                               ? QJsonValue(errorJson(*s.pass->fetchErrors[i]))
                                                               : QJsonValue(QJsonValue::Null));
                if (s.pass->fetchErrors[i]) s.pass->problem = problemOf(*s.pass->fetchErrors[i]);
            }
            qCWarning(lcSync).noquote() << "[SyncEngine] Errore nel caricamento dati da Supabase:"
                                        << QString::fromUtf8(QJsonDocument(errors).toJson(QJsonDocument::Compact));
            return s.finish(false);
        }
        auto body = [s]() -> Status {
            for (auto step : {&applyTable<Project>, &applyTable<Tag>, &applyTable<Task>, &applyTable<Subtask>,
                              &applyTable<Attachment>}) {
                if (Status st = step(s); !st) return st;
            }
            return success();
        };
        Status applied = s.records.writeTogether(body);
        if (!applied) return s.unexpected(applied.error());
        qCInfo(lcSync).noquote() << "[SyncEngine] Sincronizzazione completata con successo.";
        s.finish(true);
    };

    auto fetch = [s, apply]() {
        if (s.abandoned()) {
            s.pass->problem = QStringLiteral("signed out");
            return s.finish(false);
        }
        s.pass->fetchesLeft = 5;
        QPointer<SyncEngine> engine(s.engine);
        for (int i = 0; i < 5; ++i) {
            s.account.readTable(QLatin1String(TableNames[i]), [s, i, apply, engine](const CloudResult<QJsonArray> &r) {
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

    auto readLocal = [s, send]() {
        if (s.abandoned()) {
            s.pass->problem = QStringLiteral("signed out");
            return s.finish(false);
        }
        auto &p = *s.pass;
        auto projects = s.records.getProjects();
        auto tags = s.records.getTags();
        auto tasks = s.records.getTasks();
        auto subtasks = s.records.getSubtasks();
        auto attachments = s.records.getAttachments();
        for (const QString *error : {projects.ok() ? nullptr : &projects.error(), tags.ok() ? nullptr : &tags.error(),
                                     tasks.ok() ? nullptr : &tasks.error(),
                                     subtasks.ok() ? nullptr : &subtasks.error(),
                                     attachments.ok() ? nullptr : &attachments.error()}) {
            if (error) return s.unexpected(*error);
        }
        p.projects = std::move(projects).value();
        p.tags = std::move(tags).value();
        p.tasks = std::move(tasks).value();
        p.subtasks = std::move(subtasks).value();
        p.attachments = std::move(attachments).value();

        // The first pass after a sign-in: records still exactly as seeded
        // must not overwrite or revive what the user keeps in the cloud.
        p.firstPass = !s.pages.getItem(LastSyncedKey).has_value();
        std::array<QSet<QString>, 5> untouched;
        if (p.firstPass) {
            QHash<QString, SampleSet> cache;
            for (const Project &r : p.projects) {
                if (untouchedSample(r, cache)) untouched[0].insert(r.id);
            }
            for (const Tag &r : p.tags) {
                if (untouchedSample(r, cache)) untouched[1].insert(r.id);
            }
            for (const Task &r : p.tasks) {
                if (untouchedSample(r, cache)) untouched[2].insert(r.id);
            }
            for (const Subtask &r : p.subtasks) {
                if (untouchedSample(r, cache)) untouched[3].insert(r.id);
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
            s.account.readTable(QLatin1String(TableNames[i]),
                                [s, send, left, holdsData, failedProbe, untouched, engine](const CloudResult<QJsonArray> &r) {
                                    if (!engine) return;
                                    if (!r.ok())
                                        *failedProbe = r.error();
                                    else if (!r.value().isEmpty())
                                        *holdsData = true;
                                    if (--*left > 0) return;
                                    if (*failedProbe) {
                                        qCWarning(lcSync).noquote()
                                            << "[SyncEngine] Errore nel caricamento dati da Supabase:"
                                            << (*failedProbe)->text();
                                        s.pass->problem = problemOf(**failedProbe);
                                        return s.finish(false);
                                    }
                                    if (*holdsData) s.pass->givingWay = untouched;
                                    send();
                                });
        }
    };

    // Step: deletions first. A tombstone goes only once its delete succeeded.
    auto tombstones = m_records.getDeletedRecords();
    if (!tombstones) return s.unexpected(tombstones.error());
    const QList<DeletedRecord> list = tombstones.value();
    if (list.isEmpty()) return readLocal();
    qCInfo(lcSync).noquote() << QStringLiteral("[SyncEngine] Invio di %1 eliminazioni al cloud...").arg(list.size());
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
            qCWarning(lcSync).noquote() << "[SyncEngine] Dropped a deletion of an unknown table:" << t.table_name;
            sent->append(t);
            return (*next)(at + 1);
        }
        s.account.deleteRow(t.table_name, t.record_id, [s, t, at, sent, next](const CloudStatus &r) {
            if (r.ok()) {
                sent->append(t);
                ++s.pass->summary.deleted;
            } else {
                qCWarning(lcSync).noquote()
                    << QStringLiteral("[SyncEngine] Errore nell'eliminare %1 da %2:").arg(t.record_id, t.table_name)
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
            if (!ok) return done(failure(self->m_problem.isEmpty() ? QStringLiteral("failed") : self->m_problem));
            // A sign-out since: no time of a last pass for the signed-out user.
            if (self->m_account.userId() != userId) return done(failure(QStringLiteral("signed out")));
            const QString text = lastSyncedText(self->m_store.clock().now());
            if (Status stored = self->m_pages.setItem(LastSyncedKey, text); !stored)
                qCWarning(lcSync).noquote() << "Failed to sync:" << stored.error();
            self->m_store.setLastSyncedAt(text);
            if (Status loaded = self->m_store.loadAllData(); !loaded) {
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
