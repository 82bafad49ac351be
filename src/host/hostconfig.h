#pragma once

#include <QSize>
#include <QString>

namespace vantrel {

// The program's identity, compiled in: no configuration file is read at start.
namespace appconfig {
inline constexpr char ProductName[] = "Vantrel";
inline constexpr char Version[] = VANTREL_VERSION;  // the project version in CMakeLists.txt
inline constexpr char Identifier[] = "com.vantrel.app";
inline constexpr char DeepLinkScheme[] = "korvel";
inline constexpr char MainLabel[] = "main";
inline constexpr char QuickAddLabel[] = "quick-add";
inline constexpr char FrameUrl[] = "qrc:/qt/qml/Vantrel/qml/AppFrame.qml";
}  // namespace appconfig

// How one of the two windows is built. Sizes are logical pixels.
struct WindowDefinition {
    QString label;
    QString title;
    QSize size;
    QSize minimumSize;  // empty: no minimum
    bool visibleAtStart = true;
    bool decorations = true;
    bool resizable = true;
    bool alwaysOnTop = false;
    bool centred = false;
    bool transparent = true;
};

[[nodiscard]] inline WindowDefinition mainWindowDefinition() {
    WindowDefinition d;
    d.label = QString::fromLatin1(appconfig::MainLabel);
    d.title = QStringLiteral("Vantrel");
    d.size = {1200, 800};
    d.minimumSize = {800, 600};
    return d;
}

[[nodiscard]] inline WindowDefinition quickAddWindowDefinition() {
    WindowDefinition d;
    d.label = QString::fromLatin1(appconfig::QuickAddLabel);
    d.title = QStringLiteral("Quick Add Task");
    d.size = {550, 180};
    d.visibleAtStart = false;
    d.decorations = false;
    d.resizable = false;
    d.alwaysOnTop = true;
    d.centred = true;
    return d;
}

}  // namespace vantrel
