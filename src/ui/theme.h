#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

namespace vantrel {

// One named shade of the palette ("zinc", 800), converted from its OKLCH
// value to sRGB (clamped to the gamut), at `opacity`. Black and white go by
// the hue names "black" and "white" (shade ignored). An unknown name gives an
// invalid colour.
[[nodiscard]] QColor namedShade(const QString &hue, int shade, qreal opacity = 1.0);

// The OKLCH → sRGB conversion itself: lightness 0..1, chroma, hue in degrees.
[[nodiscard]] QColor oklchToSrgb(double lightness, double chroma, double hueDegrees);

// The look every screen shares: palette, colour scheme, fonts, radii and
// transition timings. The windows ask for dark colours, so `dark` starts true;
// the screenshot tool and tests may switch it.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)

    // Surfaces and text of the current scheme.
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)  // white / zinc-950
    Q_PROPERTY(QColor surface READ surface NOTIFY darkChanged)        // zinc-50 / zinc-900
    Q_PROPERTY(QColor raised READ raised NOTIFY darkChanged)          // white / zinc-900
    Q_PROPERTY(QColor text READ text NOTIFY darkChanged)              // zinc-800 / zinc-200
    Q_PROPERTY(QColor strongText READ strongText NOTIFY darkChanged)  // zinc-800 / zinc-100
    Q_PROPERTY(QColor mutedText READ mutedText NOTIFY darkChanged)    // zinc-500 / zinc-400
    Q_PROPERTY(QColor border READ border NOTIFY darkChanged)          // zinc-200 / zinc-800 at 50 %
    Q_PROPERTY(QColor accent READ accent CONSTANT)                    // indigo-600
    Q_PROPERTY(QColor danger READ danger CONSTANT)                    // rose-500
    // The ring around the control that has keyboard focus: indigo-500 / indigo-400.
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY darkChanged)

    // Scrollbar thumb (#9ca3af at 30 %, 50 % under the pointer).
    Q_PROPERTY(QColor scrollThumb READ scrollThumb CONSTANT)
    Q_PROPERTY(QColor scrollThumbHover READ scrollThumbHover CONSTANT)
    Q_PROPERTY(int scrollbarWidth MEMBER m_scrollbarWidth CONSTANT)

    // Corner radii of small controls, buttons, cards and dialogs.
    Q_PROPERTY(int radiusSmall MEMBER m_radiusSmall CONSTANT)
    Q_PROPERTY(int radiusButton MEMBER m_radiusButton CONSTANT)
    Q_PROPERTY(int radiusCard MEMBER m_radiusCard CONSTANT)
    Q_PROPERTY(int radiusDialog MEMBER m_radiusDialog CONSTANT)
    // Hover colour changes: 150 ms, cubic-bezier(0.4, 0, 0.2, 1).
    Q_PROPERTY(int hoverDuration MEMBER m_hoverDuration CONSTANT)
    Q_PROPERTY(QList<qreal> hoverBezier READ hoverBezier CONSTANT)
    // Width from which the wide layout applies.
    Q_PROPERTY(int wideBreakpoint MEMBER m_wideBreakpoint CONSTANT)

public:
    explicit Theme(QObject *parent = nullptr);

    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);

    [[nodiscard]] QString fontFamily() const { return m_fontFamily; }
    [[nodiscard]] QString iconFontFamily() const { return m_iconFontFamily; }

    [[nodiscard]] QColor background() const;
    [[nodiscard]] QColor surface() const;
    [[nodiscard]] QColor raised() const;
    [[nodiscard]] QColor text() const;
    [[nodiscard]] QColor strongText() const;
    [[nodiscard]] QColor mutedText() const;
    [[nodiscard]] QColor border() const;
    [[nodiscard]] QColor accent() const;
    [[nodiscard]] QColor focusRing() const;
    [[nodiscard]] QColor danger() const;
    [[nodiscard]] QColor scrollThumb() const;
    [[nodiscard]] QColor scrollThumbHover() const;
    [[nodiscard]] QList<qreal> hoverBezier() const { return {0.4, 0.0, 0.2, 1.0, 1.0, 1.0}; }

    // A named shade, e.g. shade("indigo", 600) or shade("zinc", 900, 0.6).
    // A colour that differs by scheme is written `Theme.dark ? d : l` in
    // QML: a binding follows a property it reads, not what a method reads,
    // so a switch at run time must go through `dark`.
    Q_INVOKABLE QColor shade(const QString &hue, int shade, qreal opacity = 1.0) const;
    // A colour at a given opacity (for "#rrggbb" project and tag colours).
    Q_INVOKABLE QColor alpha(const QColor &color, qreal opacity) const;

    // Loads Inter and the Material Icons font, once per process: the
    // system's copies where they are the same files, else the resources'.
    static void loadFonts();
    // The file one of those fonts is read from ("Inter-SemiBold.otf"), for
    // drawing with it before the font database is set up.
    [[nodiscard]] static QString fontFile(const char *name);

Q_SIGNALS:
    void darkChanged();

private:
    bool m_dark = true;
    QString m_fontFamily;
    QString m_iconFontFamily;
    int m_scrollbarWidth = 6;
    int m_radiusSmall = 6;
    int m_radiusButton = 8;
    int m_radiusCard = 12;
    int m_radiusDialog = 16;
    int m_hoverDuration = 150;
    int m_wideBreakpoint = 1024;
};

}  // namespace vantrel
