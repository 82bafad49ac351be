// The first pass after a sign-in: records still exactly as seeded must not
// overwrite or revive what the user keeps in the cloud.
#include "cloudlog.h"
#include "syncpass.h"
#include "syncremote.h"

#include <QHash>

namespace vantrel::sync {

namespace {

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

}  // namespace

bool findSamplesGivingWay(SyncPass &p) {
    if (!p.firstPass) return true;
    QHash<QString, SampleSet> cache;
    QSet<QString> sampleIds;
    for (const QString &language : sampleLanguages()) {
        const SampleSet set = sampleRecords(language, QDateTime::currentDateTimeUtc());
        for (const Project &r : set.projects) sampleIds.insert(r.id);
        for (const Tag &r : set.tags) sampleIds.insert(r.id);
        for (const Task &r : set.tasks) sampleIds.insert(r.id);
        for (const Subtask &r : set.subtasks) sampleIds.insert(r.id);
    }
    std::array<QSet<QString>, 5> untouched;
    bool any = false;
    eachTable([&](auto kind) {
        using T = typename decltype(kind)::type;
        for (const T &r : p.local<T>()) {
            if (untouchedSample(r, sampleIds, cache)) untouched[Table<T>::index].insert(r.id);
        }
        any = any || !untouched[Table<T>::index].isEmpty();
        return true;
    });
    if (!any) return true;

    // Does the user's cloud already hold data? Then the samples give way.
    QList<SyncRemote::Request<QJsonArray>> reads;
    for (const char *table : TableNames) {
        reads.append([table](CloudClient &c, const QString &token, CloudCallback<QJsonArray> answer) {
            c.selectAll(QLatin1String(table), token, std::move(answer));
        });
    }
    bool holdsData = false;
    for (const CloudResult<QJsonArray> &r : p.cloud.all(reads)) {
        if (!r.ok()) {
            if (!p.cancelled())
                qCWarning(lcSync).noquote()
                    << "[SyncEngine] Errore nel caricamento dati da Supabase:" << r.error().text();
            return p.cloudFailed(r.error());
        }
        holdsData = holdsData || !r.value().isEmpty();
    }
    if (holdsData) p.givingWay = untouched;
    return true;
}

}  // namespace vantrel::sync
