// Qt Quick Controls' ScrollBar in the program's look, for a Flickable:
//   ListView { ScrollBar.vertical: ThemeScrollBar {} }
// The handle shows while the content moves or the pointer is over the bar;
// `policy: ScrollBar.AlwaysOn` keeps it in view.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

ScrollBar {
    id: root
    implicitWidth: Theme.scrollbarWidth
    padding: 1
    minimumSize: width / Math.max(1, height)
    hoverEnabled: true

    contentItem: Rectangle {
        objectName: "scrollHandle"
        implicitWidth: root.width - root.leftPadding - root.rightPadding
        radius: width / 2
        color: root.pressed || root.hovered ? Theme.scrollThumbHover : Theme.scrollThumb
        opacity: 0
        states: State {
            name: "active"
            when: root.policy === ScrollBar.AlwaysOn || (root.active && root.size < 1)
            PropertyChanges { root.contentItem.opacity: 1 }
        }
        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: root.contentItem; property: "opacity"; duration: 200; to: 0 }
            }
        }
    }
}
