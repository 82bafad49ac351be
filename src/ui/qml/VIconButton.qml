// A square button holding one icon; its ground lights up under the pointer.
//   VIconButton { icon: "close"; iconSize: 16; accessibleName: I18n.more.a11y_close; onClicked: ... }
// `accessibleName` is what a screen reader says for it (the icon says nothing).
import QtQuick
import Vantrel

Rectangle {
    id: root
    property string icon
    property int iconSize: 16
    property color iconColor: Theme.mutedText
    property color hoverIconColor: iconColor
    property string accessibleName
    property color baseColor: "transparent"
    property color hoverColor: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
    readonly property bool hovered: mouse.containsMouse
    signal clicked()

    // Reachable with Tab; Space and Enter press it.
    activeFocusOnTab: true
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    FocusRing {}
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: if (visible) root.clicked()

    implicitWidth: 32
    implicitHeight: 32
    radius: Theme.radiusSmall
    color: hovered ? hoverColor : baseColor
    Behavior on color { VColorAnimation {} }

    Icon {
        anchors.centerIn: parent
        name: root.icon
        size: root.iconSize
        color: root.hovered ? root.hoverIconColor : root.iconColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
