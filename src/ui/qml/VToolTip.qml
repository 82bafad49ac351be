// A tool tip for its parent: while visible (and `delay` ms after it became
// so) a bubble with `text` shows centred above the parent, or below it with
// `below`, drawn over everything else in the window and kept inside it.
//   VToolTip { visible: mouse.containsMouse; text: "Rename" }
// The item itself takes no room; the bubble lives in the window's top layer.
import QtQuick
import Vantrel

Item {
    id: root
    property string text
    property int delay: 500
    property bool below: false
    property real gap: 3
    property color textColor: Theme.dark ? Theme.shade("zinc", 900) : "white"
    property color color: Theme.dark ? Theme.shade("zinc", 100) : Theme.shade("zinc", 800)
    property color borderColor: "transparent"
    readonly property Item owner: parent

    width: 0
    height: 0
    Accessible.role: Accessible.ToolTip
    Accessible.name: text

    property bool waited: delay <= 0
    onVisibleChanged: { waited = delay <= 0; if (visible) wait.restart(); else wait.stop(); }
    Component.onCompleted: if (visible && !waited) wait.start()
    Timer { id: wait; interval: root.delay; onTriggered: root.waited = true }

    Rectangle {
        id: bubble
        objectName: "toolTipBubble"
        readonly property real margin: 6
        parent: root.Window.contentItem
        visible: root.visible && root.waited && root.text !== "" && root.owner !== null && parent !== null
        z: 1000000
        width: Math.min(label.implicitWidth, parent ? parent.width - 2 * margin - 12 : label.implicitWidth) + 12
        height: label.implicitHeight + 12
        radius: Theme.radiusSmall
        color: root.color
        border.width: root.borderColor.a > 0 ? 1 : 0
        border.color: root.borderColor
        onVisibleChanged: if (visible) place()
        onWidthChanged: if (visible) place()
        onHeightChanged: if (visible) place()

        // Over the owner's centre, flipped to the other side where the
        // window ends, and never out of the window.
        function place() {
            const layer = bubble.parent, owner = root.owner;
            if (!layer || !owner)
                return;
            const top = owner.mapToItem(layer, 0, 0);
            const above = top.y - root.gap - height;
            const under = top.y + owner.height + root.gap;
            let y = root.below ? under : above;
            if (y < margin || y + height > layer.height - margin)
                y = root.below ? above : under;
            x = Math.max(margin, Math.min(layer.width - width - margin, top.x + (owner.width - width) / 2));
            bubble.y = Math.max(margin, Math.min(layer.height - height - margin, y));
        }

        Text {
            id: label
            x: 6
            y: 6
            width: parent.width - 12
            text: root.text
            font.family: Theme.fontFamily
            font.pixelSize: 11
            color: root.textColor
            wrapMode: Text.Wrap
        }
    }
}
