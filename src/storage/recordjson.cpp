#include "recordjson.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel {

namespace {

// The records' text is written straight into the output's own storage:
// room for the worst case is made first, the unused rest cut off after.
// Thousands of records a second make one call per record, not one per piece.

// Every character as \uXXXX, and the quotes.
qsizetype jsonStringBound(const QString &s) {
    return 6 * s.size() + 2;
}

bool isPlain(char16_t c) {
    return c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c);
}

// The first character from `i` on that is not plain, or `size`. Attachments
// are tens of kilobytes of plain text: looked at eight characters at a time.
qsizetype skipPlain(const char16_t *src, qsizetype i, qsizetype size) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i backslash = _mm_set1_epi16(u'\\');
    const __m128i lastControl = _mm_set1_epi16(0x1f);
    const __m128i surrogateMask = _mm_set1_epi16(static_cast<short>(0xf800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xd800));
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        // A character up to 0x1f saturates to zero when 0x1f is taken away.
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(v, lastControl), _mm_setzero_si128());
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash)),
                         _mm_or_si128(control, _mm_cmpeq_epi16(_mm_and_si128(v, surrogateMask), surrogate)));
        if (_mm_movemask_epi8(special) != 0) break;
    }
#endif
    while (i < size && isPlain(src[i])) ++i;
    return i;
}

char16_t *writeJsonString(char16_t *dst, const QString &s) {
    static constexpr char16_t Hex[] = u"0123456789abcdef";
    *dst++ = u'"';
    const auto *src = reinterpret_cast<const char16_t *>(s.constData());
    const qsizetype size = s.size();
    qsizetype run = 0;  // start of the plain characters not yet copied
    const auto flush = [&](qsizetype to) {
        std::copy(src + run, src + to, dst);
        dst += to - run;
    };
    for (qsizetype i = skipPlain(src, 0, size); i < size; i = skipPlain(src, i, size)) {
        const char16_t c = src[i];
        // A surrogate with its partner is a character like any other.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(src[i + 1])) {
            i += 2;
            continue;
        }
        flush(i);
        run = ++i;
        *dst++ = u'\\';
        switch (c) {
            case u'"':
            case u'\\':
                *dst++ = c;
                break;
            case u'\b':
                *dst++ = u'b';
                break;
            case u'\f':
                *dst++ = u'f';
                break;
            case u'\n':
                *dst++ = u'n';
                break;
            case u'\r':
                *dst++ = u'r';
                break;
            case u'\t':
                *dst++ = u't';
                break;
            default:
                // Other control characters, and a surrogate without its
                // partner (which UTF-8 cannot carry).
                *dst++ = u'u';
                for (int shift = 12; shift >= 0; shift -= 4) *dst++ = Hex[(c >> shift) & 0xf];
        }
    }
    flush(size);
    *dst++ = u'"';
    return dst;
}

// As QString::number writes it.
constexpr qsizetype NumberBound = 20;

char16_t *writeNumber(char16_t *dst, qint64 n) {
    auto magnitude = static_cast<quint64>(n);
    if (n < 0) {
        *dst++ = u'-';
        magnitude = 0 - magnitude;
    }
    char16_t digits[NumberBound];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) *dst++ = digits[--count];
    return dst;
}

char16_t *writeText(char16_t *dst, const QString &s) {
    return std::copy(reinterpret_cast<const char16_t *>(s.constData()),
                     reinterpret_cast<const char16_t *>(s.constData()) + s.size(), dst);
}

// Makes room for `bound` more characters and hands `write` where they go;
// `write` answers where its text ended.
template <typename Write>
void appendRaw(QString &out, qsizetype bound, Write &&write) {
    const qsizetype start = out.size();
    out.resize(start + bound);
    auto *const base = reinterpret_cast<char16_t *>(out.data());
    const char16_t *end = write(base + start);
    out.resize(end - base);
}

}  // namespace

void appendJsonString(QString &out, const QString &s) {
    appendRaw(out, jsonStringBound(s), [&](char16_t *dst) { return writeJsonString(dst, s); });
}

namespace {

struct Member {
    const char *name = nullptr;
    const QString *text = nullptr;  // null when the member is a number or null
    qint64 number = 0;
    bool isNumber = false;
};

constexpr std::size_t MaxMembers = 16;
using Members = std::array<Member, MaxMembers>;

template <typename T>
std::size_t collectMembers(const T &record, Members &members) {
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
    return count;
}

// QJsonObject keeps its members in the order of their names. Each name is
// kept ready as its quoted key.
struct NameOrder {
    std::array<std::size_t, MaxMembers> index{};
    std::array<QString, MaxMembers> key;  // "name": of the member at index[i]
    std::size_t count = 0;
};

NameOrder sortedByName(const Members &members, std::size_t count) {
    NameOrder order;
    order.count = count;
    for (std::size_t i = 0; i < count; ++i) order.index[i] = i;
    std::sort(
        order.index.begin(), order.index.begin() + static_cast<std::ptrdiff_t>(count),
        [&](std::size_t a, std::size_t b) { return std::strcmp(members[a].name, members[b].name) < 0; });
    for (std::size_t i = 0; i < count; ++i)
        order.key[i] = QLatin1Char('"') + QLatin1String(members[order.index[i]].name) + QLatin1String("\":");
    return order;
}

// A record type's members come in one fixed order, created_at last and only
// when known: the two orders by name are worked out once, not per record.
template <typename T>
const NameOrder *knownOrder(std::size_t count) {
    static const std::array<NameOrder, 2> orders = [] {
        const auto orderOf = [](const T &record) {
            Members members;
            const std::size_t n = collectMembers(record, members);
            return sortedByName(members, n);
        };
        T stamped;
        stamped.created_at = QString();
        return std::array<NameOrder, 2>{orderOf(T()), orderOf(stamped)};
    }();
    for (const NameOrder &order : orders) {
        if (order.count == count) return &order;
    }
    return nullptr;
}

template <typename T>
void appendCompact(QString &out, const T &record) {
    Members members;
    const std::size_t count = collectMembers(record, members);
    const NameOrder *order = knownOrder<T>(count);
    NameOrder other;
    if (!order) {
        other = sortedByName(members, count);
        order = &other;
    }
    qsizetype bound = 2 + qsizetype(count);  // braces and commas
    for (std::size_t i = 0; i < count; ++i) {
        const Member &m = members[i];
        bound += order->key[i].size() + (m.isNumber ? NumberBound : m.text ? jsonStringBound(*m.text) : 4);
    }
    appendRaw(out, bound, [&](char16_t *dst) {
        *dst++ = u'{';
        for (std::size_t i = 0; i < count; ++i) {
            const Member &m = members[order->index[i]];
            if (i > 0) *dst++ = u',';
            dst = writeText(dst, order->key[i]);
            if (m.isNumber)
                dst = writeNumber(dst, m.number);
            else if (m.text)
                dst = writeJsonString(dst, *m.text);
            else
                dst = std::copy_n(u"null", 4, dst);
        }
        *dst++ = u'}';
        return dst;
    });
}

// The backup file's form: members in column order, one a line. A record
// sits at the document's third level and its members at the fourth, so each
// key is written with its line break and indentation. The keys are those of
// a record with every member (created_at, the only optional one, comes last).
template <typename T>
const std::array<QString, MaxMembers> &indentedKeys() {
    static const std::array<QString, MaxMembers> keys = [] {
        T stamped;
        stamped.created_at = QString();
        Members members;
        const std::size_t count = collectMembers(stamped, members);
        std::array<QString, MaxMembers> out;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = QLatin1String("\n      \"") + QLatin1String(members[i].name) + QLatin1String("\": ");
        return out;
    }();
    return keys;
}

template <typename T>
void appendIndented(QString &out, const T &record) {
    static constexpr char16_t Close[] = u"\n    }";
    constexpr qsizetype CloseSize = std::size(Close) - 1;
    Members members;
    const std::size_t count = collectMembers(record, members);
    const std::array<QString, MaxMembers> &keys = indentedKeys<T>();
    qsizetype bound = 1 + qsizetype(count) + CloseSize;  // brace, commas, closing line
    for (std::size_t i = 0; i < count; ++i) {
        const Member &m = members[i];
        bound += keys[i].size() + (m.isNumber ? NumberBound : m.text ? jsonStringBound(*m.text) : 4);
    }
    appendRaw(out, bound, [&](char16_t *dst) {
        *dst++ = u'{';
        for (std::size_t i = 0; i < count; ++i) {
            const Member &m = members[i];
            if (i > 0) *dst++ = u',';
            dst = writeText(dst, keys[i]);
            if (m.isNumber)
                dst = writeNumber(dst, m.number);
            else if (m.text)
                dst = writeJsonString(dst, *m.text);
            else
                dst = std::copy_n(u"null", 4, dst);
        }
        return std::copy_n(Close, CloseSize, dst);
    });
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

void appendIndentedJson(QString &out, const Project &r) {
    appendIndented(out, r);
}
void appendIndentedJson(QString &out, const Tag &r) {
    appendIndented(out, r);
}
void appendIndentedJson(QString &out, const Task &r) {
    appendIndented(out, r);
}
void appendIndentedJson(QString &out, const Subtask &r) {
    appendIndented(out, r);
}
void appendIndentedJson(QString &out, const Attachment &r) {
    appendIndented(out, r);
}

}  // namespace vantrel
