#pragma once

#include "rowlistmodel.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QStaticText>

namespace vantrel {

// Draws every chip of the month grid in one go: face, coloured edge, title
// and time, the hovered face, the keyboard's ring and the dragged look. Each
// chip is also an item of its own in QML (empty: its accessible name, its
// place in the Tab chain and its gestures), but what is seen of all of them
// is this one picture, so a new month repaints one picture instead of a
// hundred small ones. The chips come from CalendarModel::chips (three
// places per cell, cell by cell); the grid's measures come from QML.
class CalendarChipPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::RowListModel *chips READ chips WRITE setChips NOTIFY chipsChanged)
    Q_PROPERTY(qreal cellWidth MEMBER m_cellWidth WRITE setCellWidth NOTIFY layoutChanged)
    Q_PROPERTY(QString draggedTaskId MEMBER m_draggedTaskId WRITE setDraggedTaskId NOTIFY lookChanged)
    Q_PROPERTY(int hoveredChip MEMBER m_hoveredChip WRITE setHoveredChip NOTIFY lookChanged)
    Q_PROPERTY(int focusedChip MEMBER m_focusedChip WRITE setFocusedChip NOTIFY lookChanged)
    Q_PROPERTY(QString fontFamily MEMBER m_fontFamily WRITE setFontFamily NOTIFY lookChanged)
    // Colours, from the theme.
    Q_PROPERTY(QColor face MEMBER m_face WRITE setFace NOTIFY lookChanged)
    Q_PROPERTY(QColor hoveredFace MEMBER m_hoveredFace WRITE setHoveredFace NOTIFY lookChanged)
    Q_PROPERTY(QColor border MEMBER m_border WRITE setBorder NOTIFY lookChanged)
    Q_PROPERTY(QColor focusBorder MEMBER m_focusBorder WRITE setFocusBorder NOTIFY lookChanged)
    Q_PROPERTY(QColor dragBorder MEMBER m_dragBorder WRITE setDragBorder NOTIFY lookChanged)
    Q_PROPERTY(QColor titleColor MEMBER m_titleColor WRITE setTitleColor NOTIFY lookChanged)
    Q_PROPERTY(QColor doneColor MEMBER m_doneColor WRITE setDoneColor NOTIFY lookChanged)
    Q_PROPERTY(QColor timeColor MEMBER m_timeColor WRITE setTimeColor NOTIFY lookChanged)

public:
    // The month's measures: cells 104 px high, 6 apart, seven a row; a
    // cell's chips start 29 px below its top, 8 px in, 18 px high every 21 px.
    static constexpr qreal kCellHeight = 104;
    static constexpr qreal kSpacing = 6;
    static constexpr int kColumns = 7;
    static constexpr int kPlaces = 3;
    static constexpr qreal kInset = 8;
    static constexpr qreal kTop = 29;
    static constexpr qreal kStep = 21;
    static constexpr qreal kHeight = 18;

    explicit CalendarChipPainter(QQuickItem *parent = nullptr);

    [[nodiscard]] RowListModel *chips() const { return m_chips; }
    void setChips(RowListModel *chips);
    void setCellWidth(qreal width);
    void setDraggedTaskId(const QString &id);
    void setHoveredChip(int row);
    void setFocusedChip(int row);
    void setFontFamily(const QString &family);
    void setFace(const QColor &c) { setColour(m_face, c); }
    void setHoveredFace(const QColor &c) { setColour(m_hoveredFace, c); }
    void setBorder(const QColor &c) { setColour(m_border, c); }
    void setFocusBorder(const QColor &c) { setColour(m_focusBorder, c); }
    void setDragBorder(const QColor &c) { setColour(m_dragBorder, c); }
    void setTitleColor(const QColor &c) { setColour(m_titleColor, c); }
    void setDoneColor(const QColor &c) { setColour(m_doneColor, c); }
    void setTimeColor(const QColor &c) { setColour(m_timeColor, c); }

    // Where the chip of model row `row` is drawn, in this item.
    Q_INVOKABLE [[nodiscard]] QRectF chipRect(int row) const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void chipsChanged();
    void layoutChanged();
    void lookChanged();

private:
    void setColour(QColor &member, const QColor &c);
    // A title cut to `width` (with an ellipsis), laid out once per text and
    // width: most titles come back on the next month or the one after.
    const QStaticText &titleText(const QString &title, qreal width, bool done);
    const QStaticText &timeText(const QString &time);
    // A chip's face and border (every chip has the same size), drawn once
    // per look: stroking a rounded outline costs more than copying it.
    const QImage &faceImage(bool hovered, bool focused, bool dragged, QSizeF size, qreal ratio);

    QPointer<RowListModel> m_chips;
    qreal m_cellWidth = 0;
    QString m_draggedTaskId;
    int m_hoveredChip = -1;
    int m_focusedChip = -1;
    QString m_fontFamily;
    QColor m_face;
    QColor m_hoveredFace;
    QColor m_border;
    QColor m_focusBorder;
    QColor m_dragBorder;
    QColor m_titleColor;
    QColor m_doneColor;
    QColor m_timeColor;
    QFont m_titleFont;
    QFont m_doneFont;
    QFont m_timeFont;
    QHash<QString, QStaticText> m_titles;
    QHash<QString, QStaticText> m_times;
    QHash<int, QImage> m_faces;
};

}  // namespace vantrel
