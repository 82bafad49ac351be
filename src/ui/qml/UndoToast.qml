// The notice after a change that can be undone: what happened and an "Undo"
// button, at the bottom of the window for ten seconds. Ctrl+Z does the same
// as the button (the window's shortcut calls undo()).
import QtQuick
import Vantrel

Item {
    id: root
    readonly property alias notice: notice
    function undo() { return notice.undo(); }

    UndoNotice { id: notice; objectName: "undoNotice"; store: Store }

    Rectangle {
        id: toast
        objectName: "undoToast"
        visible: notice.active
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
        width: row.implicitWidth + 32
        height: 44
        radius: 22
        color: Theme.dark ? Theme.shade("zinc", 100) : Theme.shade("zinc", 900)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: notice.text

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 16
            Text {
                objectName: "undoText"
                anchors.verticalCenter: parent.verticalCenter
                text: notice.text
                font.family: Theme.fontFamily; font.pixelSize: 13
                color: Theme.dark ? Theme.shade("zinc", 900) : "white"
            }
            Rectangle {
                objectName: "undoButton"
                anchors.verticalCenter: parent.verticalCenter
                width: undoLabel.implicitWidth + 20
                height: 28
                radius: 14
                color: undoMouse.containsMouse ? Theme.shade("indigo", 500) : Theme.shade("indigo", 600)
                Accessible.role: Accessible.Button
                Accessible.name: I18n.more.undo ?? ""
                Accessible.onPressAction: notice.undo()
                Text {
                    id: undoLabel
                    anchors.centerIn: parent
                    text: I18n.more.undo ?? ""
                    font.family: Theme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
                    color: "white"
                }
                MouseArea { id: undoMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor
                            onClicked: notice.undo() }
            }
        }
    }
}
