// The palette in a small popover under a colour mark. It shows while `open`
// is true; the owner toggles it. Every project and tag row has one, so the
// popover itself is only built while it is open. It is drawn in the window's
// top layer, so no clipping list hides it.
import QtQuick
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
            id: anchorItem
            Rectangle {
                id: box
                parent: anchorItem.Window.contentItem
                z: 1000000
                width: swatches.implicitWidth + 16
                height: swatches.implicitHeight + 16
                radius: Theme.radiusButton
                color: Theme.raised
                border.width: 1
                border.color: Theme.border
                function place() {
                    if (!parent)
                        return;
                    const at = anchorItem.mapToItem(parent, 0, 0);
                    x = at.x;
                    y = at.y;
                }
                onParentChanged: place()
                Component.onCompleted: place()
                Grid {
                    id: swatches
                    x: 8
                    y: 8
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
