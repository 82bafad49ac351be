// The upload: a full pass sends every record it read (but those giving way
// and those deleted elsewhere), a pass of changes the marked records. Rows go
// SendBatch at a time; once the cloud took a batch, the marks of the records
// not changed again since go, and the stamps it gave them are kept.
#include "cloudlog.h"
#include "syncpass.h"
#include "syncremote.h"

namespace vantrel::sync {

namespace {

// A refused upsert: logged, and the table's records stay here in this pass
// (a full pass) or stay marked for the next one.
template <typename T>
bool sendFailed(SyncPass &p, const CloudError &error) {
    if (p.cancelled() || error.code == SyncRemote::signedOut().code) return p.stopped();
    qCWarning(lcSync).noquote() << Table<T>::sendError << error.text();
    p.upsertOk[Table<T>::index] = false;
    p.problem = problemOf(error);
    return true;
}

QJsonObject rowOf(const SyncPass &p, const auto &record) {
    QJsonObject o = toJson(record);
    o.insert(QStringLiteral("user_id"), p.request.userId);
    return o;
}

// A full pass: the table's records in batches. A failed batch ends the
// table's sending: its records stay here (see the apply).
template <typename T>
bool sendTable(SyncPass &p) {
    const int i = Table<T>::index;
    const QList<T> &list = p.local<T>();
    const QString table = QLatin1String(Table<T>::name);
    qsizetype at = 0;
    while (at < list.size()) {
        if (p.cancelled()) return p.stopped();
        QJsonArray rows;
        // What the cloud confirms once the batch is taken: marked records by
        // their change number, the others by id.
        QList<SyncTracking::Mark> sentMarks;
        QStringList sentIds;
        qsizetype weight = 0;
        for (; at < list.size() && weight < SendBatch; ++at) {
            const T &r = list.at(at);
            if (p.givingWay[i].contains(r.id)) continue;
            const auto mark = p.marks[i].constFind(r.id);
            // Deleted on another device and not changed here since: it goes
            // here too (see the apply), it is not sent back.
            if (mark == p.marks[i].cend() && p.goneElsewhere[i].contains(r.id)) continue;
            if (mark != p.marks[i].cend())
                sentMarks.append({r.id, *mark});
            else
                sentIds.append(r.id);
            weight += Table<T>::weight(r);
            rows.append(rowOf(p, r));
        }
        if (rows.isEmpty()) break;
        const CloudResult<CloudStamps> sent = p.cloud.upsertRows(table, rows);
        if (!sent.ok()) return sendFailed<T>(p, sent.error());
        if (p.tracking) {
            const Status st = p.write([&]() -> Status {
                if (Status marks = p.tracking->confirmSent(table, sentMarks, sent.value()); !marks)
                    return marks;
                return p.tracking->confirm(table, sentIds, sent.value());
            });
            if (!st) return p.unexpected(st.error());
        }
        p.summary.sent += static_cast<int>(rows.size());
        p.reportProgress();
    }
    return true;
}

// A pass of changes: the marked records of a table, each looked up by id as
// its batch is built.
template <typename T>
bool sendMarked(SyncPass &p) {
    const QString table = QLatin1String(Table<T>::name);
    auto marks = p.tracking->marks(table);
    if (!marks) return p.unexpected(marks.error());
    const QList<SyncTracking::Mark> &all = marks.value();
    qsizetype at = 0;
    while (at < all.size()) {
        if (p.cancelled()) return p.stopped();
        QJsonArray rows;
        QList<SyncTracking::Mark> sent;
        qsizetype weight = 0;
        for (; at < all.size() && weight < SendBatch; ++at) {
            const SyncTracking::Mark &m = all.at(at);
            auto here = Table<T>::find(p.records, m.id);
            if (!here) return p.unexpected(here.error());
            if (!here.value()) continue;  // deleted since: its tombstone tells the cloud
            weight += Table<T>::weight(*here.value());
            rows.append(rowOf(p, *here.value()));
            sent.append(m);
        }
        if (rows.isEmpty()) break;
        const CloudResult<CloudStamps> answer = p.cloud.upsertRows(table, rows);
        // The records stay marked and go with the next pass.
        if (!answer.ok()) return sendFailed<T>(p, answer.error());
        // The stamps the cloud gave them: the next read of changes knows
        // these rows and does not take them whole again.
        const Status st = p.write([&] { return p.tracking->confirmSent(table, sent, answer.value()); });
        if (!st) return p.unexpected(st.error());
        p.summary.sent += static_cast<int>(rows.size());
        p.reportProgress();
    }
    return true;
}

}  // namespace

bool sendAll(SyncPass &p) {
    return eachTable([&p](auto kind) { return sendTable<typename decltype(kind)::type>(p); });
}

bool sendChanges(SyncPass &p) {
    return eachTable([&p](auto kind) { return sendMarked<typename decltype(kind)::type>(p); });
}

}  // namespace vantrel::sync
