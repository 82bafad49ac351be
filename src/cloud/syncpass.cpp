#include "syncpass.h"

#include "cloudlog.h"
#include "syncremote.h"

namespace vantrel {

using namespace sync;

namespace {

// The next read of a table's changes starts this long before the server's
// clock in the answer to this read's first page (or, without one, before the
// newest modification time read, less the time the read took): a request
// that stamped its rows before then and committed after the read began is
// still caught. The back end ends a request after a few seconds; two more
// allow for the time between the read and its answer.
constexpr qint64 ReadBackMs = 12000;

Status saveNotes(SyncPass &p) {
    if (!p.tracking) return success();
    return p.write([&]() -> Status {
        for (int i = 0; i < 5; ++i) {
            QDateTime since;
            if (p.readFrom[i].isValid())
                since = p.readFrom[i].addMSecs(-ReadBackMs);
            else if (p.newest[i].isValid())
                since = p.newest[i].addMSecs(-(ReadBackMs + p.readSpanMs));
            else
                continue;
            since = since.toUTC();
            if (Status st = p.tracking->setNote(sinceKey(TableNames[i]), since.toString(Qt::ISODateWithMs));
                !st)
                return st;
        }
        if (p.full)
            return p.tracking->setNote(FullAtKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        return success();
    });
}

// A full pass sends every record and reads every row: without a record of
// what the cloud holds (page storage, another user's or none), on the first
// pass after a sign-in, when asked for, and once a day to mend any drift.
// Otherwise only the changes travel. Answers whether the tracking starts
// over (every record marked first).
Result<bool> choosePass(SyncPass &p) {
    p.firstPass = p.request.firstPass;
    p.full = !p.tracking || p.request.fullRequested || p.firstPass;
    if (!p.tracking) return false;
    auto owner = p.tracking->owner();
    if (!owner) return failure(owner.error());
    if (owner.value() != p.request.userId || p.firstPass) {
        p.full = true;
        return true;
    }
    if (!p.full) {
        auto fullAt = p.tracking->note(FullAtKey);
        if (!fullAt) return failure(fullAt.error());
        const QDateTime last = QDateTime::fromString(fullAt.value().value_or(QString()), Qt::ISODate);
        const qint64 age = last.isValid() ? last.secsTo(QDateTime::currentDateTimeUtc()) : -1;
        p.full = age < 0 || age >= SyncEngine::FullPassEverySecs;
    }
    return false;
}

}  // namespace

QString problemOf(const CloudError &e) {
    if (e.code == SyncRemote::signedOut().code) return QStringLiteral("signed out");
    if (e.status == 0) return QStringLiteral("offline");
    if (e.status == 401 || e.status == 403) return QStringLiteral("not signed in");
    if (e.status >= 500) return QStringLiteral("server error");
    return QStringLiteral("refused by the server");
}

Status SyncPass::write(const std::function<Status()> &body) {
    const std::lock_guard held(control.writeLock);
    if (cancelled()) return failure(QStringLiteral("signed out"));
    return records.writeTogether(body);
}

bool SyncPass::stopped() {
    qCInfo(lcSync).noquote() << "[SyncEngine] Signed out during the pass: nothing more written";
    problem = QStringLiteral("signed out");
    return false;
}

bool SyncPass::unexpected(const QString &error) {
    if (cancelled()) return stopped();
    qCWarning(lcSync).noquote() << "[SyncEngine] Errore inaspettato durante la sincronizzazione:" << error;
    problem = QStringLiteral("local data could not be read or written");
    return false;
}

bool SyncPass::cloudFailed(const CloudError &error) {
    if (cancelled() || error.code == SyncRemote::signedOut().code) return stopped();
    problem = problemOf(error);
    return false;
}

// The pass, top to bottom. Deletions go first (a tombstone only once its
// delete succeeded); then the upload, the download and its apply, and (a
// pass of changes) the check for rows deleted in the cloud; the notes last.
bool runSyncPass(SyncPass &p) {
    qCInfo(lcSync).noquote() << "[SyncEngine] Avvio sincronizzazione cloud per utente:" << p.request.userId;
    const Result<bool> restart = choosePass(p);
    if (!restart) return p.unexpected(restart.error());
    qCInfo(lcSync).noquote() << (p.full ? "[SyncEngine] Full pass" : "[SyncEngine] Changes only");

    const auto stage = [&p](bool (*run)(SyncPass &)) { return p.cancelled() ? p.stopped() : run(p); };
    if (restart.value() && !stage(markEverything)) return false;
    if (!stage(sendTombstones)) return false;
    if (p.full) {
        if (!stage(readLocal) || !stage(findSamplesGivingWay)) return false;
        if (p.tracking && !stage(listGoneElsewhere)) return false;
        if (!stage(sendAll)) return false;
    } else if (!stage(sendChanges)) {
        return false;
    }
    if (!stage(download) || !stage(applyFetched)) return false;
    if (!p.full && !stage(checkDeletions)) return false;
    if (Status st = saveNotes(p); !st) return p.unexpected(st.error());
    qCInfo(lcSync).noquote() << "[SyncEngine] Sincronizzazione completata con successo.";
    return true;
}

}  // namespace vantrel
