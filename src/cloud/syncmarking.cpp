// The start of a full pass on the worker: the tracking starting over for a
// user (every record marked), and the local lists read, each table's marks
// before its records.
#include "syncpass.h"

#include <limits>

namespace vantrel::sync {

// Marks every record here for the first pass of a user, a step at a time,
// each step a transaction of its own, so the interface thread's writes wait
// for a step at most. Records changed meanwhile are marked by the triggers as
// ever (a later step may mark them again: they are sent all the same). A
// sign-out leaves the marking unfinished, and so no owner: the next sign-in
// starts over.
bool markEverything(SyncPass &p) {
    SyncTracking::Restart restart(*p.tracking, p.request.userId);
    while (true) {
        Result<bool> done = false;
        const Status st = p.write([&]() -> Status {
            done = restart.step(p.request.markStep);
            return done ? success() : failure(done.error());
        });
        if (!st) return p.unexpected(st.error());
        if (done.value()) return true;
        if (p.request.afterMarkStep && !p.onInterface(p.request.afterMarkStep)) return p.stopped();
        if (p.cancelled()) return p.stopped();
    }
}

namespace {

// Appends the table's local records to the pass's list, a page at a time by
// id. Page storage has no index to page by: its table is read whole at once.
template <typename T>
Status readRecords(SyncPass &p) {
    const int limit = !p.tracking                     ? std::numeric_limits<int>::max()
                      : std::is_same_v<T, Attachment> ? AttachmentReadPage
                                                      : ReadPage;
    QList<T> &list = p.local<T>();
    QString after;
    while (true) {
        auto page = Table<T>::readAfter(p.records, after, limit);
        if (!page) return failure(page.error());
        if (!page.value().isEmpty()) after = page.value().constLast().id;
        const bool last = page.value().size() < limit;
        list.append(std::move(page).value());
        if (last) return success();
    }
}

// Every mark of the table, before its records: a change saved after its mark
// was read and before its record is read is sent now and stays marked for
// the next pass.
Status readMarks(SyncPass &p, int table) {
    QHash<QString, qint64> &marks = p.marks[table];
    marks.clear();
    QString after;
    while (true) {
        auto page = p.tracking->marksAfter(QLatin1String(TableNames[table]), after, IdPage);
        if (!page) return failure(page.error());
        for (const SyncTracking::Mark &m : page.value()) marks.insert(m.id, m.change);
        if (page.value().size() < IdPage) return success();
        after = page.value().constLast().id;
    }
}

}  // namespace

bool readLocal(SyncPass &p) {
    return eachTable([&p](auto kind) {
        using T = typename decltype(kind)::type;
        if (p.cancelled()) return p.stopped();
        if (p.tracking) {
            if (Status st = readMarks(p, Table<T>::index); !st) return p.unexpected(st.error());
        }
        if (Status st = readRecords<T>(p); !st) return p.unexpected(st.error());
        return true;
    });
}

}  // namespace vantrel::sync
