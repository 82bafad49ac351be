// A text button: filled (baseColor, hoverColor under the pointer) or outlined.
import QtQuick
import Vantrel

Rectangle {
    id: root
    property string text
    property bool outlined: false
    property bool enabledState: true
    property color baseColor: Theme.shade("indigo", 600)
    property color hoverColor: Theme.shade("indigo", 700)
    property color textColor: outlined ? Theme.mutedText : "white"
    property int fontWeight: Font.DemiBold
    readonly property bool hovered: mouse.containsMouse
    signal clicked()

    // Reachable with Tab; Space and Enter press it.
    activeFocusOnTab: true
    Keys.onSpacePressed: if (root.enabledState) root.clicked()
    Keys.onReturnPressed: if (root.enabledState) root.clicked()
    Keys.onEnterPressed: if (root.enabledState) root.clicked()
    FocusRing {}
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (root.enabledState) root.clicked()

    implicitHeight: 36
    implicitWidth: label.implicitWidth + 24
    radius: Theme.radiusButton
    opacity: enabledState ? 1 : 0.5
    color: outlined ? (hovered ? (Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 50)) : "transparent")
                    : (hovered && enabledState ? hoverColor : baseColor)
    border.width: outlined ? 1 : 0
    border.color: Theme.dark ? Theme.shade("zinc", 700) : Theme.shade("zinc", 200)
    Behavior on color { VColorAnimation {} }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: root.textColor
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: root.fontWeight
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabledState ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (root.enabledState) root.clicked()
    }
}
