#include "recordjson.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vantrel {

void appendJsonString(QString &out, const QString &s) {
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A surrogate without its partner cannot be written as UTF-8: escape it.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
            continue;
        }
        if (c.isSurrogate()) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            continue;
        }
        switch (c.unicode()) {
            case '"':
                out += QLatin1String("\\\"");
                break;
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '\b':
                out += QLatin1String("\\b");
                break;
            case '\f':
                out += QLatin1String("\\f");
                break;
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            case '\t':
                out += QLatin1String("\\t");
                break;
            default:
                if (c.unicode() < 0x20)
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                else
                    out += c;
        }
    }
    out += QLatin1Char('"');
}

namespace {

struct Member {
    const char *name = nullptr;
    const QString *text = nullptr;  // null when the member is a number or null
    qint64 number = 0;
    bool isNumber = false;
};

template <typename T>
void appendCompact(QString &out, const T &record) {
    std::array<Member, 16> members;
    std::size_t count = 0;
    visitJsonMembers(record, [&](const char *name, auto value) {
        Member &m = members[count++];
        m.name = name;
        if constexpr (std::is_same_v<decltype(value), qint64>) {
            m.number = value;
            m.isNumber = true;
        } else {
            m.text = value;
        }
    });
    // QJsonObject keeps its members in the order of their names.
    std::sort(members.begin(), members.begin() + count,
              [](const Member &a, const Member &b) { return std::strcmp(a.name, b.name) < 0; });
    out += QLatin1Char('{');
    for (std::size_t i = 0; i < count; ++i) {
        const Member &m = members[i];
        if (i > 0) out += QLatin1Char(',');
        out += QLatin1Char('"');
        out += QLatin1String(m.name);
        out += QLatin1String("\":");
        if (m.isNumber)
            out += QString::number(m.number);
        else if (m.text)
            appendJsonString(out, *m.text);
        else
            out += QLatin1String("null");
    }
    out += QLatin1Char('}');
}

}  // namespace

void appendCompactJson(QString &out, const Project &r) {
    appendCompact(out, r);
}
void appendCompactJson(QString &out, const Tag &r) {
    appendCompact(out, r);
}
void appendCompactJson(QString &out, const Task &r) {
    appendCompact(out, r);
}
void appendCompactJson(QString &out, const Subtask &r) {
    appendCompact(out, r);
}
void appendCompactJson(QString &out, const Attachment &r) {
    appendCompact(out, r);
}

}  // namespace vantrel
