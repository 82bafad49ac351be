// One row of the sidebar's smart lists and the focus-timer entry: icon,
// label and an optional count badge.
import QtQuick
import Vantrel

Rectangle {
    id: root
    property string icon
    property color iconColor: Theme.mutedText
    property string label
    property int count: 0
    property bool showBadge: true
    property bool alert: false      // red, pulsing badge (overdue)
    property bool current: false
    signal clicked()

    // Reachable with Tab; Space and Enter choose it.
    activeFocusOnTab: true
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    FocusRing {}

    readonly property bool hovered: mouse.containsMouse
    implicitHeight: 36
    Accessible.role: Accessible.Button
    Accessible.name: showBadge ? label + " (" + count + ")" : label
    Accessible.onPressAction: root.clicked()
    radius: Theme.radiusButton
    color: current ? (Theme.dark ? Theme.shade("zinc", 800, 0.8) : Theme.shade("zinc", 200, 0.8))
                   : hovered ? (Theme.dark ? Theme.shade("zinc", 800, 0.4) : Theme.shade("zinc", 200, 0.4)) : "transparent"
    Behavior on color { VColorAnimation {} }

    Row {
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 12
        Icon { name: root.icon; size: 18; color: root.iconColor; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: root.current ? Font.DemiBold : Font.Medium
            color: root.current ? Theme.strongText : (root.hovered ? Theme.text : Theme.mutedText)
        }
    }

    Rectangle {
        id: badge
        objectName: "badge"
        visible: root.showBadge
        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        height: 20
        width: Math.max(20, badgeText.implicitWidth + 12)
        radius: 10
        color: root.alert ? Theme.shade("red", 500) : (Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 200))
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: root.count
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: root.alert ? "white" : Theme.mutedText
        }
        SequentialAnimation on opacity {
            running: root.alert && badge.visible
            loops: Animation.Infinite
            NumberAnimation { to: 0.5; duration: 1000; easing.type: Easing.InOutQuad }
            NumberAnimation { to: 1; duration: 1000; easing.type: Easing.InOutQuad }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
