// The download: a full pass reads every row of the five tables; a pass of
// changes reads only the ids and stamps of the rows changed since its last
// read, and whole only those whose stamp this device does not know.
#include "cloudlog.h"
#include "syncpass.h"
#include "syncremote.h"

#include <QElapsedTimer>
#include <QJsonDocument>

namespace vantrel::sync {

namespace {

// Labels of the logged error object, indexed like TableNames: both arrays must list the tables in
// the same order.
constexpr std::array<const char *, 5> FetchKeys{"proj", "tag", "task", "sub", "att"};

QJsonObject errorJson(const CloudError &e) {
    return QJsonObject{{QStringLiteral("name"), e.name},
                       {QStringLiteral("status"), e.status},
                       {QStringLiteral("code"), e.code},
                       {QStringLiteral("message"), e.message}};
}

// The fetched rows, or the pass ends with every table's failure logged.
bool takeFetched(SyncPass &p, QList<CloudResult<QJsonArray>> results) {
    // The loop goes on after a failure, so the log shows every table's outcome, null where the
    // read succeeded. If the second and fourth reads fail, the fourth error goes to cloudFailed
    // and decides the problem text. Rows of the tables that succeeded are in p.fetched by then, so
    // callers must stop on false.
    QJsonObject errors;
    std::optional<CloudError> failed;
    for (int i = 0; i < 5; ++i) {
        const CloudResult<QJsonArray> &r = results.at(i);
        errors.insert(QLatin1String(FetchKeys[i]),
                      r.ok() ? QJsonValue(QJsonValue::Null) : QJsonValue(errorJson(r.error())));
        if (!r.ok())
            failed = r.error();
        else
            p.fetched[i] = std::move(results[i]).value();
    }
    if (!failed) return true;
    if (!p.cancelled())
        qCWarning(lcSync).noquote() << "[SyncEngine] Errore nel caricamento dati da Supabase:"
                                    << QString::fromUtf8(
                                           QJsonDocument(errors).toJson(QJsonDocument::Compact));
    return p.cloudFailed(*failed);
}

// The rows changed since each table's last read: their stamps first, then
// whole only those this device has not written or read with that stamp. A
// table without a note of its last read is read whole.
bool readChanges(SyncPass &p) {
    std::array<std::optional<QString>, 5> since;
    for (int i = 0; i < 5; ++i) {
        auto note = p.tracking->note(sinceKey(TableNames[i]));
        if (!note) return p.unexpected(note.error());
        since[i] = note.value();
    }
    QList<SyncRemote::Request<CloudStamps>> stampReads;
    for (int i = 0; i < 5; ++i) {
        const QString table = QLatin1String(TableNames[i]);
        const std::optional<QString> from = since[i];
        // Results are matched to tables by position, so a table with nothing to ask still takes
        // its place and answers at once with an empty result.
        stampReads.append(
            [table, from](CloudClient &c, const QString &token, CloudCallback<CloudStamps> answer) {
                if (!from) return answer(CloudStamps());
                c.selectChangedStamps(table, token, *from, std::move(answer));
            });
    }
    const QList<CloudResult<CloudStamps>> stamps = p.cloud.all(stampReads);
    // The stamp results are recast as row results, empty for the tables that answered, so that
    // takeFetched logs and reports them like a failed row read. With an error among them it
    // returns false.
    for (const CloudResult<CloudStamps> &r : stamps) {
        if (!r.ok()) {
            QList<CloudResult<QJsonArray>> failed;
            for (const CloudResult<CloudStamps> &each : stamps)
                failed.append(each.ok() ? CloudResult<QJsonArray>(QJsonArray())
                                        : CloudResult<QJsonArray>(each.error()));
            return takeFetched(p, failed);
        }
    }
    std::array<QStringList, 5> unknown;
    for (int i = 0; i < 5; ++i) {
        if (!since[i]) continue;
        auto found = p.tracking->unknownStamps(QLatin1String(TableNames[i]), stamps.at(i).value());
        if (!found) return p.unexpected(found.error());
        unknown[i] = found.value();
    }
    QList<SyncRemote::Request<QJsonArray>> reads;
    for (int i = 0; i < 5; ++i) {
        const QString table = QLatin1String(TableNames[i]);
        const QStringList wanted = unknown[i];
        // An empty id list alone would not tell these cases apart. With a note and 40 changed
        // rows, 3 of them with unknown stamps, 3 ids are fetched; with none unknown no request is
        // made; without a note the whole table is read.
        const bool whole = !since[i];
        reads.append(
            [table, wanted, whole](CloudClient &c, const QString &token, CloudCallback<QJsonArray> answer) {
                if (whole) return c.selectAll(table, token, std::move(answer));
                if (wanted.isEmpty()) return answer(QJsonArray());
                c.selectByIds(table, token, wanted, std::move(answer));
            });
    }
    return takeFetched(p, p.cloud.all(reads));
}

}  // namespace

// On success every slot of p.fetched is replaced, with an empty array where no ids are given.
// checkDeletions relies on this: its applyFetched then sees just the missed rows, not those
// already applied after the download.
bool fetchByIds(SyncPass &p, const std::array<QStringList, 5> &ids) {
    QList<SyncRemote::Request<QJsonArray>> reads;
    for (int i = 0; i < 5; ++i) {
        const QString table = QLatin1String(TableNames[i]);
        const QStringList &wanted = ids[i];
        reads.append([table, wanted](CloudClient &c, const QString &token, CloudCallback<QJsonArray> answer) {
            if (wanted.isEmpty()) return answer(QJsonArray());
            c.selectByIds(table, token, wanted, std::move(answer));
        });
    }
    return takeFetched(p, p.cloud.all(reads));
}

bool download(SyncPass &p) {
    QElapsedTimer started;
    started.start();
    bool read = false;
    if (p.full) {
        QList<SyncRemote::Request<QJsonArray>> reads;
        for (const char *table : TableNames) {
            reads.append([table](CloudClient &c, const QString &token, CloudCallback<QJsonArray> answer) {
                c.selectAll(QLatin1String(table), token, std::move(answer));
            });
        }
        read = takeFetched(p, p.cloud.all(reads));
    } else {
        read = readChanges(p);
    }
    if (!read) return false;
    // Used by saveNotes for a table without a server time: after a read of 3000 ms its note lies
    // 15000 ms before the newest modification time.
    p.readSpanMs = started.elapsed();
    // Held in the pass until saveNotes, its last step: a pass that fails earlier leaves the old
    // notes, so the same changes are read again.
    for (int i = 0; i < 5; ++i) p.readFrom[i] = p.cloud.client().readStartedAt(QLatin1String(TableNames[i]));
    return true;
}

}  // namespace vantrel::sync
