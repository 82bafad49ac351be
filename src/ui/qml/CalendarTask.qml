// One task card in the calendar: a week card ("week") or a day card ("day";
// the month's chips are CalendarChip). A click opens the task, its check
// button toggles it, and dragging it hands it to the calendar's drag ghost.
// Every card of the task being dragged is drawn faded with a dashed border.
import QtQuick
import Vantrel

FocusScope {
    id: root
    required property var cal       // CalendarModel
    required property var ghost     // the screen's drag ghost
    required property var task      // {taskId, title, time, color, completed, priority, project}
    property string kind: "week"
    // What a card shows while its row is being taken down.
    readonly property var noTask: ({ taskId: "", title: "", time: "", color: "transparent", completed: false,
                                     priority: 0, project: "" })

    readonly property bool dragged: cal.draggedTaskId !== "" && cal.draggedTaskId === task.taskId
    // The check button's ring.
    readonly property color priorityColor: task.priority === 3 ? Theme.shade("red", 500)
                                         : task.priority === 2 ? Theme.shade("orange", 500)
                                         : task.priority === 1 ? Theme.shade("blue", 500) : Theme.shade("zinc", 400)

    objectName: "calTask_" + kind + "_" + task.taskId
    implicitHeight: content.implicitHeight + 14
    activeFocusOnTab: true
    opacity: dragged ? 0.4 : 1

    Accessible.role: Accessible.Button
    Accessible.name: task.title
    Accessible.onPressAction: root.cal.openTask(root.task.taskId)
    Keys.onReturnPressed: root.cal.openTask(root.task.taskId)
    Keys.onEnterPressed: root.cal.openTask(root.task.taskId)
    Keys.onSpacePressed: root.cal.openTask(root.task.taskId)

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 8
        color: hover.hovered ? (Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 50))
                             : (Theme.dark ? Theme.shade("zinc", 900) : "white")
        border.width: root.activeFocus ? 2 : (root.dragged ? 0 : 1)
        border.color: root.activeFocus ? Theme.shade("indigo", 500) : (Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 200))
        // The coloured left edge.
        Rectangle {
            width: 3.5
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; topMargin: 1; bottomMargin: 1 }
            color: root.task.color
        }
        // Dashed border while dragged (built only then).
        Loader {
            anchors.fill: parent
            active: root.dragged
            sourceComponent: Canvas {
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.clearRect(0, 0, width, height);
                    ctx.setLineDash([4, 3]);
                    ctx.lineWidth = 1;
                    ctx.strokeStyle = Theme.shade("indigo", 400);
                    ctx.strokeRect(0.5, 0.5, width - 1, height - 1);
                }
            }
        }
    }

    HoverHandler { id: hover }
    TapHandler {
        onTapped: { root.forceActiveFocus(); root.cal.openTask(root.task.taskId) }
    }
    DragHandler {
        id: drag
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (active)
                root.ghost.begin(root.task.taskId, root.task.title, centroid.scenePosition)
            else
                root.ghost.finish()
        }
        onCentroidChanged: if (active) root.ghost.moveTo(centroid.scenePosition)
    }

    // The card's face.
    Loader {
        id: content
        anchors { left: parent.left; leftMargin: 10; right: parent.right; rightMargin: 8; top: parent.top; topMargin: 7 }
        sourceComponent: cardContent
    }
    Component {
        id: cardContent
        Item {
            implicitHeight: Math.max(check.height, cardText.implicitHeight)

            Rectangle {
                id: check
                objectName: "checkButton"
                width: root.kind === "day" && root.task.completed ? 16 : 14
                height: width
                radius: width / 2
                y: 1
                color: root.task.completed ? Theme.shade("indigo", 500) : "transparent"
                border.width: root.task.completed ? 0 : 2
                border.color: root.priorityColor
                Icon { anchors.centerIn: parent; visible: root.task.completed; name: "check"; size: parent.width - 4; color: "white" }
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -3
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.cal.toggleTask(root.task.taskId)
                }
            }

            Column {
                id: cardText
                anchors { left: check.right; leftMargin: 8; right: parent.right }
                spacing: 4
                Item {
                    width: parent.width
                    height: Math.max(cardTitle.implicitHeight, dayChips.height)
                    Text {
                        id: cardTitle
                        objectName: "title"
                        anchors { left: parent.left; right: dayChips.left; rightMargin: dayChips.width > 0 ? 6 : 0 }
                        text: root.task.title
                        elide: Text.ElideRight
                        property bool mayElide: true  // the user's words
                        font.family: Theme.fontFamily
                        font.pixelSize: root.kind === "day" ? 12 : 11
                        font.weight: root.task.completed && root.kind === "day" ? Font.Normal : Font.DemiBold
                        font.strikeout: root.task.completed
                        color: root.task.completed ? Theme.shade("zinc", 400) : Theme.strongText
                    }
                    // Day cards: time and project at the right.
                    Row {
                        id: dayChips
                        anchors.right: parent.right
                        visible: root.kind === "day"
                        width: visible ? implicitWidth : 0
                        spacing: 4
                        TaskRowChip { visible: root.task.time !== ""; text: root.task.time.toUpperCase(); size: 9
                                      fg: Theme.shade("indigo", 600); bg: Theme.shade("indigo", 500, 0.1) }
                        ProjectChip { visible: root.task.project !== ""; text: root.task.project }
                    }
                }
                // Week cards: a second line with time and project.
                Item {
                    visible: root.kind === "week" && (root.task.time !== "" || root.task.project !== "")
                    width: parent.width
                    height: visible ? 16 : 0
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.task.time
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                        color: Theme.mutedText
                    }
                    ProjectChip { anchors.right: parent.right; visible: root.task.project !== ""; text: root.task.project }
                }
            }
        }
    }

    component ProjectChip: Rectangle {
        property alias text: chipLabel.text
        // By the text's own width: a text filling the chip would size the
        // chip that sizes it.
        width: visible ? chipLabel.width + 10 : 0
        height: 16
        radius: 4
        color: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
        Text {
            id: chipLabel
            x: 5
            width: Math.min(implicitWidth, 70)
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            property bool mayElide: true  // the user's words
            font.family: Theme.fontFamily
            font.pixelSize: 9
            color: Theme.mutedText
        }
    }
}
