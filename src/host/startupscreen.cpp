/*
 * Draws a turning ring and a line of text with scene graph nodes. A timer advances the angle and
 * asks for an update; updatePaintNode then has render paint both pictures if the pixel ratio
 * changed, and places them. A turn changes only a matrix, so the pictures and their textures are
 * kept from frame to frame. The node tree has a fixed shape, a background holding the ring's
 * transform and then the text, and later updates find the nodes by that order.
 */
#include "startupscreen.h"

#include "theme.h"

#include <QGlyphRun>
#include <QPainter>
#include <QQuickWindow>
#include <QRawFont>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTransformNode>

#include <cmath>

namespace vantrel {

namespace {
// The same look as LoadingScreen.qml: a 32 px ring with a 2 px stroke, its
// top quarter open, turning once a second; 12 px below it the text in
// Inter Semi Bold 12 px; both centred as one column.
constexpr qreal RingSize = 32;
constexpr qreal RingStroke = 2;
constexpr qreal Spacing = 12;
constexpr qreal TextPixelSize = 12;
constexpr int TurnIntervalMs = 16;
constexpr qreal DegreesPerSecond = 360;
}  // namespace

StartupScreen::StartupScreen(QQuickItem *parent, const QString &text, const QString &fontFile)
    : QQuickItem(parent),
      m_textString(text),
      m_fontFile(fontFile),
      m_background(namedShade(QStringLiteral("zinc"), 950)),
      m_ringColour(namedShade(QStringLiteral("indigo"), 600)),
      m_textColour(namedShade(QStringLiteral("zinc"), 500)) {
    // Without this flag the scene graph does not call updatePaintNode and nothing is drawn.
    setFlag(ItemHasContents);
    setObjectName(QStringLiteral("startupScreen"));
    // The parent was set in the base constructor, when this class's itemChange could not be
    // reached yet, so the first parent is taken up here.
    followParent();
    m_turn.setInterval(TurnIntervalMs);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        // One tick adds 360 * 16 / 1000 = 5.76 degrees, so 62.5 ticks make a turn; fmod keeps the
        // angle below 360.
        m_angle = std::fmod(m_angle + DegreesPerSecond * TurnIntervalMs / 1000.0, 360.0);
        update();
    });
    m_turn.start();
}

void StartupScreen::followParent() {
    // The former parent is let go first, or its resizing would still change this item's size.
    for (const QMetaObject::Connection &c : std::as_const(m_parentConnections)) disconnect(c);
    m_parentConnections.clear();
    QQuickItem *parent = parentItem();
    if (!parent) return;
    const auto fit = [this, parent] { setSize(parent->size()); };
    m_parentConnections = {connect(parent, &QQuickItem::widthChanged, this, fit),
                           connect(parent, &QQuickItem::heightChanged, this, fit)};
    // The signals tell only of later changes, so the present size is taken now.
    fit();
}

// Centres ring and text as one column. In an 800 x 600 item with a text of 100 x 15 the column is
// 100 wide and 32 + 12 + 15 = 59 high, so it starts at (350, 270.5) and the ring at x = 384. It
// relies on the text size that render sets.
QRectF StartupScreen::ringRect() const {
    const qreal columnWidth = std::max(RingSize, m_textSize.width());
    const qreal columnHeight = RingSize + Spacing + m_textSize.height();
    const QPointF column((width() - columnWidth) / 2, (height() - columnHeight) / 2);
    return {column.x() + (columnWidth - RingSize) / 2, column.y(), RingSize, RingSize};
}

QRectF StartupScreen::textRect() const {
    const QRectF ring = ringRect();
    return {ring.center().x() - m_textSize.width() / 2, ring.bottom() + Spacing, m_textSize.width(),
            m_textSize.height()};
}

// Both pictures at the window's pixel ratio. The text is set from the font
// file's own glyphs and advances: the font database (fontconfig) is not
// needed for it, so it is not set up before the first frame.
void StartupScreen::render(qreal devicePixelRatio) {
    // The stored ratio starts at 0, which matches no real one, so the first call paints.
    if (qFuzzyCompare(devicePixelRatio, m_renderedRatio)) return;
    m_renderedRatio = devicePixelRatio;
    m_rendered = true;

    const int ringPixels = int(std::ceil(RingSize * devicePixelRatio));
    m_ring = QImage(ringPixels, ringPixels, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter below work in logical units: at a ratio of 1.5 the picture has 48 pixels
    // but is still drawn as 32 wide.
    m_ring.setDevicePixelRatio(devicePixelRatio);
    m_ring.fill(Qt::transparent);
    {
        QPainter p(&m_ring);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_ringColour, RingStroke, Qt::SolidLine, Qt::FlatCap));
        // A pen covers half its width on both sides of the line; moving the arc in by 1 px keeps
        // the stroke within the picture.
        const qreal inset = RingStroke / 2;
        // From the upper right, clockwise round the bottom to the upper left.
        p.drawArc(QRectF(inset, inset, RingSize - RingStroke, RingSize - RingStroke), 45 * 16, -270 * 16);
    }

    m_text = QImage();
    m_textSize = {};
    // The font is sized in device pixels, 24 for a ratio of 2, so the advances and the picture's
    // size below are too. The picture therefore gets its ratio only after it is painted.
    const QRawFont font(m_fontFile, TextPixelSize * devicePixelRatio);
    // An unusable font or an empty text leaves the text picture null, and only the ring is shown.
    if (!font.isValid() || m_textString.isEmpty()) return;
    const QList<quint32> glyphs = font.glyphIndexesForString(m_textString);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal x = 0;
    for (const QPointF &advance : advances) {
        // A glyph's position is on its baseline, which lies the ascent below the picture's top.
        positions.append(QPointF(x, font.ascent()));
        x += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    const QSize pixels(int(std::ceil(x)), int(std::ceil(font.ascent() + font.descent())));
    if (pixels.isEmpty()) return;
    m_text = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_text.fill(Qt::transparent);
    {
        QPainter p(&m_text);
        p.setPen(m_textColour);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
    // Back to logical units for the layout: 150 x 30 pixels at a ratio of 2 count as 75 x 15.
    m_textSize = QSizeF(pixels) / devicePixelRatio;
    m_text.setDevicePixelRatio(devicePixelRatio);
}

void StartupScreen::itemChange(ItemChange change, const ItemChangeData &value) {
    if (change == ItemDevicePixelRatioHasChanged) update();
    if (change == ItemParentHasChanged) followParent();
    QQuickItem::itemChange(change, value);
}

QSGNode *StartupScreen::updatePaintNode(QSGNode *old, UpdatePaintNodeData * /*data*/) {
    QQuickWindow *view = window();
    if (!view) {
        delete old;
        return nullptr;
    }
    render(view->effectiveDevicePixelRatio());
    if (m_rendered) {
        // New pictures (the first, or another pixel ratio): new nodes.
        m_rendered = false;
        // The child nodes go with the background, and the textures with the image nodes that own
        // them.
        delete old;
        old = nullptr;
    }

    // Background, then the turning ring, then the text.
    auto *background = static_cast<QSGRectangleNode *>(old);
    if (!background) {
        background = view->createRectangleNode();
        background->setColor(m_background);
        auto *turn = new QSGTransformNode;
        QSGImageNode *ring = view->createImageNode();
        ring->setOwnsTexture(true);
        ring->setFiltering(QSGTexture::Linear);
        turn->appendChildNode(ring);
        background->appendChildNode(turn);
        QSGImageNode *text = view->createImageNode();
        text->setOwnsTexture(true);
        background->appendChildNode(text);
    }
    background->setRect(boundingRect());

    auto *turn = static_cast<QSGTransformNode *>(background->firstChild());
    auto *ring = static_cast<QSGImageNode *>(turn->firstChild());
    auto *text = static_cast<QSGImageNode *>(turn->nextSibling());
    // Only fresh nodes lack a texture, so a picture is uploaded once and not for every frame.
    if (!ring->texture() && !m_ring.isNull()) ring->setTexture(view->createTextureFromImage(m_ring));
    if (!text->texture() && !m_text.isNull()) text->setTexture(view->createTextureFromImage(m_text));

    const QRectF ringArea = ringRect();
    QTransform matrix;
    matrix.translate(ringArea.center().x(), ringArea.center().y());
    matrix.rotate(m_angle);
    // The steps act on the ring in reverse order: its middle moves to the origin, it is turned
    // there, then it is carried to its place. Otherwise it would swing round its corner.
    matrix.translate(-RingSize / 2, -RingSize / 2);
    turn->setMatrix(QMatrix4x4(matrix));
    ring->setRect(QRectF(0, 0, RingSize, RingSize));
    if (text->texture()) {
        // Whole pixels, so the text is not resampled.
        const QRectF area = textRect();
        text->setRect(QRectF(std::round(area.x()), std::round(area.y()), area.width(), area.height()));
    }
    return background;
}

}  // namespace vantrel
