// The first stage of every pass: the deletions made here go to the cloud.
#include "cloudlog.h"
#include "syncpass.h"
#include "syncremote.h"

namespace vantrel::sync {

// Deletes the tombstoned rows in the cloud one after the other; the
// tombstones whose delete succeeded go here, the others stay for the next
// pass (and keep the fetch from bringing their records back).
bool sendTombstones(SyncPass &p) {
    auto tombstones = p.records.getDeletedRecords();
    if (!tombstones) return p.unexpected(tombstones.error());
    const QList<DeletedRecord> &list = tombstones.value();
    if (list.isEmpty()) return true;
    qCInfo(lcSync).noquote()
        << QStringLiteral("[SyncEngine] Invio di %1 eliminazioni al cloud...").arg(list.size());
    QList<DeletedRecord> sent;
    std::array<QStringList, 5> confirmedGone;
    for (const DeletedRecord &t : list) {
        if (p.cancelled()) return p.stopped();
        if (!knownTable(t.table_name)) {
            // Can never succeed; keeping it would send it forever.
            qCWarning(lcSync).noquote()
                << "[SyncEngine] Dropped a deletion of an unknown table:" << t.table_name;
            sent.append(t);
            continue;
        }
        const CloudResult<Done> r = p.cloud.deleteRow(t.table_name, t.record_id);
        if (!r.ok()) {
            if (p.cancelled()) return p.stopped();
            qCWarning(lcSync).noquote() << QStringLiteral("[SyncEngine] Errore nell'eliminare %1 da %2:")
                                               .arg(t.record_id, t.table_name)
                                        << r.error().text();
            p.problem = problemOf(r.error());
            continue;
        }
        sent.append(t);
        ++p.summary.deleted;
        for (int i = 0; i < 5; ++i) {
            if (t.table_name == QLatin1String(TableNames[i])) confirmedGone[i].append(t.record_id);
        }
    }
    const Status st = p.write([&]() -> Status {
        if (p.tracking) {
            for (int i = 0; i < 5; ++i) {
                if (Status gone = p.tracking->unconfirm(QLatin1String(TableNames[i]), confirmedGone[i]);
                    !gone)
                    return gone;
            }
        }
        return p.records.removeDeletedRecords(sent);
    });
    if (!st) return p.unexpected(st.error());
    return true;
}

}  // namespace vantrel::sync
