// A round control of the focus timer: grows to 105 % under the pointer and
// shrinks to 95 % while pressed.
import QtQuick
import Vantrel

Rectangle {
    id: root
    property int size: 44
    property string icon
    property int iconSize: 20
    property int iconOffset: 0
    property color baseColor
    property color iconColor: "white"
    property string tip
    property string accessibleName: tip
    readonly property bool hovered: mouse.containsMouse
    signal clicked()

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: root.clicked()

    width: size
    height: size
    radius: size / 2
    color: baseColor
    scale: mouse.pressed ? 0.95 : hovered ? 1.05 : 1
    // Reachable with Tab; Space and Enter press it.
    activeFocusOnTab: true
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    FocusRing {}
    Behavior on scale { NumberAnimation { duration: 150 } }

    VShadow { target: root; radius: root.radius; z: -1; strength: 0.1; spread: 6; offsetY: 3; x: 0; y: 3 }

    Icon { anchors.centerIn: parent; anchors.horizontalCenterOffset: root.iconOffset
           name: root.icon; size: root.iconSize; color: root.iconColor }
    MouseArea { id: mouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor
                onClicked: root.clicked() }
    ThemeToolTip { text: root.tip; visible: root.tip !== "" && (root.hovered || root.activeFocus) }
}
