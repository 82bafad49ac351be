#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QString>
#include <QTimer>

namespace vantrel {

// The main window's first look while the program starts: the loading
// screen's turning ring above its text, drawn from C++ so that it needs
// neither the QML engine's modules nor the font database. The window shows
// it at once; the interface, built once the records are read, takes over
// from it. It fills its parent item, whichever that is.
class StartupScreen : public QQuickItem {
    Q_OBJECT
public:
    // `fontFile`: the font the text is drawn in, read directly.
    StartupScreen(QQuickItem *parent, const QString &text, const QString &fontFile);

    // What it draws, for the tests.
    [[nodiscard]] QRectF ringRect() const;
    [[nodiscard]] QRectF textRect() const;
    [[nodiscard]] const QImage &textImage() const { return m_text; }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void followParent();
    void render(qreal devicePixelRatio);

    QString m_textString;
    QString m_fontFile;
    QColor m_background;
    QColor m_ringColour;
    QColor m_textColour;
    qreal m_renderedRatio = 0;
    bool m_rendered = false;  // pictures not yet in nodes
    QImage m_ring;
    QImage m_text;
    QSizeF m_textSize;
    qreal m_angle = 0;
    QTimer m_turn;
    QList<QMetaObject::Connection> m_parentConnections;
};

}  // namespace vantrel
