// The palette in a small popover under a colour mark. It shows while `open`
// is true; the owner toggles it. Every project and tag row has one, so the
// popup itself is only built while it is open.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Item {
    id: root
    property var colors: []
    property string chosen
    property bool open: false
    signal picked(string color)

    Loader {
        active: root.open
        sourceComponent: Item {
            Popup {
                visible: true
                closePolicy: Popup.NoAutoClose
                padding: 8
                background: Rectangle {
                    radius: Theme.radiusButton
                    color: Theme.raised
                    border.width: 1
                    border.color: Theme.border
                }
                contentItem: Grid {
                    columns: 4
                    spacing: 6
                    Repeater {
                        model: root.colors
                        Rectangle {
                            required property string modelData
                            objectName: "popoverSwatch_" + modelData
                            width: 20
                            height: 20
                            radius: 10
                            color: modelData
                            border.width: modelData === root.chosen ? 2 : 0
                            border.color: Theme.shade("indigo", 500)
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData
                            Accessible.checkable: true
                            Accessible.checked: modelData === root.chosen
                            Accessible.onPressAction: root.picked(modelData)
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.picked(parent.modelData)
                            }
                        }
                    }
                }
            }
        }
    }
}
