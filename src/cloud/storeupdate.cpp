#include "storeupdate.h"

#include "appstore.h"
#include "synctables.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace vantrel {

namespace {

// The record as the database holds it now goes into `share` as written; a
// record no longer there goes as removed when the pass removed it (one the
// pass wrote and that is gone since was removed by this thread, whose store
// knows it already, or by another process, whose change the database's
// counter brings).
Status take(RecordStore &records, const TouchedRecord &t, RecordChanges &share) {
    return sync::withTable(t.table, [&](auto kind) -> Status {
        using T = typename decltype(kind)::type;
        auto now = sync::Table<T>::find(records, t.id);
        if (!now) return failure(now.error());
        if (now.value()) {
            T record = *std::move(now).value();
            if constexpr (std::is_same_v<T, Attachment>) record.content.reset();
            sync::Table<T>::written(share).append(std::move(record));
        } else if (t.removed) {
            removedIds<T>(share).insert(t.id);
        }
        return success();
    });
}

struct Update {
    QPointer<QObject> context;
    AppStore &store;
    RecordStore &records;
    ChangeSet touched;
    qsizetype next = 0;
    std::function<void(Status)> done;

    void turn(const std::shared_ptr<Update> &self) {
        QElapsedTimer spent;
        spent.start();
        RecordChanges share;
        const qsizetype end = std::min(touched.size(), next + StoreShare);
        for (; next < end && spent.elapsed() < StoreShareMs; ++next) {
            if (Status st = take(records, touched.at(next), share); !st) return done(st);
        }
        store.applyRecordChanges(std::move(share));
        if (next == touched.size()) return done(success());
        QTimer::singleShot(0, context.data(), [self] {
            if (self->context) self->turn(self);
        });
    }
};

}  // namespace

void updateStore(QObject *context, AppStore &store, RecordStore &records, ChangeSet changes,
                 std::function<void(Status)> done) {
    auto update =
        std::make_shared<Update>(Update{context, store, records, std::move(changes), 0, std::move(done)});
    if (update->touched.isEmpty()) return update->done(success());
    update->turn(update);
}

}  // namespace vantrel
