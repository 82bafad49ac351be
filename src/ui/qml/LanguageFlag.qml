// A small flag for a language code ("it", "en", "es", "fr", "de"), drawn
// from plain shapes: the language choice shows it beside the code without
// loading a colour emoji font for five pictures.
import QtQuick

Item {
    id: root
    objectName: "languageFlag"
    property string code
    implicitWidth: 16
    implicitHeight: 11
    clip: true

    // Stripes of equal size, side by side or one above the other; Spain's
    // yellow band is twice as tall as its red ones.
    readonly property var stripes: ({
        it: ["#009246", "#ffffff", "#ce2b37"],
        fr: ["#0055a4", "#ffffff", "#ef4135"],
        de: ["#000000", "#dd0000", "#ffce00"],
        es: ["#aa151b", "#f1bf00", "#f1bf00", "#aa151b"]
    })
    Grid {
        id: stripes
        readonly property var colors: root.stripes[root.code] ?? []
        readonly property bool across: root.code === "de" || root.code === "es"
        anchors.fill: parent
        columns: across ? 1 : Math.max(1, colors.length)
        Repeater {
            model: stripes.colors
            Rectangle {
                required property var modelData
                width: stripes.across ? stripes.width : stripes.width / stripes.colors.length
                height: stripes.across ? stripes.height / stripes.colors.length : stripes.height
                color: modelData
            }
        }
    }

    // The Union Flag: blue field, white and red saltires, white-edged red cross.
    Loader {
        anchors.fill: parent
        active: root.code === "en"
        sourceComponent: Rectangle {
            color: "#012169"
            readonly property real diagonal: Math.sqrt(width * width + height * height)
            readonly property real angle: Math.atan2(height, width) * 180 / Math.PI
            Repeater {
                model: [{ turn: 1, band: 3, tint: "#ffffff" }, { turn: -1, band: 3, tint: "#ffffff" },
                        { turn: 1, band: 1, tint: "#c8102e" }, { turn: -1, band: 1, tint: "#c8102e" }]
                Rectangle {
                    required property var modelData
                    anchors.centerIn: parent
                    width: parent.diagonal; height: modelData.band
                    rotation: modelData.turn * parent.angle
                    antialiasing: true
                    color: modelData.tint
                }
            }
            Rectangle { anchors.centerIn: parent; width: parent.width; height: 4; color: "#ffffff" }
            Rectangle { anchors.centerIn: parent; width: 5; height: parent.height; color: "#ffffff" }
            Rectangle { anchors.centerIn: parent; width: parent.width; height: 2; color: "#c8102e" }
            Rectangle { anchors.centerIn: parent; width: 3; height: parent.height; color: "#c8102e" }
        }
    }

    // A faint edge, so white stripes stay apart from a white background.
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: "#26000000"
    }
}
