// One task chip of the month grid, as an item: its accessible name (the
// task's title), its place in the Tab chain and its gestures. A click opens
// the task and dragging it hands it to the calendar's drag ghost. What is
// seen of it is drawn by the month's CalendarChipPainter, which is told when
// the chip is hovered or has the keyboard. A month keeps its chips: each is
// one place of a cell, filled from the model's roles.
import QtQuick
import Vantrel

Item {
    id: root
    required property var cal       // CalendarModel
    required property var ghost     // the screen's drag ghost
    required property var painter   // the month's CalendarChipPainter
    required property int index
    required property string taskId
    required property string title
    required property bool shown

    readonly property bool dragged: taskId !== "" && cal.draggedTaskId === taskId
    readonly property bool hovered: hover.hovered

    objectName: shown ? "calTask_chip_" + taskId : ""
    visible: shown
    activeFocusOnTab: shown

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: root.cal.openTask(root.taskId)
    Keys.onReturnPressed: root.cal.openTask(root.taskId)
    Keys.onEnterPressed: root.cal.openTask(root.taskId)
    Keys.onSpacePressed: root.cal.openTask(root.taskId)

    onHoveredChanged: {
        if (hovered)
            painter.hoveredChip = index;
        else if (painter.hoveredChip === index)
            painter.hoveredChip = -1;
    }
    onActiveFocusChanged: {
        if (activeFocus)
            painter.focusedChip = index;
        else if (painter.focusedChip === index)
            painter.focusedChip = -1;
    }

    HoverHandler { id: hover }
    TapHandler {
        onTapped: { root.forceActiveFocus(); root.cal.openTask(root.taskId) }
    }
    DragHandler {
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (active)
                root.ghost.begin(root.taskId, root.title, centroid.scenePosition)
            else
                root.ghost.finish()
        }
        onCentroidChanged: if (active) root.ghost.moveTo(centroid.scenePosition)
    }
}
