// Rows deleted in the cloud by another device. A full pass lists them before
// sending (so they are not sent back); a pass of changes compares each
// table's row count with the ids confirmed here, and only where they differ
// compares the ids.
#include "cloudlog.h"
#include "syncpass.h"
#include "syncremote.h"

namespace vantrel::sync {

namespace {

QList<CloudResult<QStringList>> readIds(SyncPass &p, const std::array<bool, 5> &wanted) {
    QList<SyncRemote::Request<QStringList>> reads;
    for (int i = 0; i < 5; ++i) {
        const QString table = QLatin1String(TableNames[i]);
        const bool read = wanted[i];
        reads.append([table, read](CloudClient &c, const QString &token, CloudCallback<QStringList> answer) {
            if (!read) return answer(QStringList());
            c.selectIds(table, token, std::move(answer));
        });
    }
    return p.cloud.all(reads);
}

bool failedRead(SyncPass &p, const CloudError &error) {
    if (!p.cancelled())
        qCWarning(lcSync).noquote() << "[SyncEngine] Errore nel caricamento dati da Supabase:"
                                    << error.text();
    return p.cloudFailed(error);
}

// Records the cloud confirmed once and no longer has: deleted here too,
// unless changed here since (then they go up again with the next pass).
template <typename T>
bool removeGone(SyncPass &p, const QStringList &ids) {
    const QString table = QLatin1String(Table<T>::name);
    SyncTracking &tracking = *p.tracking;
    for (qsizetype at = 0; at < ids.size(); at += Table<T>::writeStep) {
        RecordChanges gone;
        const Status st = p.write([&]() -> Status {
            for (qsizetype k = at; k < std::min(ids.size(), at + Table<T>::writeStep); ++k) {
                const QString &id = ids.at(k);
                if (Status un = tracking.unconfirm(table, {id}); !un) return un;
                auto here = Table<T>::find(p.records, id);
                if (!here) return failure(here.error());
                if (!here.value()) continue;
                auto marked = tracking.isMarked(table, id);
                if (!marked) return failure(marked.error());
                if (marked.value()) continue;
                auto removed = Table<T>::remove(p.records, id);
                if (!removed) return failure(removed.error());
                gone.addRemovals(removed.value());
                ++p.summary.removed;
            }
            return success();
        });
        if (!st) return p.unexpected(st.error());
        p.changes.removed(gone);
    }
    return true;
}

}  // namespace

bool listGoneElsewhere(SyncPass &p) {
    std::array<QStringList, 5> confirmed;
    std::array<bool, 5> any{};
    for (int i = 0; i < 5; ++i) {
        QString after;
        while (true) {
            auto page = p.tracking->confirmedAfter(QLatin1String(TableNames[i]), after, IdPage);
            if (!page) return p.unexpected(page.error());
            confirmed[i] += page.value();
            if (page.value().size() < IdPage) break;
            after = page.value().constLast();
        }
        any[i] = !confirmed[i].isEmpty();
    }
    if (std::find(any.cbegin(), any.cend(), true) == any.cend()) return true;
    const QList<CloudResult<QStringList>> ids = readIds(p, any);
    for (int i = 0; i < 5; ++i) {
        if (!ids.at(i).ok()) return failedRead(p, ids.at(i).error());
        const QSet<QString> cloud(ids.at(i).value().cbegin(), ids.at(i).value().cend());
        for (const QString &id : std::as_const(confirmed[i])) {
            if (!cloud.contains(id)) p.goneElsewhere[i].insert(id);
        }
    }
    return true;
}

// After the changes are applied: a table whose row count differs from the
// ids confirmed here has its ids compared. Ids gone from the cloud are
// deletions made elsewhere; ids never seen here are rows this device missed,
// fetched and applied now.
bool checkDeletions(SyncPass &p) {
    QList<SyncRemote::Request<qint64>> counts;
    for (const char *table : TableNames) {
        counts.append([table](CloudClient &c, const QString &token, CloudCallback<qint64> answer) {
            c.countRows(QLatin1String(table), token, std::move(answer));
        });
    }
    const QList<CloudResult<qint64>> rows = p.cloud.all(counts);
    std::array<bool, 5> differ{};
    for (int i = 0; i < 5; ++i) {
        if (!rows.at(i).ok()) return failedRead(p, rows.at(i).error());
        auto known = p.tracking->confirmedCount(QLatin1String(TableNames[i]));
        if (!known) return p.unexpected(known.error());
        differ[i] = known.value() != rows.at(i).value();
    }
    if (std::find(differ.cbegin(), differ.cend(), true) == differ.cend()) return true;

    const QList<CloudResult<QStringList>> ids = readIds(p, differ);
    for (const CloudResult<QStringList> &r : ids) {
        if (!r.ok()) return failedRead(p, r.error());
    }
    std::array<QStringList, 5> missed;
    for (int t = 0; t < 5; ++t) {
        if (!differ[t]) continue;
        if (p.cancelled()) return p.stopped();
        auto confirmed = p.tracking->confirmed(QLatin1String(TableNames[t]));
        if (!confirmed) return p.unexpected(confirmed.error());
        const QSet<QString> cloud(ids.at(t).value().cbegin(), ids.at(t).value().cend());
        QStringList goneIds;
        for (const QString &id : confirmed.value()) {
            if (!cloud.contains(id)) goneIds << id;
        }
        for (const QString &id : cloud) {
            if (!confirmed.value().contains(id)) missed[t] << id;
        }
        qCInfo(lcSync).noquote() << QStringLiteral(
                                        "[SyncEngine] %1: %2 deleted in the cloud, %3 not yet here")
                                        .arg(QLatin1String(TableNames[t]))
                                        .arg(goneIds.size())
                                        .arg(missed[t].size());
        if (goneIds.isEmpty()) continue;
        if (!withTable(t, [&](auto kind) { return removeGone<typename decltype(kind)::type>(p, goneIds); }))
            return false;
    }
    // The rows missed: read by id and applied as changes.
    return fetchByIds(p, missed) && applyFetched(p);
}

}  // namespace vantrel::sync
