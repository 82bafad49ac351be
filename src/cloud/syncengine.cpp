#include "syncengine.h"

#include "appstore.h"
#include "clock.h"
#include "cloudaccount.h"
#include "pagestorage.h"
#include "recordstore.h"
#include "sampledata.h"
#include "sqliterecordstore.h"
#include "synctracking.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QTimer>

#include <array>
#include <limits>
#include <type_traits>
#include <utility>

namespace vantrel {

Q_LOGGING_CATEGORY(lcSync, "vantrel.sync")

namespace {

const QString &LastSyncedKey = CloudAccount::LastSyncedKey;

// Runs `then` on a later turn of the event loop, unless `context` is gone
// by then.
void onNextTurn(QObject *context, std::function<void()> then) {
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [timer, then = std::move(then)] {
        timer->deleteLater();
        then();
    });
    timer->start(0);
}

// The interface keeps drawing during a pass: the pass's work on this thread
// runs in slices of about this length, each followed by a turn of the event
// loop.
constexpr qint64 SliceMs = 12;
// Rows per upsert request (an attachment counts for its size), and records
// looked at or written per step of the apply (each write step is one short
// transaction). A step stays well under a slice even on a busy machine.
constexpr qsizetype SendBatch = 500;
constexpr qsizetype IndexStep = 500;
constexpr qsizetype PlanStep = 50;
constexpr qsizetype WriteStep = 20;
// Records per page of a local read; attachments carry their files. The
// tracking's marks and confirmed ids (an id each) are read in longer pages.
constexpr int ReadPage = 500;
constexpr int IdPage = 2000;
constexpr int AttachmentReadPage = 20;
// Records the store takes per turn of the event loop after a pass.
constexpr qsizetype StoreStep = 4000;
// Records looked up per turn of the event loop while an upload of the
// changed records builds its rows.
constexpr qsizetype FindStep = 200;
// Stamps of changed rows compared with this device's per turn of the loop.
constexpr qsizetype StampStep = 2000;

// Notes of the tracking: the lower bound of the next read of a table's
// changes, and the local time of the last full pass.
QString sinceKey(const char *table) {
    return QStringLiteral("since:") + QLatin1String(table);
}
const QString FullAtKey = QStringLiteral("full_at");

// The modification time of a fetched row, or an invalid time. The database
// writes microseconds ("2026-12-16T09:30:00.123456+00:00"); they are cut to
// milliseconds, never rounded up, so a bound made from it is never late.
QDateTime stampOf(const QJsonObject &row) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d[T ]\\d\\d:\\d\\d:\\d\\d)(?:\\.(\\d+))?(.*)$"));
    const QRegularExpressionMatch m = form.match(row.value(QLatin1String("updated_at")).toString());
    if (!m.hasMatch()) return {};
    const QString millis = (m.captured(2) + QStringLiteral("000")).left(3);
    QString zone = m.captured(3);
    if (zone.isEmpty()) zone = QStringLiteral("Z");
    return QDateTime::fromString(
        m.captured(1).replace(QLatin1Char(' '), QLatin1Char('T')) + QLatin1Char('.') + millis + zone,
        Qt::ISODateWithMs);
}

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
    static Result<QList<Project>> readAfter(RecordStore &s, const QString &after, int limit) {
        return s.getProjectsAfter(after, limit);
    }
    static Status save(RecordStore &s, const Project &r) { return s.saveProject(r); }
    static Result<RecordChanges> remove(RecordStore &s, const QString &id) {
        return s.deleteProject(id, true);
    }
    static Result<std::optional<Project>> find(RecordStore &s, const QString &id) {
        return s.findProject(id);
    }
    static constexpr qsizetype writeStep = WriteStep;
    static qsizetype weight(const Project &) { return 1; }
    static QList<Project> &written(RecordChanges &c) { return c.projects; }
    static QList<Project> samples(const SampleSet &set) { return set.projects; }
};
template <>
struct Table<Tag> {
    static constexpr int index = 1;
    static constexpr const char *name = "tags";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare tag:";
    static Tag fromJson(const QJsonObject &o) { return tagFromJson(o); }
    static Result<QList<Tag>> readAfter(RecordStore &s, const QString &after, int limit) {
        return s.getTagsAfter(after, limit);
    }
    static Status save(RecordStore &s, const Tag &r) { return s.saveTag(r); }
    static Result<RecordChanges> remove(RecordStore &s, const QString &id) { return s.deleteTag(id, true); }
    static Result<std::optional<Tag>> find(RecordStore &s, const QString &id) { return s.findTag(id); }
    static constexpr qsizetype writeStep = WriteStep;
    static qsizetype weight(const Tag &) { return 1; }
    static QList<Tag> &written(RecordChanges &c) { return c.tags; }
    static QList<Tag> samples(const SampleSet &set) { return set.tags; }
};
template <>
struct Table<Task> {
    static constexpr int index = 2;
    static constexpr const char *name = "tasks";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare task:";
    static Task fromJson(const QJsonObject &o) { return taskFromJson(o); }
    static Result<QList<Task>> readAfter(RecordStore &s, const QString &after, int limit) {
        return s.getTasksAfter(after, limit);
    }
    static Status save(RecordStore &s, const Task &r) { return s.saveTask(r); }
    static Result<RecordChanges> remove(RecordStore &s, const QString &id) { return s.deleteTask(id, true); }
    static Result<std::optional<Task>> find(RecordStore &s, const QString &id) { return s.findTask(id); }
    static constexpr qsizetype writeStep = WriteStep;
    static qsizetype weight(const Task &) { return 1; }
    static QList<Task> &written(RecordChanges &c) { return c.tasks; }
    static QList<Task> samples(const SampleSet &set) { return set.tasks; }
};
template <>
struct Table<Subtask> {
    static constexpr int index = 3;
    static constexpr const char *name = "subtasks";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare subtask:";
    static Subtask fromJson(const QJsonObject &o) { return subtaskFromJson(o); }
    static Result<QList<Subtask>> readAfter(RecordStore &s, const QString &after, int limit) {
        return s.getSubtasksAfter(after, limit);
    }
    static Status save(RecordStore &s, const Subtask &r) { return s.saveSubtask(r); }
    static Result<RecordChanges> remove(RecordStore &s, const QString &id) {
        return s.deleteSubtask(id, true);
    }
    static Result<std::optional<Subtask>> find(RecordStore &s, const QString &id) {
        return s.findSubtask(id);
    }
    static constexpr qsizetype writeStep = WriteStep;
    static qsizetype weight(const Subtask &) { return 1; }
    static QList<Subtask> &written(RecordChanges &c) { return c.subtasks; }
    static QList<Subtask> samples(const SampleSet &set) { return set.subtasks; }
};
template <>
struct Table<Attachment> {
    static constexpr int index = 4;
    static constexpr const char *name = "attachments";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare allegati:";
    static Attachment fromJson(const QJsonObject &o) { return attachmentFromJson(o); }
    static Result<QList<Attachment>> readAfter(RecordStore &s, const QString &after, int limit) {
        return s.getAttachmentsAfter(after, limit);
    }
    static Status save(RecordStore &s, const Attachment &r) { return s.saveAttachment(r); }
    static Result<RecordChanges> remove(RecordStore &s, const QString &id) {
        return s.deleteAttachment(id, true);
    }
    static Result<std::optional<Attachment>> find(RecordStore &s, const QString &id) {
        return s.findAttachment(id);
    }
    static constexpr qsizetype writeStep = 4;
    // An attachment carries its file: about one row per 512 bytes of it.
    static qsizetype weight(const Attachment &r) { return 1 + (r.content ? r.content->size() / 512 : 0); }
    static QList<Attachment> &written(RecordChanges &c) { return c.attachments; }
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

// What a pass wrote here and removed, in the order it did so, a run of
// one kind (a table's writes, or its removals) per entry. The store takes
// the entries in that order; a removal carries what its delete answered it
// took along (a project's sub-projects and its tasks' project, a task's
// subtasks), records written earlier in the pass included.
struct SyncEngine::ChangeLog {
    QList<RecordChanges> entries;
    int lastKind = -1;

    template <typename T>
    void wrote(QList<T> records) {
        if constexpr (std::is_same_v<T, Attachment>) {
            for (Attachment &a : records) a.content.reset();  // the store keeps none
        }
        if (!records.isEmpty()) Table<T>::written(entry(Table<T>::index * 2)).append(std::move(records));
    }
    // What the deletes of a table's records took, as they answered it.
    template <typename T>
    void removed(const RecordChanges &gone) {
        if (gone.isEmpty()) return;
        entry(Table<T>::index * 2 + 1).addRemovals(gone);
    }

private:
    RecordChanges &entry(int kind) {
        if (kind != lastKind || entries.isEmpty()) {
            entries.append(RecordChanges());
            lastKind = kind;
        }
        return entries.last();
    }
};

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
    // A local read that failed while the fetches ran.
    QString localError;
    bool firstPass = false;
    // What the pass wrote here, for the store; and the store's revision when
    // the pass began (a change the store made itself since then may be newer
    // than a record the pass read back: only a reload is sure then).
    ChangeLog changes;
    int storeRevision = -1;

    // Every record sent and every row read (otherwise only the changes).
    bool full = true;
    // The database's record of what the cloud holds; null on page storage,
    // where every pass is a full one.
    SyncTracking *tracking = nullptr;
    // The tracking starting over for this user (the first pass after a
    // sign-in, or another user's tracking), before anything is sent.
    std::unique_ptr<SyncTracking::Restart> restart;
    // Each table's marks (read before its records, so a change saved in
    // between stays marked), by id.
    std::array<QHash<QString, qint64>, 5> marks;
    // Ids confirmed here that the cloud no longer has (full pass: listed
    // before sending, so such records are not sent back).
    std::array<QSet<QString>, 5> goneElsewhere;
    // The newest modification time among the rows read, per table, and how
    // long the reads took.
    std::array<QDateTime, 5> newest;
    qint64 readSpanMs = 0;
    // The server's clock in the answer to each table's first page.
    std::array<QDateTime, 5> readFrom;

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
    : QObject(parent), m_store(store), m_records(records), m_pages(pages), m_account(account) {
    // Page storage keeps no record of the cloud: every pass there is a full one.
    if (auto *sqlite = dynamic_cast<SqliteRecordStore *>(&records))
        m_tracking = std::make_unique<SyncTracking>(sqlite->database());
}

SyncEngine::~SyncEngine() = default;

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
    m_changes = std::make_unique<ChangeLog>();
    if (ok) *m_changes = std::move(pass->changes);
    m_changesFromRevision = pass->storeRevision;
    Q_EMIT passFinished(ok);
    if (pass->done) pass->done(ok);
}

// The steps, each a function of the shared state; they run one after the
// other on this thread's event loop.
namespace {

// A refused upsert: logged, and the table's records stay here in this pass.
template <typename T>
void sendFailed(const Steps &s, const CloudError &error) {
    qCWarning(lcSync).noquote() << Table<T>::sendError << error.text();
    s.pass->upsertOk[Table<T>::index] = false;
    s.pass->problem = problemOf(error);
}

// Sends the table's records in batches; each batch's rows are built just
// before it goes, so no long stretch of work holds the event loop. A failed
// batch ends the table's sending: its records stay here (see the apply).
template <typename T>
void sendBatch(Steps s, qsizetype from, std::function<void()> next) {
    auto &pass = *s.pass;
    const int i = Table<T>::index;
    const QList<T> &list = pass.local<T>();
    QJsonArray rows;
    // What the cloud confirms once the batch is taken: marked records by
    // their change number, the others by id.
    QList<SyncTracking::Mark> sentMarks;
    QStringList sentIds;
    qsizetype weight = 0;
    qsizetype at = from;
    for (; at < list.size() && weight < SendBatch; ++at) {
        const T &r = list.at(at);
        if (pass.givingWay[i].contains(r.id)) continue;
        const auto mark = pass.marks[i].constFind(r.id);
        // Deleted on another device and not changed here since: it goes
        // here too (see the apply), it is not sent back.
        if (mark == pass.marks[i].cend() && pass.goneElsewhere[i].contains(r.id)) continue;
        if (mark != pass.marks[i].cend())
            sentMarks.append({r.id, *mark});
        else
            sentIds.append(r.id);
        weight += Table<T>::weight(r);
        QJsonObject o = toJson(r);
        o.insert(QStringLiteral("user_id"), pass.userId);
        rows.append(o);
    }
    if (rows.isEmpty()) return next();
    const int count = static_cast<int>(rows.size());
    QPointer<SyncEngine> engine(s.engine);
    s.account.upsertRows(QLatin1String(Table<T>::name), rows,
                         [s, next, count, engine, at, sentMarks, sentIds](const CloudResult<CloudStamps> &r) {
                             if (!engine) return;
                             if (!r.ok()) {
                                 sendFailed<T>(s, r.error());
                                 return next();
                             }
                             if (SyncTracking *tracking = s.pass->tracking) {
                                 const QString table = QLatin1String(Table<T>::name);
                                 Status st = tracking->confirmSent(table, sentMarks, r.value());
                                 if (st) st = tracking->confirm(table, sentIds, r.value());
                                 if (!st) return s.unexpected(st.error());
                             }
                             s.pass->summary.sent += count;
                             Q_EMIT engine->progress(s.pass->summary.sent, s.pass->summary.received);
                             // The next batch's rows on a turn of their own.
                             onNextTurn(engine, [s, at, next, engine] {
                                 if (engine) sendBatch<T>(s, at, next);
                             });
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
    // The ids of the fetched rows, with the cloud's stamp of each.
    SyncTracking::Stamps cloudIds;
    QList<Write> writes;
    QList<T> removals;
    // With tracking: the ids confirmed after the upload, and the local
    // records the cloud lacks that it never confirmed (sent again).
    QSet<QString> confirmedNow;
    QStringList resend;
    QStringList confirming;
    qsizetype at = 0;
    // -2 what is known here, -1 index the records read, 0 plan, 1 list the
    // removals, 2 write, 3 remove
    int stage = -2;
    bool tombstonesRead = false;
    QString confirmedAfter;  // the last confirmed id read

    // A step of what is known here before the plan: the tombstones, then (a
    // full pass with tracking) the ids the cloud confirmed, a page per step;
    // true once all is read.
    Result<bool> prepare(const Steps &s) {
        if (!tombstonesRead) {
            // Deletions not yet in the cloud (a failed delete, or one made
            // during the pass) must not be undone by the cloud's copy.
            auto tombstones = s.records.getDeletedRecords();
            if (!tombstones) return failure(tombstones.error());
            for (const DeletedRecord &t : tombstones.value()) {
                if (t.table_name == QLatin1String(Table<T>::name)) deletedHere.insert(t.record_id);
            }
            tombstonesRead = true;
        }
        SyncTracking *tracking = s.pass->tracking;
        if (!tracking || !s.pass->full) return true;
        auto page = tracking->confirmedAfter(QLatin1String(Table<T>::name), confirmedAfter, IdPage);
        if (!page) return failure(page.error());
        for (const QString &id : page.value()) confirmedNow.insert(id);
        if (page.value().size() < IdPage) return true;
        confirmedAfter = page.value().constLast();
        return false;
    }

    // One step; true once the table is done.
    Result<bool> step(const Steps &s) {
        auto &pass = *s.pass;
        const int i = Table<T>::index;
        if (stage == -2) {
            const Result<bool> ready = prepare(s);
            if (!ready) return failure(ready.error());
            if (ready.value()) {
                if (const auto &hook = s.engine->applyHook()) hook(QLatin1String(Table<T>::name));
                before.reserve(pass.local<T>().size());
                stage = -1;
                at = 0;
            }
            return false;
        }
        if (stage == -1) {
            const QList<T> &read = pass.local<T>();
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
                if (const QDateTime stamp = stampOf(o);
                    stamp.isValid() && (!pass.newest[i].isValid() || pass.newest[i] < stamp))
                    pass.newest[i] = stamp;
                T incoming = Table<T>::fromJson(o);
                cloudIds.insert(incoming.id, o.value(QLatin1String("updated_at")).toString());
                if (deletedHere.contains(incoming.id)) continue;
                const auto read = before.constFind(incoming.id);
                // Nothing to write; a sample giving way still has its mark
                // dropped below (it was not sent).
                if (read != before.cend() && content(*read) == content(incoming) &&
                    !pass.givingWay[i].contains(incoming.id))
                    continue;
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
            const QList<T> &read = pass.local<T>();
            const qsizetype end = std::min(read.size(), at + IndexStep);
            for (; at < end; ++at) {
                const T &r = read.at(at);
                if (cloudIds.contains(r.id)) continue;
                // Without tracking, a record the cloud lacks is gone there,
                // unless its upsert failed (then it never got there).
                if (pass.givingWay[i].contains(r.id) || (!pass.tracking && pass.upsertOk[i])) {
                    removals.append(r);
                } else if (pass.tracking) {
                    // Gone from the cloud: deleted there if the cloud had
                    // confirmed it, otherwise it never got there and goes
                    // again with the next pass.
                    if (confirmedNow.contains(r.id))
                        removals.append(r);
                    else
                        resend.append(r.id);
                }
            }
            if (at == read.size()) {
                stage = 2;
                at = 0;
            }
            return false;
        }
        if (stage == 2) {
            const qsizetype end = std::min(writes.size(), at + Table<T>::writeStep);
            QList<T> stored;
            Status written = s.records.writeTogether([&]() -> Status {
                for (qsizetype k = at; k < end; ++k) {
                    if (Status st = writeOne(s, writes.at(k), stored); !st) return st;
                }
                return success();
            });
            if (!written) return failure(written.error());
            pass.changes.wrote(std::move(stored));
            at = end;
            if (at == writes.size()) {
                writes.clear();
                stage = 3;
                at = 0;
            }
            return false;
        }
        const qsizetype end = std::min(removals.size(), at + Table<T>::writeStep);
        RecordChanges gone;
        Status removed = s.records.writeTogether([&]() -> Status {
            for (qsizetype k = at; k < end; ++k) {
                if (Status st = removeOne(s, removals.at(k), gone); !st) return st;
            }
            return success();
        });
        if (!removed) return failure(removed.error());
        pass.changes.removed<T>(gone);
        at = end;
        if (at < removals.size()) return false;
        // The table's share of the pass's memory can go.
        before = {};
        removals = {};
        pass.local<T>() = {};
        if (SyncTracking *tracking = pass.tracking) {
            // The cloud's ids as read are what it holds now: confirmed a
            // slice per step.
            const QString table = QLatin1String(Table<T>::name);
            if (confirming.isEmpty() && !cloudIds.isEmpty()) confirming = cloudIds.keys();
            if (!confirming.isEmpty()) {
                const QStringList slice = confirming.mid(0, IndexStep);
                confirming.remove(0, slice.size());
                confirmedNow.subtract(QSet<QString>(slice.cbegin(), slice.cend()));
                if (Status st = tracking->confirm(table, slice, cloudIds); !st) return failure(st.error());
                if (confirming.isEmpty()) cloudIds.clear();
                if (!confirming.isEmpty()) return false;
            }
            // What is left of the ids confirmed before is gone from the cloud.
            Status st = tracking->unconfirm(table, QStringList(confirmedNow.cbegin(), confirmedNow.cend()));
            for (qsizetype k = 0; st && k < resend.size(); ++k) {
                auto here = Table<T>::find(s.records, resend.at(k));
                if (!here) return failure(here.error());
                if (here.value()) st = tracking->mark(table, resend.at(k));
            }
            if (!st) return failure(st.error());
        }
        return true;
    }

    // Writes `w` unless a change here wins; what was written, as the
    // database now holds it, goes to `stored`.
    Status writeOne(const Steps &s, const Write &w, QList<T> &stored) {
        auto &pass = *s.pass;
        auto here = Table<T>::find(s.records, w.incoming.id);
        if (!here) return failure(here.error());
        if (!here.value()) {
            // Deleted here after the pass read it: the tombstone carries
            // that to the cloud next time; do not bring it back. A pass of
            // changes read no record: the tombstone, looked at in this very
            // transaction, tells a deletion made since the apply began.
            if (w.read) return success();
            if (pass.tracking) {
                auto tombstoned = pass.tracking->tombstoned(QLatin1String(Table<T>::name), w.incoming.id);
                if (!tombstoned) return failure(tombstoned.error());
                if (tombstoned.value()) return success();
            }
        } else {
            const T &current = *here.value();
            if (content(current) == content(w.incoming)) {
                // Already what the cloud holds: nothing to send either.
                if (pass.tracking) return pass.tracking->unmark(QLatin1String(Table<T>::name), w.incoming.id);
                return success();
            }
            const bool givingWay = pass.givingWay[Table<T>::index].contains(w.incoming.id);
            if (!pass.full) {
                // Only the changes: a record marked here holds a change the
                // cloud has not taken yet (saved during the pass, or its
                // upload failed); it wins and goes with the next pass.
                auto marked = pass.tracking->isMarked(QLatin1String(Table<T>::name), w.incoming.id);
                if (!marked) return failure(marked.error());
                if (marked.value()) {
                    if (pass.upsertOk[Table<T>::index]) pass.summary.localChangeKept = true;
                    return success();
                }
            }
            const bool changedHere = pass.full && (!w.read || !(*w.read == current));
            if (changedHere && !givingWay) {
                // A change made after the pass read the record: it wins and
                // goes up with the next pass.
                pass.summary.localChangeKept = true;
                return success();
            }
            if (pass.full && pass.tracking && !givingWay) {
                // A change the cloud has not taken yet (its upsert failed):
                // it stays and goes again with the next pass.
                auto marked = pass.tracking->isMarked(QLatin1String(Table<T>::name), w.incoming.id);
                if (!marked) return failure(marked.error());
                if (marked.value()) return success();
            }
        }
        if (Status saved = Table<T>::save(s.records, w.incoming); !saved) {
            if (!isForeignKeyError(saved.error())) return saved;
            qCInfo(lcSync).noquote() << "[SyncEngine] Skipped" << Table<T>::name << w.incoming.id
                                     << "(its parent is not here)";
            return success();
        }
        // What was just written is the cloud's copy: nothing to send.
        if (pass.tracking) {
            if (Status st = pass.tracking->unmark(QLatin1String(Table<T>::name), w.incoming.id); !st)
                return st;
        }
        // Read back: the database gives the record its own timestamp.
        auto back = Table<T>::find(s.records, w.incoming.id);
        if (!back) return failure(back.error());
        if (back.value()) stored.append(*back.value());
        ++pass.summary.received;
        return success();
    }

    Status removeOne(const Steps &s, const T &r, RecordChanges &gone) {
        auto &pass = *s.pass;
        auto here = Table<T>::find(s.records, r.id);
        if (!here) return failure(here.error());
        if (!here.value()) return success();  // already gone
        if (!(*here.value() == r)) {          // changed meanwhile
            pass.summary.localChangeKept = true;
            return success();
        }
        if (pass.tracking && !pass.givingWay[Table<T>::index].contains(r.id)) {
            // Changed here since the cloud confirmed it: kept, and sent again.
            auto marked = pass.tracking->isMarked(QLatin1String(Table<T>::name), r.id);
            if (!marked) return failure(marked.error());
            if (marked.value()) return success();
        }
        auto removed = Table<T>::remove(s.records, r.id);
        if (!removed) return failure(removed.error());
        gone.addRemovals(removed.value());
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

// Appends the next page of a table's local records to the pass's list;
// answers whether it was the last one. Page storage has no index to page
// by: its table is read whole at once.
template <typename T>
Result<bool> readPage(const Steps &s, QString &after) {
    const int limit = !s.pass->tracking               ? std::numeric_limits<int>::max()
                      : std::is_same_v<T, Attachment> ? AttachmentReadPage
                                                      : ReadPage;
    auto page = Table<T>::readAfter(s.records, after, limit);
    if (!page) return failure(page.error());
    if (!page.value().isEmpty()) after = page.value().constLast().id;
    const bool last = page.value().size() < limit;
    s.pass->local<T>().append(std::move(page).value());
    return last;
}

// Where the read of the local lists is: the table, whether its marks are
// all read, and the last id read (of its marks, then of its records).
struct ReadCursor {
    int table = 0;
    bool marksRead = false;
    QString after;
};

// Reads the local lists from `at` on, each table's marks and then its
// records a page at a time by id, as many pages per turn of the event loop
// as fit in a slice; `then` on the turn after the last.
void readTables(Steps s, ReadCursor at, std::function<void()> then) {
    QElapsedTimer slice;
    slice.start();
    auto &p = *s.pass;
    while (at.table < 5) {
        if (s.abandoned()) {
            p.problem = QStringLiteral("signed out");
            return s.finish(false);
        }
        // The marks first, every one of the table's: a change saved after
        // its mark was read and before its record is read is sent now and
        // stays marked for the next pass.
        if (p.tracking && !at.marksRead) {
            auto marks = p.tracking->marksAfter(QLatin1String(TableNames[at.table]), at.after, IdPage);
            if (!marks) return s.unexpected(marks.error());
            if (at.after.isEmpty()) p.marks[at.table].clear();
            for (const SyncTracking::Mark &m : marks.value()) p.marks[at.table].insert(m.id, m.change);
            if (marks.value().size() < IdPage) {
                at.marksRead = true;
                at.after.clear();
            } else {
                at.after = marks.value().constLast().id;
            }
        } else {
            Result<bool> last = true;
            switch (at.table) {
                case 0:
                    last = readPage<Project>(s, at.after);
                    break;
                case 1:
                    last = readPage<Tag>(s, at.after);
                    break;
                case 2:
                    last = readPage<Task>(s, at.after);
                    break;
                case 3:
                    last = readPage<Subtask>(s, at.after);
                    break;
                default:
                    last = readPage<Attachment>(s, at.after);
                    break;
            }
            if (!last) return s.unexpected(last.error());
            if (last.value()) at = ReadCursor{at.table + 1, false, QString()};
        }
        if (slice.elapsed() >= SliceMs) break;
    }
    QPointer<SyncEngine> engine(s.engine);
    onNextTurn(s.engine, [s, at, then, engine] {
        if (!engine) return;
        if (at.table == 5) return then();
        readTables(s, at, then);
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
    onNextTurn(s.engine, [s, all, next, completed, engine] {
        if (engine) runApply(s, all, next, completed);
    });
}

}  // namespace

// The ids of the rows of `left` whose stamp this device does not know, a
// share of them per turn of the event loop (a read of changes after a large
// upload lists tens of thousands); `then` with all of them. A local failure
// is kept for the apply to report.
void compareStamps(Steps s, const QString &table, std::shared_ptr<CloudStamps> left, QStringList unknown,
                   std::function<void(const QStringList &)> then) {
    CloudStamps share;
    for (auto it = left->begin(); it != left->end() && share.size() < StampStep;) {
        share.insert(it.key(), it.value());
        it = left->erase(it);
    }
    auto found = s.pass->tracking->unknownStamps(table, share);
    if (!found) {
        s.pass->localError = found.error();
        return then({});
    }
    unknown += found.value();
    if (left->isEmpty()) return then(unknown);
    QPointer<SyncEngine> engine(s.engine);
    onNextTurn(s.engine, [s, table, left, unknown, then, engine] {
        if (engine) compareStamps(s, table, left, unknown, then);
    });
}

// A pass of changes only: the marked records go up, the rows changed since
// the last read come down, and a count of each table tells whether rows were
// deleted (or missed) in the cloud; only then are the ids compared.
namespace {

// The next read of a table's changes starts this long before the server's
// clock in the answer to this read's first page (or, without one, before the
// newest modification time read, less the time the read took): a request
// that stamped its rows before then and committed after the read began is
// still caught. The back end ends a request after a few seconds; two more
// allow for the time between the read and its answer.
constexpr qint64 ReadBackMs = 12000;

Status saveNotes(const Steps &s) {
    auto &p = *s.pass;
    if (!p.tracking) return success();
    for (int i = 0; i < 5; ++i) {
        QDateTime since;
        if (p.readFrom[i].isValid())
            since = p.readFrom[i].addMSecs(-ReadBackMs);
        else if (p.newest[i].isValid())
            since = p.newest[i].addMSecs(-(ReadBackMs + p.readSpanMs));
        else
            continue;
        since = since.toUTC();
        if (Status st = p.tracking->setNote(sinceKey(TableNames[i]), since.toString(Qt::ISODateWithMs)); !st)
            return st;
    }
    if (p.full) {
        return p.tracking->setNote(FullAtKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    }
    return success();
}

void signedOutDuring(const Steps &s) {
    qCInfo(lcSync).noquote() << "[SyncEngine] Signed out during the pass: nothing more written";
    s.pass->problem = QStringLiteral("signed out");
    s.finish(false);
}

// Marks every record here for the first pass of a user, a step at a time,
// as many steps per turn of the event loop as fit in a slice; `then` on the
// turn after the last. Records changed meanwhile are marked by the triggers
// as ever (a later step may mark them again: they are sent all the same).
void markEverything(Steps s, int step, std::function<void()> afterStep, std::function<void()> then) {
    QElapsedTimer slice;
    slice.start();
    bool marked = false;
    while (!marked) {
        // A sign-out leaves the marking unfinished, and so no owner: the
        // next sign-in starts over.
        if (s.abandoned()) return signedOutDuring(s);
        const Result<bool> done = s.pass->restart->step(step);
        if (!done) return s.unexpected(done.error());
        marked = done.value();
        if (!marked && afterStep) afterStep();
        if (slice.elapsed() >= SliceMs) break;
    }
    if (marked) s.pass->restart.reset();
    QPointer<SyncEngine> engine(s.engine);
    onNextTurn(s.engine, [s, step, afterStep, then, marked, engine] {
        if (!engine) return;
        if (marked) return then();
        markEverything(s, step, afterStep, then);
    });
}

// Deletes the tombstoned rows in the cloud one after the other; the
// tombstones whose delete succeeded go, then `then`.
void sendTombstones(Steps s, const QList<DeletedRecord> &list, std::function<void()> then) {
    if (list.isEmpty()) return then();
    qCInfo(lcSync).noquote()
        << QStringLiteral("[SyncEngine] Invio di %1 eliminazioni al cloud...").arg(list.size());
    auto sent = std::make_shared<QList<DeletedRecord>>();
    // The chain holds itself only through the pending request's callback.
    auto next = std::make_shared<std::function<void(qsizetype)>>();
    std::weak_ptr<std::function<void(qsizetype)>> weakNext = next;
    QPointer<SyncEngine> engine(s.engine);
    *next = [s, list, sent, weakNext, then, engine](qsizetype at) {
        const auto next = weakNext.lock();
        if (!engine || !next) return;
        if (at == list.size()) {
            if (Status removed = s.records.removeDeletedRecords(*sent); !removed)
                return s.unexpected(removed.error());
            return then();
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
                if (SyncTracking *tracking = s.pass->tracking) {
                    if (Status st = tracking->unconfirm(t.table_name, {t.record_id}); !st)
                        return s.unexpected(st.error());
                }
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

// Sends the marked records of a table from `from` on, SendBatch per request,
// each looked up by id as its batch is built. Once the cloud took a batch,
// the marks of the records not changed again since go.
template <typename T>
void sendMarked(Steps s, std::shared_ptr<QList<SyncTracking::Mark>> marks, qsizetype from,
                std::function<void()> next) {
    if (s.abandoned()) return signedOutDuring(s);
    auto &pass = *s.pass;
    QJsonArray rows;
    QList<SyncTracking::Mark> sent;
    qsizetype weight = 0;
    qsizetype at = from;
    for (; at < marks->size() && weight < SendBatch; ++at) {
        const SyncTracking::Mark &m = marks->at(at);
        auto here = Table<T>::find(s.records, m.id);
        if (!here) return s.unexpected(here.error());
        if (!here.value()) continue;  // deleted since: its tombstone tells the cloud
        weight += Table<T>::weight(*here.value());
        QJsonObject o = toJson(*here.value());
        o.insert(QStringLiteral("user_id"), pass.userId);
        rows.append(o);
        sent.append(m);
    }
    if (rows.isEmpty()) return next();
    const int count = static_cast<int>(rows.size());
    QPointer<SyncEngine> engine(s.engine);
    s.account.upsertRows(
        QLatin1String(Table<T>::name), rows,
        [s, marks, at, next, count, sent, engine](const CloudResult<CloudStamps> &r) {
            if (!engine) return;
            if (!r.ok()) {
                // The records stay marked and go with the next pass.
                sendFailed<T>(s, r.error());
                return next();
            }
            // The stamps the cloud gave them: the next read of changes knows
            // these rows and does not take them whole again.
            if (Status st = s.pass->tracking->confirmSent(QLatin1String(Table<T>::name), sent, r.value());
                !st)
                return s.unexpected(st.error());
            s.pass->summary.sent += count;
            Q_EMIT engine->progress(s.pass->summary.sent, s.pass->summary.received);
            onNextTurn(engine, [s, marks, at, next, engine] {
                if (engine) sendMarked<T>(s, marks, at, next);
            });
        });
}

template <typename T>
void sendChanged(Steps s, std::function<void()> next) {
    auto marks = s.pass->tracking->marks(QLatin1String(Table<T>::name));
    if (!marks) return s.unexpected(marks.error());
    sendMarked<T>(s, std::make_shared<QList<SyncTracking::Mark>>(std::move(marks).value()), 0,
                  std::move(next));
}

// Records the cloud confirmed once and no longer has: deleted here too,
// unless changed here since (then they go up again with the next pass).
template <typename T>
struct GoneApply {
    QStringList ids;
    qsizetype at = 0;

    Result<bool> step(const Steps &s) {
        const QString table = QLatin1String(Table<T>::name);
        SyncTracking &tracking = *s.pass->tracking;
        const qsizetype end = std::min(ids.size(), at + Table<T>::writeStep);
        RecordChanges gone;
        Status done = s.records.writeTogether([&]() -> Status {
            for (qsizetype k = at; k < end; ++k) {
                const QString &id = ids.at(k);
                if (Status st = tracking.unconfirm(table, {id}); !st) return st;
                auto here = Table<T>::find(s.records, id);
                if (!here) return failure(here.error());
                if (!here.value()) continue;
                auto marked = tracking.isMarked(table, id);
                if (!marked) return failure(marked.error());
                if (marked.value()) continue;
                auto removed = Table<T>::remove(s.records, id);
                if (!removed) return failure(removed.error());
                gone.addRemovals(removed.value());
                ++s.pass->summary.removed;
            }
            return success();
        });
        if (!done) return failure(done.error());
        s.pass->changes.removed<T>(gone);
        at = end;
        return at >= ids.size();
    }
};

template <typename T>
std::function<Result<bool>(const Steps &)> goneSteps(QStringList ids) {
    auto table = std::make_shared<GoneApply<T>>();
    table->ids = std::move(ids);
    return [table](const Steps &s) { return table->step(s); };
}

std::function<Result<bool>(const Steps &)> goneStepsOf(int table, QStringList ids) {
    switch (table) {
        case 0:
            return goneSteps<Project>(std::move(ids));
        case 1:
            return goneSteps<Tag>(std::move(ids));
        case 2:
            return goneSteps<Task>(std::move(ids));
        case 3:
            return goneSteps<Subtask>(std::move(ids));
        default:
            return goneSteps<Attachment>(std::move(ids));
    }
}

std::shared_ptr<ApplySteps> fetchedSteps() {
    return std::make_shared<ApplySteps>(ApplySteps{applySteps<Project>(), applySteps<Tag>(),
                                                   applySteps<Task>(), applySteps<Subtask>(),
                                                   applySteps<Attachment>()});
}

void failedRead(const Steps &s, const CloudError &error) {
    qCWarning(lcSync).noquote() << "[SyncEngine] Errore nel caricamento dati da Supabase:" << error.text();
    s.pass->problem = problemOf(error);
    s.finish(false);
}

// After the changes are applied: a table whose row count differs from the
// ids confirmed here has its ids compared. Ids gone from the cloud are
// deletions made elsewhere; ids never seen here are rows this device missed,
// fetched and applied now.
void compareIds(Steps s, std::array<bool, 5> differ, std::function<void()> completed) {
    if (s.abandoned()) return signedOutDuring(s);
    auto left = std::make_shared<int>(0);
    for (bool d : differ) *left += d ? 1 : 0;
    if (*left == 0) return completed();
    auto ids = std::make_shared<std::array<QStringList, 5>>();
    auto failed = std::make_shared<std::optional<CloudError>>();
    QPointer<SyncEngine> engine(s.engine);
    for (int i = 0; i < 5; ++i) {
        if (!differ[i]) continue;
        s.account.readIds(QLatin1String(TableNames[i]), [s, i, differ, left, ids, failed, completed,
                                                         engine](const CloudResult<QStringList> &r) {
            if (!engine) return;
            if (r.ok())
                (*ids)[i] = r.value();
            else
                *failed = r.error();
            if (--*left > 0) return;
            if (*failed) return failedRead(s, **failed);
            if (s.abandoned()) return signedOutDuring(s);
            auto gone = std::make_shared<ApplySteps>();
            auto missed = std::make_shared<std::array<QStringList, 5>>();
            for (int t = 0; t < 5; ++t) {
                if (!differ[t]) continue;
                auto confirmed = s.pass->tracking->confirmed(QLatin1String(TableNames[t]));
                if (!confirmed) return s.unexpected(confirmed.error());
                const QSet<QString> cloud((*ids)[t].cbegin(), (*ids)[t].cend());
                QStringList goneIds;
                for (const QString &id : confirmed.value()) {
                    if (!cloud.contains(id)) goneIds << id;
                }
                for (const QString &id : cloud) {
                    if (!confirmed.value().contains(id)) (*missed)[t] << id;
                }
                qCInfo(lcSync).noquote()
                    << QStringLiteral("[SyncEngine] %1: %2 deleted in the cloud, %3 not yet here")
                           .arg(QLatin1String(TableNames[t]))
                           .arg(goneIds.size())
                           .arg((*missed)[t].size());
                if (!goneIds.isEmpty()) gone->append(goneStepsOf(t, goneIds));
            }
            runApply(s, gone, 0, [s, missed, completed] {
                // The rows missed: read by id and applied as changes.
                auto left = std::make_shared<int>(5);
                auto failed = std::make_shared<std::optional<CloudError>>();
                QPointer<SyncEngine> engine(s.engine);
                for (int t = 0; t < 5; ++t) {
                    auto arrived = [s, t, left, failed, completed, engine](const CloudResult<QJsonArray> &r) {
                        if (!engine) return;
                        if (r.ok())
                            s.pass->fetched[t] = r.value();
                        else
                            *failed = r.error();
                        if (--*left > 0) return;
                        if (*failed) return failedRead(s, **failed);
                        runApply(s, fetchedSteps(), 0, completed);
                    };
                    if ((*missed)[t].isEmpty())
                        arrived(QJsonArray());
                    else
                        s.account.readByIds(QLatin1String(TableNames[t]), (*missed)[t], arrived);
                }
            });
        });
    }
}

void checkDeletions(Steps s, std::function<void()> completed) {
    if (s.abandoned()) return signedOutDuring(s);
    auto left = std::make_shared<int>(5);
    auto differ = std::make_shared<std::array<bool, 5>>();
    auto failed = std::make_shared<std::optional<CloudError>>();
    auto localError = std::make_shared<QString>();
    QPointer<SyncEngine> engine(s.engine);
    for (int i = 0; i < 5; ++i) {
        s.account.countRows(QLatin1String(TableNames[i]), [s, i, left, differ, failed, localError, completed,
                                                           engine](const CloudResult<qint64> &r) {
            if (!engine) return;
            if (!r.ok()) {
                *failed = r.error();
            } else {
                auto known = s.pass->tracking->confirmedCount(QLatin1String(TableNames[i]));
                if (!known)
                    *localError = known.error();
                else
                    (*differ)[i] = known.value() != r.value();
            }
            if (--*left > 0) return;
            if (!localError->isEmpty()) return s.unexpected(*localError);
            if (*failed) return failedRead(s, **failed);
            compareIds(s, *differ, completed);
        });
    }
}

// Full pass, before sending: the cloud's ids of each table whose records
// were confirmed here, so that records deleted on another device are not
// sent back (they go here instead). `confirmed` holds the ids read so far.
void compareConfirmed(Steps s, std::shared_ptr<std::array<QStringList, 5>> confirmed,
                      std::function<void()> send) {
    auto left = std::make_shared<int>(0);
    for (const QStringList &ids : *confirmed) *left += ids.isEmpty() ? 0 : 1;
    if (*left == 0) return send();
    auto failed = std::make_shared<std::optional<CloudError>>();
    QPointer<SyncEngine> engine(s.engine);
    for (int i = 0; i < 5; ++i) {
        if ((*confirmed)[i].isEmpty()) continue;
        s.account.readIds(QLatin1String(TableNames[i]),
                          [s, i, left, failed, send, engine, confirmed](const CloudResult<QStringList> &r) {
                              if (!engine) return;
                              if (!r.ok()) {
                                  *failed = r.error();
                              } else {
                                  const QSet<QString> cloud(r.value().cbegin(), r.value().cend());
                                  for (const QString &id : std::as_const((*confirmed)[i])) {
                                      if (!cloud.contains(id)) s.pass->goneElsewhere[i].insert(id);
                                  }
                                  (*confirmed)[i] = QStringList();
                              }
                              if (--*left > 0) return;
                              if (*failed) return failedRead(s, **failed);
                              send();
                          });
    }
}

// Reads the ids confirmed here from table `table` on, a page at a time, as
// many pages per turn of the event loop as fit in a slice; then compares
// them with the cloud's.
void listGone(Steps s, std::function<void()> send, std::shared_ptr<std::array<QStringList, 5>> confirmed,
              int table, QString after) {
    if (s.abandoned()) return signedOutDuring(s);
    QElapsedTimer slice;
    slice.start();
    while (table < 5 && slice.elapsed() < SliceMs) {
        auto page = s.pass->tracking->confirmedAfter(QLatin1String(TableNames[table]), after, IdPage);
        if (!page) return s.unexpected(page.error());
        (*confirmed)[table] += page.value();
        if (page.value().size() < IdPage) {
            ++table;
            after.clear();
        } else {
            after = page.value().constLast();
        }
    }
    if (table == 5) return compareConfirmed(s, confirmed, send);
    QPointer<SyncEngine> engine(s.engine);
    onNextTurn(s.engine, [s, send, confirmed, table, after, engine] {
        if (engine) listGone(s, send, confirmed, table, after);
    });
}

}  // namespace

void SyncEngine::syncDataWithCloud(const QString &userId, std::function<void(bool)> done) {
    auto pass = std::make_shared<Pass>();
    pass->userId = userId;
    pass->done = std::move(done);
    pass->storeRevision = m_store.revision();
    QPointer<SyncEngine> self(this);
    Steps s{this, m_store, m_records, m_pages, m_account, pass, [self, pass](bool ok) {
                if (self) self->finish(pass, ok);
            }};

    qCInfo(lcSync).noquote() << "[SyncEngine] Avvio sincronizzazione cloud per utente:" << userId;

    // A full pass sends every record and reads every row: without a record
    // of what the cloud holds (page storage, another user's or none), on the
    // first pass after a sign-in, when asked for, and once a day to mend
    // any drift. Otherwise only the changes travel.
    pass->tracking = m_tracking.get();
    pass->firstPass = !m_pages.getItem(LastSyncedKey).has_value();
    bool full = !pass->tracking || m_fullRequested || pass->firstPass;
    m_fullRequested = false;
    if (pass->tracking) {
        auto owner = pass->tracking->owner();
        if (!owner) return s.unexpected(owner.error());
        if (owner.value() != userId || pass->firstPass) {
            full = true;
            pass->restart = std::make_unique<SyncTracking::Restart>(*pass->tracking, userId);
        } else if (!full) {
            auto fullAt = pass->tracking->note(FullAtKey);
            if (!fullAt) return s.unexpected(fullAt.error());
            const QDateTime last = QDateTime::fromString(fullAt.value().value_or(QString()), Qt::ISODate);
            const qint64 age = last.isValid() ? last.secsTo(QDateTime::currentDateTimeUtc()) : -1;
            full = age < 0 || age >= FullPassEverySecs;
        }
    }
    pass->full = full;
    qCInfo(lcSync).noquote() << (full ? "[SyncEngine] Full pass" : "[SyncEngine] Changes only");

    // Step: the local lists, the first-pass check, then sending.
    auto apply = [s]() {
        if (s.abandoned()) {
            qCInfo(lcSync).noquote() << "[SyncEngine] Signed out during the pass: nothing written";
            s.pass->problem = QStringLiteral("signed out");
            return s.finish(false);
        }
        if (!s.pass->localError.isEmpty()) return s.unexpected(s.pass->localError);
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
        auto completed = [s] {
            if (Status st = saveNotes(s); !st) return s.unexpected(st.error());
            qCInfo(lcSync).noquote() << "[SyncEngine] Sincronizzazione completata con successo.";
            s.finish(true);
        };
        runApply(s, fetchedSteps(), 0, [s, completed] {
            if (s.pass->full) return completed();
            checkDeletions(s, completed);
        });
    };

    auto fetch = [s, apply]() {
        if (s.abandoned()) {
            s.pass->problem = QStringLiteral("signed out");
            return s.finish(false);
        }
        s.pass->fetchesLeft = 5;
        QPointer<SyncEngine> engine(s.engine);
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        for (int i = 0; i < 5; ++i) {
            auto arrived = [s, i, apply, engine, started](const CloudResult<QJsonArray> &r) {
                if (!engine) return;
                if (r.ok()) {
                    s.pass->fetched[i] = r.value();
                    if (CloudClient *client = s.account.client())
                        s.pass->readFrom[i] = client->readStartedAt(QLatin1String(TableNames[i]));
                } else {
                    s.pass->fetchErrors[i] = r.error();
                }
                if (--s.pass->fetchesLeft > 0) return;
                s.pass->readSpanMs = started->elapsed();
                apply();
            };
            const QString table = QLatin1String(TableNames[i]);
            std::optional<QString> since;
            if (!s.pass->full) {
                auto note = s.pass->tracking->note(sinceKey(TableNames[i]));
                if (!note) return s.unexpected(note.error());
                since = note.value();
            }
            if (!since) {
                s.account.readTable(table, arrived);
                continue;
            }
            // Only the stamps of the rows changed since; whole rows only for
            // those this device has not written or read with that stamp.
            s.account.readChangedStamps(
                table, *since, [s, table, arrived, engine](const CloudResult<CloudStamps> &r) {
                    if (!engine) return;
                    if (!r.ok()) return arrived(r.error());
                    compareStamps(s, table, std::make_shared<CloudStamps>(r.value()), {},
                                  [s, table, arrived](const QStringList &unknown) {
                                      if (unknown.isEmpty()) return arrived(QJsonArray());
                                      s.account.readByIds(table, unknown, arrived);
                                  });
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

    auto sendChanges = [s, fetch]() {
        sendChanged<Project>(s, [s, fetch] {
            sendChanged<Tag>(s, [s, fetch] {
                sendChanged<Task>(s, [s, fetch] {
                    sendChanged<Subtask>(s, [s, fetch] { sendChanged<Attachment>(s, fetch); });
                });
            });
        });
    };

    // With a record of the cloud, records deleted elsewhere are found first.
    auto sendAll = [s, send]() {
        if (!s.pass->tracking) return send();
        listGone(s, send, std::make_shared<std::array<QStringList, 5>>(), 0, QString());
    };

    auto afterRead = [s, send = sendAll]() {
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
    auto readLocal = [s, afterRead, sendChanges]() {
        if (!s.pass->full) return sendChanges();
        readTables(s, ReadCursor{}, afterRead);
    };

    // Step: deletions first. A tombstone goes only once its delete succeeded.
    auto sendDeletions = [s, readLocal]() {
        if (s.abandoned()) return signedOutDuring(s);
        auto tombstones = s.records.getDeletedRecords();
        if (!tombstones) return s.unexpected(tombstones.error());
        sendTombstones(s, tombstones.value(), readLocal);
    };
    // Starting over: every record marked first.
    if (pass->restart) return markEverything(s, m_markStep, m_afterMarkStep, sendDeletions);
    sendDeletions();
}

namespace {

// Up to `count` of `from`'s records, taken out of it.
template <typename T>
QList<T> takeFront(QList<T> &from, qsizetype count) {
    if (from.size() <= count) return std::exchange(from, {});
    QList<T> taken(std::make_move_iterator(from.begin()), std::make_move_iterator(from.begin() + count));
    from.remove(0, count);
    return taken;
}

// The next share of a run of the log for the store: its removals and up to
// StoreStep of its records. `from` holds one kind only.
RecordChanges nextShare(RecordChanges &from) {
    RecordChanges share;
    share.removedProjects = std::exchange(from.removedProjects, {});
    share.removedTags = std::exchange(from.removedTags, {});
    share.removedTasks = std::exchange(from.removedTasks, {});
    share.removedSubtasks = std::exchange(from.removedSubtasks, {});
    share.removedAttachments = std::exchange(from.removedAttachments, {});
    share.unprojectedTasks = std::exchange(from.unprojectedTasks, {});
    share.projects = takeFront(from.projects, StoreStep);
    share.tags = takeFront(from.tags, StoreStep);
    share.tasks = takeFront(from.tasks, StoreStep);
    share.subtasks = takeFront(from.subtasks, StoreStep);
    share.attachments = takeFront(from.attachments, StoreStep);
    return share;
}

}  // namespace

void SyncEngine::updateStore(const QString &userId, std::function<void(Status)> then) {
    auto changes = std::exchange(m_changes, nullptr);
    if (m_account.userId() != userId) return then(failure(QStringLiteral("signed out")));
    // Another writer's change met during the pass may not be in the store,
    // and a change the store made itself after the pass began may be newer
    // than a copy the pass read back: only a reload is sure then. Otherwise
    // the store takes just what the pass wrote, a share per turn of the
    // event loop (a reload of many records would hold the interface).
    const bool wrote = changes && !changes->entries.isEmpty();
    if (m_summary.localChangeKept || (wrote && m_store.revision() != m_changesFromRevision))
        return then(m_store.loadAllData());
    if (!wrote) return then(success());
    RecordChanges &front = changes->entries.first();
    m_store.applyRecordChanges(nextShare(front));
    if (front.isEmpty()) changes->entries.removeFirst();
    if (changes->entries.isEmpty()) return then(success());
    m_changes = std::move(changes);
    m_changesFromRevision = m_store.revision();
    QPointer<SyncEngine> self(this);
    onNextTurn(&m_account, [self, userId, then] {
        if (!self) return then(failure(QStringLiteral("the sync engine is gone")));
        self->updateStore(userId, then);
    });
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
            if (self->m_account.userId() != userId) {
                self->m_changes.reset();
                return done(failure(QStringLiteral("signed out")));
            }
            const QDateTime now = self->m_store.clock().now();
            const QString text = lastSyncedText(now);
            Status stored = self->m_pages.setItem(LastSyncedKey, text);
            if (stored)
                stored =
                    self->m_pages.setItem(CloudAccount::LastSyncedUtcKey, now.toUTC().toString(Qt::ISODate));
            if (!stored) qCWarning(lcSync).noquote() << "Failed to sync:" << stored.error();
            self->m_store.setLastSyncedAt(text);
            // The store's update on turns of its own: the write above may
            // have waited for the disk.
            onNextTurn(&self->m_account, [self, userId, done] {
                if (!self) return done(failure(QStringLiteral("the sync engine is gone")));
                self->updateStore(userId, [self, done](const Status &loaded) {
                    if (!loaded) {
                        if (loaded.error() == QLatin1String("signed out")) return done(loaded);
                        qCWarning(lcSync).noquote() << "Failed to sync:" << loaded.error();
                        return done(failure(QStringLiteral("local data could not be read or written")));
                    }
                    done(success());
                    // Another writer's change met during the pass goes up at once.
                    if (self && self->m_summary.localChangeKept) {
                        onNextTurn(&self->m_account, [self] {
                            if (self) self->m_account.triggerSync({});
                        });
                    }
                });
            });
        });
    });
}

}  // namespace vantrel
