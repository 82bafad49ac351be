// What the last CalDAV pass settled on its own (conflicts, lists that stay
// local), shown once at the bottom of the window until closed or for 15 s.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Item {
    id: root
    readonly property string text: CalDav !== null ? CalDav.notice : ""

    Timer {
        running: root.text !== ""
        interval: 15000
        onTriggered: CalDav.dismissNotice()
    }

    Rectangle {
        objectName: "calDavNotice"
        visible: root.text !== ""
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 80 }
        width: Math.min(parent.width - 48, row.implicitWidth + 32)
        height: row.implicitHeight + 20
        radius: Theme.radiusCard
        color: Theme.dark ? Theme.shade("zinc", 100) : Theme.shade("zinc", 900)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.text

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 12
            Text {
                objectName: "calDavNoticeText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width - 140)
                text: root.text
                wrapMode: Text.Wrap
                property bool mayElide: true  // the tasks' titles
                font.family: Theme.fontFamily; font.pixelSize: 13
                color: Theme.dark ? Theme.shade("zinc", 900) : "white"
            }
            ThemeTextButton {
                objectName: "calDavNoticeClose"
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.more.a11y_close ?? ""
                outlined: true
                implicitHeight: 28
                onClicked: CalDav.dismissNotice()
            }
        }
    }
}
