#include "taskdetaillinks.h"

#include "hostservices.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcUiLinks, "vantrel.ui")

namespace vantrel {

QList<NoteRun> splitNoteLinks(const QString &notes) {
    static const QRegularExpression link(QStringLiteral("(https?:\\/\\/[^\\s]+|www\\.[^\\s]+)"));
    QList<NoteRun> runs;
    qsizetype pos = 0;
    for (auto it = link.globalMatch(notes); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() > pos) runs.append({notes.mid(pos, m.capturedStart() - pos), {}});
        const QString text = m.captured();
        const QString target =
            text.startsWith(QLatin1String("www.")) ? QStringLiteral("https://") + text : text;
        runs.append({text, target});
        pos = m.capturedEnd();
    }
    if (pos < notes.size()) runs.append({notes.mid(pos), {}});
    return runs;
}

QVariantList noteRunsForQml(const QString &notes) {
    QVariantList out;
    for (const NoteRun &r : splitNoteLinks(notes))
        out.append(QVariantMap{{QStringLiteral("text"), r.text}, {QStringLiteral("target"), r.target}});
    return out;
}

bool openExternalUrl(HostServices *host, const QString &url) {
    const Status st = host ? host->openUrl(url) : checkOpenableUrl(url);
    if (!st.ok()) {
        qCWarning(lcUiLinks).noquote() << "Failed to open address:" << st.error();
        return false;
    }
    return host ? true : QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

}  // namespace vantrel
