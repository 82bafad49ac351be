// The narrow layout's bottom navigation: today, calendar, focus timer, and
// the lists (which opens the drawer).
import QtQuick
import Vantrel

Rectangle {
    id: root
    signal listsClicked()

    color: Theme.dark ? Theme.shade("zinc", 900, 0.8) : Theme.shade("zinc", 50, 0.8)

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Theme.border
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: [
                { filter: "today", icon: "calendar_today", key: "today", tint: "" },
                { filter: "calendar", icon: "event", key: "calendar", tint: "indigo" },
                { filter: "pomodoro", icon: "schedule", key: "pomodoro_timer", tint: "" },
                { filter: "", icon: "folder", key: "lists", tint: "" }
            ]
            delegate: Item {
                id: button
                required property var modelData
                readonly property bool current: modelData.filter !== "" && Store.activeFilter === modelData.filter
                readonly property color tone: current ? Theme.shade("indigo", 600) : Theme.shade("zinc", 400)
                objectName: "nav_" + (modelData.filter || "lists")
                width: root.width / 4
                height: root.height
                Accessible.role: Accessible.Button
                Accessible.name: I18n.strings[modelData.key] ?? ""
                Accessible.checkable: modelData.filter !== ""
                Accessible.checked: current
                Accessible.onPressAction: button.activate()
                function activate() {
                    if (button.modelData.filter === "")
                        root.listsClicked();
                    else
                        Store.selectList(button.modelData.filter);
                }

                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: button.modelData.icon
                        size: 20
                        color: button.modelData.tint !== "" && !button.current
                               ? Theme.shade(button.modelData.tint, 500) : button.tone
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: I18n.strings[button.modelData.key] ?? ""
                        color: button.tone
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                        font.weight: Font.Bold
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: button.activate()
                }
            }
        }
    }
}
