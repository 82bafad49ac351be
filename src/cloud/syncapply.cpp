// The apply of the fetched rows, table by table. First the plan, from the
// fetched rows and the records the pass read, without the database: which
// rows to write here and which local records the cloud no longer has. Then
// the writes, a few records per transaction: inside it each record is looked
// at again, so a change saved since the pass read it (by the interface
// thread meanwhile, or by another process) is neither overwritten, revived
// nor removed.
#include "cloudlog.h"
#include "syncpass.h"

namespace vantrel::sync {

namespace {

// A record of the pass's lists by id is looked up this many ids at a time
// when its confirmation is written.
constexpr qsizetype ConfirmStep = 500;

template <typename T>
struct Write {
    T incoming;
    std::optional<T> read;  // the record as the pass read it
};

// Writes `w` unless a change here wins; what was written, as the database
// now holds it, goes to `stored`. Runs inside a transaction.
template <typename T>
Status writeOne(SyncPass &p, const Write<T> &w, QList<T> &stored) {
    const QString table = QLatin1String(Table<T>::name);
    auto here = Table<T>::find(p.records, w.incoming.id);
    if (!here) return failure(here.error());
    if (!here.value()) {
        // Deleted here after the pass read it: the tombstone carries that to
        // the cloud next time; do not bring it back. A pass of changes read
        // no record: the tombstone, looked at in this very transaction,
        // tells a deletion made since the apply began.
        if (w.read) return success();
        if (p.tracking) {
            auto tombstoned = p.tracking->tombstoned(table, w.incoming.id);
            if (!tombstoned) return failure(tombstoned.error());
            if (tombstoned.value()) return success();
        }
    } else {
        const T &current = *here.value();
        if (content(current) == content(w.incoming)) {
            // Already what the cloud holds: nothing to send either.
            if (p.tracking) return p.tracking->unmark(table, w.incoming.id);
            return success();
        }
        const bool givingWay = p.givingWay[Table<T>::index].contains(w.incoming.id);
        if (!p.full) {
            // Only the changes: a record marked here holds a change the cloud
            // has not taken yet (saved during the pass, or its upload
            // failed); it wins and goes with the next pass.
            auto marked = p.tracking->isMarked(table, w.incoming.id);
            if (!marked) return failure(marked.error());
            if (marked.value()) {
                if (p.upsertOk[Table<T>::index]) p.summary.localChangeKept = true;
                return success();
            }
        }
        const bool changedHere = p.full && (!w.read || !(*w.read == current));
        if (changedHere && !givingWay) {
            // A change made after the pass read the record: it wins and goes
            // up with the next pass.
            p.summary.localChangeKept = true;
            return success();
        }
        if (p.full && p.tracking && !givingWay) {
            // A change the cloud has not taken yet (its upsert failed): it
            // stays and goes again with the next pass.
            auto marked = p.tracking->isMarked(table, w.incoming.id);
            if (!marked) return failure(marked.error());
            if (marked.value()) return success();
        }
    }
    if (Status saved = Table<T>::save(p.records, w.incoming); !saved) {
        // A row whose parent is not here (deleted meanwhile on this device):
        // skipping it is better than failing every pass from now on.
        if (!saved.error().contains(QLatin1String("FOREIGN KEY constraint failed"))) return saved;
        qCInfo(lcSync).noquote() << "[SyncEngine] Skipped" << Table<T>::name << w.incoming.id
                                 << "(its parent is not here)";
        return success();
    }
    // What was just written is the cloud's copy: nothing to send.
    if (p.tracking) {
        if (Status st = p.tracking->unmark(table, w.incoming.id); !st) return st;
    }
    // Read back: the database gives the record its own timestamp.
    auto back = Table<T>::find(p.records, w.incoming.id);
    if (!back) return failure(back.error());
    if (back.value()) stored.append(*back.value());
    ++p.summary.received;
    return success();
}

// Removes `r`, gone from the cloud, unless it changed here meanwhile. Runs
// inside a transaction.
template <typename T>
Status removeOne(SyncPass &p, const T &r, RecordChanges &gone) {
    auto here = Table<T>::find(p.records, r.id);
    if (!here) return failure(here.error());
    if (!here.value()) return success();  // already gone
    if (!(*here.value() == r)) {          // changed meanwhile
        p.summary.localChangeKept = true;
        return success();
    }
    if (p.tracking && !p.givingWay[Table<T>::index].contains(r.id)) {
        // Changed here since the cloud confirmed it: kept, and sent again.
        auto marked = p.tracking->isMarked(QLatin1String(Table<T>::name), r.id);
        if (!marked) return failure(marked.error());
        if (marked.value()) return success();
    }
    auto removed = Table<T>::remove(p.records, r.id);
    if (!removed) return failure(removed.error());
    gone.addRemovals(removed.value());
    ++p.summary.removed;
    return success();
}

template <typename T>
bool applyTable(SyncPass &p) {
    const int i = Table<T>::index;
    const QString table = QLatin1String(Table<T>::name);

    // What is known here. Deletions not yet in the cloud (a failed delete,
    // or one made during the pass) must not be undone by the cloud's copy.
    QSet<QString> deletedHere;
    auto tombstones = p.records.getDeletedRecords();
    if (!tombstones) return p.unexpected(tombstones.error());
    for (const DeletedRecord &t : tombstones.value()) {
        if (t.table_name == table) deletedHere.insert(t.record_id);
    }
    // A full pass with tracking: the ids the cloud had confirmed.
    QSet<QString> confirmedNow;
    if (p.tracking && p.full) {
        QString after;
        while (true) {
            auto page = p.tracking->confirmedAfter(table, after, IdPage);
            if (!page) return p.unexpected(page.error());
            for (const QString &id : page.value()) confirmedNow.insert(id);
            if (page.value().size() < IdPage) break;
            after = page.value().constLast();
        }
    }
    if (const auto &hook = p.request.applyHook) {
        if (!p.onInterface([hook, table] { hook(table); })) return p.stopped();
    }

    // The plan.
    QList<T> &read = p.local<T>();
    QHash<QString, T> before;
    before.reserve(read.size());
    for (const T &r : std::as_const(read)) before.insert(r.id, r);
    // The ids of the fetched rows, with the cloud's stamp of each.
    SyncTracking::Stamps cloudIds;
    QList<Write<T>> writes;
    for (const QJsonValue &value : std::as_const(p.fetched[i])) {
        QJsonObject o = value.toObject();
        o.remove(QStringLiteral("user_id"));
        if (const QDateTime stamp = stampOf(o);
            stamp.isValid() && (!p.newest[i].isValid() || p.newest[i] < stamp))
            p.newest[i] = stamp;
        T incoming = Table<T>::fromJson(o);
        cloudIds.insert(incoming.id, o.value(QLatin1String("updated_at")).toString());
        if (deletedHere.contains(incoming.id)) continue;
        const auto known = before.constFind(incoming.id);
        // Nothing to write; a sample giving way still has its mark dropped
        // below (it was not sent).
        if (known != before.cend() && content(*known) == content(incoming) &&
            !p.givingWay[i].contains(incoming.id))
            continue;
        writes.append(
            {std::move(incoming), known == before.cend() ? std::nullopt : std::optional<T>(*known)});
    }
    p.fetched[i] = QJsonArray();  // the rows are read: their memory can go
    QList<T> removals;
    // With tracking: the local records the cloud lacks that it never
    // confirmed (they never got there and go again).
    QStringList resend;
    for (const T &r : std::as_const(read)) {
        if (cloudIds.contains(r.id)) continue;
        // Without tracking, a record the cloud lacks is gone there, unless
        // its upsert failed (then it never got there).
        if (p.givingWay[i].contains(r.id) || (!p.tracking && p.upsertOk[i])) {
            removals.append(r);
        } else if (p.tracking) {
            // Gone from the cloud: deleted there if the cloud had confirmed
            // it, otherwise it never got there and goes with the next pass.
            if (confirmedNow.contains(r.id))
                removals.append(r);
            else
                resend.append(r.id);
        }
    }
    before = {};
    read = {};

    // The writes, then the removals, a few records per transaction.
    for (qsizetype at = 0; at < writes.size(); at += Table<T>::writeStep) {
        QList<T> stored;
        const Status st = p.write([&]() -> Status {
            for (qsizetype k = at; k < std::min(writes.size(), at + Table<T>::writeStep); ++k) {
                if (Status one = writeOne(p, writes.at(k), stored); !one) return one;
            }
            return success();
        });
        if (!st) return p.unexpected(st.error());
        p.changes.wrote(stored);
        p.reportProgress();
    }
    for (qsizetype at = 0; at < removals.size(); at += Table<T>::writeStep) {
        RecordChanges gone;
        const Status st = p.write([&]() -> Status {
            for (qsizetype k = at; k < std::min(removals.size(), at + Table<T>::writeStep); ++k) {
                if (Status one = removeOne(p, removals.at(k), gone); !one) return one;
            }
            return success();
        });
        if (!st) return p.unexpected(st.error());
        p.changes.removed(gone);
    }
    if (!p.tracking) return true;

    // The cloud's ids as read are what it holds now.
    const QStringList confirming = cloudIds.keys();
    for (qsizetype at = 0; at < confirming.size(); at += ConfirmStep) {
        const QStringList slice = confirming.mid(at, ConfirmStep);
        for (const QString &id : slice) confirmedNow.remove(id);
        const Status st = p.write([&] { return p.tracking->confirm(table, slice, cloudIds); });
        if (!st) return p.unexpected(st.error());
    }
    // What is left of the ids confirmed before is gone from the cloud.
    const Status st = p.write([&]() -> Status {
        if (Status gone =
                p.tracking->unconfirm(table, QStringList(confirmedNow.cbegin(), confirmedNow.cend()));
            !gone)
            return gone;
        for (const QString &id : std::as_const(resend)) {
            auto here = Table<T>::find(p.records, id);
            if (!here) return failure(here.error());
            if (!here.value()) continue;
            if (Status marked = p.tracking->mark(table, id); !marked) return marked;
        }
        return success();
    });
    if (!st) return p.unexpected(st.error());
    return true;
}

}  // namespace

bool applyFetched(SyncPass &p) {
    return eachTable([&p](auto kind) {
        if (p.cancelled()) return p.stopped();
        return applyTable<typename decltype(kind)::type>(p);
    });
}

}  // namespace vantrel::sync
