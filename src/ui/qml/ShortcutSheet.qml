// The sheet listing the main window's keys, over everything; a click beside
// it, its close button or Escape closes it.
import QtQuick
import Vantrel

Item {
    id: root
    property var entries: []
    property bool open: false
    signal closeRequested()

    visible: open
    z: 90

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
        MouseArea { anchors.fill: parent; onClicked: root.closeRequested(); onWheel: (wheel) => wheel.accepted = true }
    }

    VShadow { target: card; radius: card.radius; spread: 14; strength: Theme.dark ? 0.5 : 0.25; offsetY: 10 }

    Rectangle {
        id: card
        objectName: "shortcutSheet"
        anchors.centerIn: parent
        width: Math.min(root.width - 32, Math.max(360, table.implicitWidth + 48))
        height: Math.min(root.height - 32, column.implicitHeight + 40)
        radius: Theme.radiusDialog
        color: Theme.raised
        border.width: 1
        border.color: Theme.border
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            x: 24; y: 20
            width: parent.width - 48
            spacing: 16
            Item {
                width: parent.width
                height: 28
                Text {
                    anchors { left: parent.left; right: closeButton.left; verticalCenter: parent.verticalCenter }
                    text: I18n.strings.keyboard_shortcuts
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily; font.pixelSize: 17; font.weight: Font.Bold
                    color: Theme.strongText
                }
                ThemeIconButton {
                    id: closeButton
                    objectName: "shortcutSheetClose"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    iconName: "close"
                    accessibleName: I18n.more.a11y_close ?? ""
                    onClicked: root.closeRequested()
                }
            }
            Grid {
                id: table
                columns: 2
                columnSpacing: 20
                rowSpacing: 10
                Repeater {
                    // Two cells per entry: the keys, then what they do.
                    model: root.entries.reduce((cells, e) => cells.concat([{ keys: e.keys }, { text: e.text }]), [])
                    delegate: Item {
                        required property var modelData
                        required property int index
                        implicitWidth: keyCap.visible ? keyCap.width : label.implicitWidth
                        implicitHeight: 24
                        width: implicitWidth
                        height: 24
                        Rectangle {
                            id: keyCap
                            visible: index % 2 === 0
                            height: 24
                            width: keyText.implicitWidth + 16
                            radius: Theme.radiusSmall
                            color: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
                            border.width: 1
                            border.color: Theme.dark ? Theme.shade("zinc", 700) : Theme.shade("zinc", 200)
                            Text { id: keyText; anchors.centerIn: parent; text: modelData.keys ?? ""
                                   font.family: Theme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold
                                   color: Theme.strongText }
                        }
                        Text {
                            id: label
                            visible: index % 2 === 1
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.text ?? ""
                            font.family: Theme.fontFamily; font.pixelSize: 13
                            color: Theme.text
                        }
                    }
                }
            }
        }
    }
}
