/*
 * Paints the month grid's chips from the rows of a RowListModel and works out where each row's
 * chip lies. The setters ask for a repaint only when a value changed; `paint` then puts each shown
 * chip together from cached pieces: a face image per look, a laid-out title and a laid-out time. A
 * setter that changes what a cached piece was made from has to empty that cache, or stale pieces
 * would be drawn.
 */
#include "calendarchippainter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace vantrel {

namespace {

// Cut texts kept at most; past that the cache starts over.
constexpr qsizetype kMaxCachedTexts = 4000;

QString roleText(const QVariantMap &row, const char *key) {
    return row.value(QLatin1String(key)).toString();
}

}  // namespace

CalendarChipPainter::CalendarChipPainter(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setFontFamily(QString());
}

void CalendarChipPainter::setChips(RowListModel *chips) {
    if (m_chips == chips) return;
    // The lambdas below are tied to `this`, so this one call drops them all; without it a replaced
    // model would go on causing repaints.
    if (m_chips) disconnect(m_chips, nullptr, this, nullptr);
    m_chips = chips;
    if (m_chips) {
        const auto repaint = [this] { update(); };
        connect(m_chips, &QAbstractItemModel::dataChanged, this, repaint);
        connect(m_chips, &QAbstractItemModel::modelReset, this, repaint);
        connect(m_chips, &QAbstractItemModel::rowsInserted, this, repaint);
        connect(m_chips, &QAbstractItemModel::rowsRemoved, this, repaint);
    }
    Q_EMIT chipsChanged();
    update();
}

void CalendarChipPainter::setCellWidth(qreal width) {
    if (qFuzzyCompare(m_cellWidth, width)) return;
    m_cellWidth = width;
    // The size is not part of a face's key, so faces of the old width have to go. Titles may stay:
    // their key holds the width.
    m_faces.clear();
    Q_EMIT layoutChanged();
    update();
}

void CalendarChipPainter::setDraggedTaskId(const QString &id) {
    if (m_draggedTaskId == id) return;
    m_draggedTaskId = id;
    Q_EMIT lookChanged();
    update();
}

void CalendarChipPainter::setHoveredChip(int row) {
    if (m_hoveredChip == row) return;
    m_hoveredChip = row;
    Q_EMIT lookChanged();
    update();
}

void CalendarChipPainter::setFocusedChip(int row) {
    if (m_focusedChip == row) return;
    m_focusedChip = row;
    Q_EMIT lookChanged();
    update();
}

void CalendarChipPainter::setFontFamily(const QString &family) {
    if (family == m_fontFamily && !m_titleFont.family().isEmpty()) return;
    m_fontFamily = family;
    m_titleFont = QFont(family);
    m_titleFont.setPixelSize(9);
    m_titleFont.setWeight(QFont::Medium);
    m_doneFont = m_titleFont;
    m_doneFont.setStrikeOut(true);
    m_timeFont = QFont(family);
    m_timeFont.setPointSizeF(5.6);  // 7.5 px at 96 dpi
    // Cached texts were cut and laid out with the old fonts, and their keys do not name a font.
    m_titles.clear();
    m_times.clear();
    Q_EMIT lookChanged();
    update();
}

void CalendarChipPainter::setColour(QColor &member, const QColor &c) {
    if (member == c) return;
    member = c;
    // Face and border colours are painted into the images; the text colours merely share this
    // path.
    m_faces.clear();
    Q_EMIT lookChanged();
    update();
}

// The row number alone gives the spot. Row 25 is cell 8 (25 / 3), place 1, so the second column of
// the second week; with cells 100 px wide that is x = 106 + 8 = 114, y = 110 + 29 + 21 = 160, and
// a chip 84 by 18.
QRectF CalendarChipPainter::chipRect(int row) const {
    const int cell = row / kPlaces;
    const int place = row % kPlaces;
    const int weekRow = cell / kColumns;
    return {(cell % kColumns) * (m_cellWidth + kSpacing) + kInset,
            weekRow * (kCellHeight + kSpacing) + kTop + place * kStep, m_cellWidth - 2 * kInset, kHeight};
}

const QStaticText &CalendarChipPainter::titleText(const QString &title, qreal width, bool done) {
    // The width counts in quarter pixels: 70 and 70.1 both give 280 and share an entry, 70.2 gives
    // 281. The control character tells a struck-through title from a plain one and keeps the
    // title's own digits apart from the width.
    const QString key = title + QChar(done ? u'\x1e' : u'\x1f') + QString::number(qRound(width * 4));
    auto it = m_titles.find(key);
    if (it != m_titles.end()) return *it;
    if (m_titles.size() >= kMaxCachedTexts) m_titles.clear();
    const QFont &font = done ? m_doneFont : m_titleFont;
    QStaticText text(QFontMetricsF(font).elidedText(title, Qt::ElideRight, width));
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), font);
    // The reference points into the hash and holds only until the next insertion or clearing, so
    // callers draw with it at once.
    return *m_titles.insert(key, text);
}

const QStaticText &CalendarChipPainter::timeText(const QString &time) {
    auto it = m_times.find(time);
    if (it != m_times.end()) return *it;
    if (m_times.size() >= kMaxCachedTexts) m_times.clear();
    QStaticText text(time);
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), m_timeFont);
    return *m_times.insert(time, text);
}

const QImage &CalendarChipPainter::faceImage(bool hovered, bool focused, bool dragged, QSizeF size,
                                             qreal ratio) {
    // One bit per look, eight images at most: hovered and focused gives 1 + 2 = 3. The ratio is
    // checked beside the key, so a change of screen scale replaces the image.
    const int key = (hovered ? 1 : 0) | (focused ? 2 : 0) | (dragged ? 4 : 0);
    auto it = m_faces.find(key);
    if (it != m_faces.end() && qFuzzyCompare(it->devicePixelRatio(), ratio)) return *it;
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(QPointF(0, 0), size);
    p.setPen(Qt::NoPen);
    p.setBrush(hovered ? m_hoveredFace : m_face);
    p.drawRoundedRect(r, 4, 4);
    // The border inside the chip: the keyboard's ring is wider, a dragged
    // chip has a dashed one instead.
    const qreal borderWidth = focused ? 2 : (dragged ? 0 : 1);
    if (borderWidth > 0) {
        // A pen is centred on its path, so the path moves in by half the width and its radius
        // shrinks as much: the 2 px ring runs 1 px inside with radius 3, its outer side on the
        // face's edge.
        const qreal half = borderWidth / 2;
        p.setPen(QPen(focused ? m_focusBorder : m_border, borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(half, half, -half, -half), 4 - half, 4 - half);
    }
    if (dragged) {
        QPen dash(m_dragBorder, 1);
        dash.setDashPattern({4, 3});
        p.setPen(dash);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.end();
    return *m_faces.insert(key, image);
}

void CalendarChipPainter::paint(QPainter *painter) {
    if (!m_chips || m_cellWidth <= 2 * kInset) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QList<QVariantMap> &rows = m_chips->rows();
    for (int row = 0; row < rows.size(); ++row) {
        const QVariantMap &chip = rows.at(row);
        if (!chip.value(QStringLiteral("shown")).toBool()) continue;
        const QRectF r = chipRect(row);
        const QString taskId = roleText(chip, "taskId");
        // Matched by task, not by row: every shown chip of a recurring task fades while one is
        // dragged.
        const bool dragged = !m_draggedTaskId.isEmpty() && taskId == m_draggedTaskId;
        const bool focused = row == m_focusedChip;
        const bool done = chip.value(QStringLiteral("completed")).toBool();
        painter->setOpacity(dragged ? 0.4 : 1.0);

        painter->drawImage(r.topLeft(), faceImage(row == m_hoveredChip, focused, dragged, r.size(), ratio));
        // The coloured left edge.
        painter->fillRect(QRectF(r.left(), r.top() + 1, 3, r.height() - 2), QColor(roleText(chip, "edge")));

        // Time at the right, the title in what is left.
        const QString time = roleText(chip, "time");
        // A chip from 114 to 198 ends its time at 194; a time 20 px wide starts at 174 and leaves
        // the title 121 to 171, that is 50 px.
        qreal right = r.right() - 4;
        if (!time.isEmpty()) {
            const QStaticText &t = timeText(time);
            const QSizeF size = t.size();
            painter->setFont(m_timeFont);
            painter->setPen(m_timeColor);
            painter->drawStaticText(QPointF(right - size.width(), r.center().y() - size.height() / 2), t);
            right -= size.width() + 3;
        }
        const qreal left = r.left() + 7;
        if (right > left) {
            const QStaticText &t = titleText(roleText(chip, "title"), right - left, done);
            painter->setFont(done ? m_doneFont : m_titleFont);
            painter->setPen(done ? m_doneColor : m_titleColor);
            painter->drawStaticText(QPointF(left, r.center().y() - t.size().height() / 2), t);
        }
    }
    painter->setOpacity(1.0);
}

}  // namespace vantrel
