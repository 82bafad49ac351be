/*
 * Turns a table of OKLCH shades into sRGB colours and serves them as the light and dark colours of
 * the interface. A request passes from a colour getter through `namedShade` to a table converted
 * once on first use, and the getters pick their shade by the `m_dark` flag, so a switch of theme
 * changes what they return without any stored colour being updated. The constructor also registers
 * the application's fonts, which happens once per process however many `Theme` objects exist.
 */
#include "theme.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel {

namespace {

struct Oklch {
    double l;  // 0..1
    double c;
    double h;  // degrees
};

// The palette, as lightness (%), chroma and hue.
const QHash<QString, QHash<int, Oklch>> &palette() {
    // A shade exists only if it is listed here, and the hues carry different sets: indigo stops at
    // 700 and then has 950, amber has 500 alone. A getter that asks for a new shade needs its
    // entry added first, as nothing interpolates between neighbours.
    static const QHash<QString, QHash<int, Oklch>> table = {
        {QStringLiteral("zinc"),
         {{50, {0.985, 0, 0}},
          {100, {0.967, .001, 286.375}},
          {200, {0.92, .004, 286.32}},
          {300, {0.871, .006, 286.286}},
          {400, {0.705, .015, 286.067}},
          {500, {0.552, .016, 285.938}},
          {600, {0.442, .017, 285.786}},
          {700, {0.37, .013, 285.805}},
          {800, {0.274, .006, 286.033}},
          {900, {0.21, .006, 285.885}},
          {950, {0.141, .005, 285.823}}}},
        {QStringLiteral("indigo"),
         {{50, {0.962, .018, 272.314}},
          {100, {0.93, .034, 272.788}},
          {200, {0.87, .065, 274.039}},
          {300, {0.785, .115, 274.713}},
          {400, {0.673, .182, 276.935}},
          {500, {0.585, .233, 277.117}},
          {600, {0.511, .262, 276.966}},
          {700, {0.457, .24, 277.023}},
          {950, {0.257, .09, 281.288}}}},
        {QStringLiteral("rose"),
         {{50, {0.969, .015, 12.422}},
          {100, {0.941, .03, 12.58}},
          {400, {0.712, .194, 13.428}},
          {500, {0.645, .246, 16.439}},
          {600, {0.586, .253, 17.585}},
          {900, {0.41, .159, 10.272}},
          {950, {0.271, .105, 12.094}}}},
        {QStringLiteral("red"),
         {{50, {0.971, .013, 17.38}},
          {100, {0.936, .032, 17.717}},
          {200, {0.885, .062, 18.334}},
          {400, {0.704, .191, 22.216}},
          {500, {0.637, .237, 25.331}},
          {600, {0.577, .245, 27.325}},
          {950, {0.258, .092, 26.042}}}},
        {QStringLiteral("orange"),
         {{200, {0.901, .076, 70.697}}, {500, {0.705, .213, 47.604}}, {950, {0.266, .079, 36.259}}}},
        {QStringLiteral("amber"), {{500, {0.769, .188, 70.08}}}},
        {QStringLiteral("blue"),
         {{200, {0.882, .059, 254.128}}, {500, {0.623, .214, 259.815}}, {950, {0.282, .091, 267.935}}}},
        {QStringLiteral("sky"),
         {{400, {0.746, .16, 232.661}}, {500, {0.685, .169, 237.323}}, {600, {0.588, .158, 241.966}}}},
        {QStringLiteral("emerald"),
         {{400, {0.765, .177, 163.223}}, {500, {0.696, .17, 162.48}}, {600, {0.596, .145, 163.225}}}},
        {QStringLiteral("teal"), {{500, {0.704, .14, 182.503}}}},
    };
    return table;
}

// The clamp comes first because a saturated OKLCH colour can fall outside sRGB and give a negative
// channel, and `std::pow` of a negative base with this exponent is NaN. The ends map exactly: 0
// gives 0, and 1 gives 1.055 - 0.055 = 1.
double toGamma(double linear) {
    const double x = std::clamp(linear, 0.0, 1.0);
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

// Converted once per process; every lookup after the first is a hash hit.
const QHash<QString, QColor> &convertedPalette() {
    // The key is the hue name followed directly by the shade number, such as "zinc950", and
    // `namedShade` has to build it the same way. Initialisation of a local static is thread-safe,
    // and the table is only read afterwards.
    static const QHash<QString, QColor> table = [] {
        QHash<QString, QColor> out;
        const auto &source = palette();
        for (auto hue = source.cbegin(); hue != source.cend(); ++hue) {
            for (auto s = hue.value().cbegin(); s != hue.value().cend(); ++s)
                out.insert(hue.key() + QString::number(s.key()),
                           oklchToSrgb(s.value().l, s.value().c, s.value().h));
        }
        return out;
    }();
    return table;
}

}  // namespace

// With chroma 0 the hue has no effect: a and b are 0, the three cone values are equal, and since
// each matrix row sums to 1 the result is a grey. Zinc 50 has lightness 0.985, whose cube is about
// 0.956 in every linear channel, or about 0.98 after gamma.
QColor oklchToSrgb(double lightness, double chroma, double hueDegrees) {
    // OKLCH → OKLab → LMS (cubed) → linear sRGB → sRGB, with Björn Ottosson's matrices.
    const double h = hueDegrees * std::numbers::pi / 180.0;
    const double a = chroma * std::cos(h);
    const double b = chroma * std::sin(h);

    const double l_ = lightness + 0.3963377774 * a + 0.2158037573 * b;
    const double m_ = lightness - 0.1055613458 * a - 0.0638541728 * b;
    const double s_ = lightness - 0.0894841775 * a - 1.2914855480 * b;
    const double l = l_ * l_ * l_;
    const double m = m_ * m_ * m_;
    const double s = s_ * s_ * s_;

    const double r = +4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    const double g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    const double bl = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;

    return QColor::fromRgbF(float(toGamma(r)), float(toGamma(g)), float(toGamma(bl)));
}

// White and black ignore `shade`. A hue and shade missing from the palette give an invalid
// `QColor`, not a fallback colour, and the opacity is then left unapplied.
QColor namedShade(const QString &hue, int shade, qreal opacity) {
    QColor c;
    if (hue == QLatin1String("white"))
        c = QColor(255, 255, 255);
    else if (hue == QLatin1String("black"))
        c = QColor(0, 0, 0);
    else
        c = convertedPalette().value(hue + QString::number(shade));
    if (c.isValid()) c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

Theme::Theme(QObject *parent) : QObject(parent) {
    loadFonts();
    m_fontFamily = QStringLiteral("Inter");
    m_iconFontFamily = QStringLiteral("Material Icons");
}

// Where the system has the very files the resources carry (the Debian
// packages the build packs them from), those are added instead: FreeType
// maps a font file and reads only the tables it needs, while a font from the
// resources is copied into memory whole, once when it is added and again for
// each face drawn (about 3 MiB for the five).
QString Theme::fontFile(const char *name) {
    // The "Inter-" prefix decides the folder, so a font file of another family is looked up in the
    // icon font folder.
    const char *systemFolder =
        QLatin1String(name).startsWith(QLatin1String("Inter-")) ? VANTREL_INTER_DIR : VANTREL_ICON_FONT_DIR;
    QString packed = QStringLiteral(":/vantrel/fonts/") + QLatin1String(name);
    if (systemFolder && *systemFolder) {
        const QFileInfo installed(QLatin1String(systemFolder) + QLatin1Char('/') + QLatin1String(name));
        // Equal size in bytes is what counts as the same file. A missing or different installed
        // file, or an empty folder setting, leads to the packed resource.
        if (installed.isFile() && installed.size() == QFileInfo(packed).size()) return installed.filePath();
    }
    return packed;
}

void Theme::loadFonts() {
    static QMutex mutex;
    static bool loaded = false;
    // Held during the whole load, so a second `Theme` built on another thread waits until the
    // fonts are registered.
    QMutexLocker lock(&mutex);
    if (loaded) return;
    // Set before the loop, so a font that fails is reported once and not tried again by later
    // `Theme` objects.
    loaded = true;
    for (const char *name : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf",
                             "MaterialIcons-Regular.ttf"}) {
        const QString file = fontFile(name);
        if (QFontDatabase::addApplicationFont(file) < 0)
            qWarning("Could not load the font %s", qPrintable(file));
    }
}

void Theme::setDark(bool dark) {
    if (m_dark == dark) return;
    // Stored before the signal, so that whoever reads a colour in response already gets the new
    // theme's one.
    m_dark = dark;
    Q_EMIT darkChanged();
}

QColor Theme::shade(const QString &hue, int shade, qreal opacity) const {
    return namedShade(hue, shade, opacity);
}
// Scales the opacity the colour already has, where `namedShade` sets it outright: a
// half-transparent colour at opacity 0.5 ends at 0.25.
QColor Theme::alpha(const QColor &color, qreal opacity) const {
    QColor c = color;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)) * color.alphaF());
    return c;
}

QColor Theme::background() const {
    return m_dark ? namedShade(QStringLiteral("zinc"), 950) : QColor(Qt::white);
}
QColor Theme::surface() const {
    return namedShade(QStringLiteral("zinc"), m_dark ? 900 : 50);
}
// Matches `background` in the light theme (white) and `surface` in the dark one (zinc 900).
QColor Theme::raised() const {
    return m_dark ? namedShade(QStringLiteral("zinc"), 900) : QColor(Qt::white);
}
QColor Theme::text() const {
    return namedShade(QStringLiteral("zinc"), m_dark ? 200 : 800);
}
// Differs from `text` only in the dark theme; both are zinc 800 in the light one.
QColor Theme::strongText() const {
    return namedShade(QStringLiteral("zinc"), m_dark ? 100 : 800);
}
QColor Theme::mutedText() const {
    return namedShade(QStringLiteral("zinc"), m_dark ? 400 : 500);
}
QColor Theme::border() const {
    return namedShade(QStringLiteral("zinc"), m_dark ? 800 : 200, 0.5);
}
QColor Theme::accent() const {
    return namedShade(QStringLiteral("indigo"), 600);
}
QColor Theme::focusRing() const {
    return namedShade(QStringLiteral("indigo"), m_dark ? 400 : 500);
}
QColor Theme::danger() const {
    return namedShade(QStringLiteral("rose"), 500);
}
// The last argument is alpha: 0x4d is 77 of 255, about 30 %, and the hover variant raises it to
// about 50 % on the same grey. Neither depends on the theme.
QColor Theme::scrollThumb() const {
    return QColor(0x9c, 0xa3, 0xaf, 0x4d);
}
QColor Theme::scrollThumbHover() const {
    return QColor(0x9c, 0xa3, 0xaf, 0x80);
}

}  // namespace vantrel
