/*
 * Finds web links in a task's notes with a regular expression and returns the notes as runs of
 * text, once as a C++ list and once as maps for QML.
 */
#include "taskdetaillinks.h"

#include <QRegularExpression>
#include <QVariantMap>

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
    // The text after the last link; without a link this is the whole note, and empty notes give no
    // runs.
    if (pos < notes.size()) runs.append({notes.mid(pos), {}});
    return runs;
}

QVariantList noteRunsForQml(const QString &notes) {
    QVariantList out;
    for (const NoteRun &r : splitNoteLinks(notes))
        out.append(QVariantMap{{QStringLiteral("text"), r.text}, {QStringLiteral("target"), r.target}});
    return out;
}

}  // namespace vantrel
