// A thin vertical scroll bar for a Flickable, drawn along its right edge:
//   Flickable { id: list ... }
//   VScrollBar { flickable: list }
// The handle shows while the content moves or the pointer is over the bar
// (always, with alwaysOn), can be dragged, and a press on the track moves
// one page towards it. The wheel is left to the Flickable.
import QtQuick
import Vantrel

Item {
    id: root
    required property Flickable flickable
    property bool alwaysOn: false

    // The part of the content in view, both as fractions of its height.
    readonly property real size: flickable.visibleArea.heightRatio
    readonly property real position: flickable.visibleArea.yPosition
    readonly property bool pressed: drag.pressed
    readonly property bool hovered: drag.containsMouse
    readonly property bool active: flickable.moving || pressed || hovered
    readonly property bool scrolls: size < 1
    readonly property real padding: 2

    parent: flickable
    x: flickable.width - width
    width: Theme.scrollbarWidth
    height: flickable.height
    z: 1

    // Scrolls so that `pos` (a fraction of the content) is the top of the view.
    function scrollTo(pos) {
        const f = root.flickable;
        const top = f.originY - f.topMargin;
        const travel = Math.max(0, f.contentHeight + f.topMargin + f.bottomMargin - f.height);
        const total = f.contentHeight + f.topMargin + f.bottomMargin;
        f.contentY = top + Math.max(0, Math.min(travel, pos * total));
    }
    function page(direction) {
        root.scrollTo(root.position + direction * root.size);
    }

    Rectangle {
        id: handle
        objectName: "scrollHandle"
        readonly property real track: root.height - 2 * root.padding
        readonly property real minimum: root.width / Math.max(1, root.height)
        readonly property real shown: Math.min(1, Math.max(root.size, minimum))
        x: root.padding
        y: root.padding + Math.max(0, Math.min(1 - shown, root.position * (1 - shown) / Math.max(1e-9, 1 - root.size))) * track
        width: root.width - 2 * root.padding
        height: shown * track
        radius: width / 2
        color: root.pressed ? "#353637" : "#bdbdbd"
        opacity: 0
        states: State {
            name: "active"
            when: root.alwaysOn || (root.active && root.scrolls)
            PropertyChanges { handle.opacity: 0.75 }
        }
        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: handle; property: "opacity"; duration: 200; to: 0 }
            }
        }
    }

    MouseArea {
        id: drag
        anchors.fill: parent
        enabled: root.scrolls
        hoverEnabled: true
        preventStealing: true
        // Where in the handle it was taken, as a fraction of the track.
        property real grip: -1
        onPressed: (mouse) => {
            if (mouse.y < handle.y)
                root.page(-1);
            else if (mouse.y > handle.y + handle.height)
                root.page(1);
            else
                grip = (mouse.y - handle.y) / handle.track;
        }
        onPositionChanged: (mouse) => {
            if (!pressed || grip < 0)
                return;
            // The handle's top follows the pointer; its travel maps onto the content's.
            const top = (mouse.y - root.padding) / handle.track - grip;
            const free = 1 - handle.shown;
            const fraction = free > 0 ? Math.max(0, Math.min(1, top / free)) : 0;
            root.scrollTo(fraction * (1 - root.size));
        }
        onReleased: grip = -1
        onCanceled: grip = -1
    }
}
