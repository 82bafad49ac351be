// The calendar screen: header (title, mode switch, navigation), the month,
// week or day layout, and the side panel of the selected day. Everything it
// shows comes from CalendarModel; this file draws and forwards gestures.
// Keys while the calendar area has focus: arrows move the selected day,
// Page Up/Down go back/forward, T goes to today, Enter moves to the add field.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Rectangle {
    id: root
    color: Theme.background

    // Breakpoints go by the window's width, like the rest of the frame.
    readonly property real viewportWidth: Window.window ? Window.window.width : width
    readonly property bool wide: viewportWidth >= Theme.wideBreakpoint
    readonly property alias model: calModel

    CalendarModel { id: calModel; objectName: "calendarModel"; store: Store }

    Flickable {
        id: page
        anchors.fill: parent
        interactive: !root.wide
        clip: true
        contentWidth: width
        contentHeight: root.wide ? height : mainArea.height + side.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ThemeScrollBar { visible: !root.wide }

        // Main area
        Flickable {
            id: mainArea
            objectName: "calendarMain"
            x: 0; y: 0
            width: root.wide ? page.width - side.width : page.width
            height: root.wide ? page.height : mainColumn.height + 48
            interactive: root.wide
            clip: root.wide
            contentWidth: width
            contentHeight: mainColumn.height + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ThemeScrollBar { visible: root.wide }

            FocusScope {
                id: keyArea
                objectName: "calendarArea"
                x: 24; y: 24
                width: mainArea.width - 48
                height: mainColumn.height
                focus: true
                activeFocusOnTab: true

                Keys.onPressed: (event) => {
                    switch (event.key) {
                    case Qt.Key_Left: calModel.moveSelection(-1); break;
                    case Qt.Key_Right: calModel.moveSelection(1); break;
                    case Qt.Key_Up: calModel.moveSelection(calModel.mode === "day" ? -1 : -7); break;
                    case Qt.Key_Down: calModel.moveSelection(calModel.mode === "day" ? 1 : 7); break;
                    case Qt.Key_PageUp: calModel.previous(); break;
                    case Qt.Key_PageDown: calModel.next(); break;
                    case Qt.Key_T: calModel.goToday(); break;
                    case Qt.Key_Return:
                    case Qt.Key_Enter: side.focusAddField(); break;
                    default: return;
                    }
                    event.accepted = true;
                }

                Column {
                    id: mainColumn
                    width: parent.width
                    spacing: 20

                    // Header line
                    Flow {
                        width: parent.width
                        spacing: 12
                        Row {
                            spacing: 8
                            height: 32
                            Icon { name: "calendar_month"; size: 22; color: Theme.shade("indigo", 500); anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                objectName: "calendarTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                text: calModel.title
                                font.family: Theme.fontFamily
                                font.pixelSize: 18
                                font.weight: Font.Bold
                                color: Theme.strongText
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                        }
                        // Mode switch
                        Rectangle {
                            height: 32
                            width: modes.implicitWidth + 6
                            radius: Theme.radiusButton
                            color: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
                            Row {
                                id: modes
                                anchors.centerIn: parent
                                spacing: 2
                                Repeater {
                                    model: [{ mode: "month", key: "monthly" }, { mode: "week", key: "weekly" }, { mode: "day", key: "daily" }]
                                    Rectangle {
                                        required property var modelData
                                        readonly property bool active: calModel.mode === modelData.mode
                                        objectName: "mode_" + modelData.mode
                                        width: modeText.implicitWidth + 20
                                        height: 26
                                        radius: Theme.radiusSmall
                                        color: active ? (Theme.dark ? Theme.shade("zinc", 700) : "white") : "transparent"
                                        Accessible.role: Accessible.RadioButton
                                        Accessible.name: modeText.text
                                        Accessible.checkable: true
                                        Accessible.checked: active
                                        Accessible.onPressAction: calModel.mode = modelData.mode
                                        Text {
                                            id: modeText
                                            anchors.centerIn: parent
                                            text: I18n.strings[modelData.key]
                                            font.family: Theme.fontFamily
                                            font.pixelSize: 12
                                            font.weight: Font.DemiBold
                                            color: parent.active ? Theme.shade("indigo", 600) : Theme.mutedText
                                        }
                                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor
                                                    onClicked: { calModel.mode = modelData.mode; keyArea.forceActiveFocus() } }
                                    }
                                }
                            }
                        }
                        // Navigation
                        Row {
                            spacing: 4
                            height: 32
                            ThemeIconButton {
                                objectName: "calPrevious"
                                iconName: "chevron_left"; iconSize: 20
                                accessibleName: I18n.strings.prev_month ?? ""
                                onClicked: { calModel.previous(); keyArea.forceActiveFocus() }
                            }
                            ThemeTextButton {
                                objectName: "calToday"
                                anchors.verticalCenter: parent.verticalCenter
                                height: 28
                                outlined: true
                                text: I18n.strings.today.toUpperCase()
                                Accessible.name: I18n.strings.today
                                onClicked: { calModel.goToday(); keyArea.forceActiveFocus() }
                            }
                            ThemeIconButton {
                                objectName: "calNext"
                                iconName: "chevron_right"; iconSize: 20
                                accessibleName: I18n.strings.next_month ?? ""
                                onClicked: { calModel.next(); keyArea.forceActiveFocus() }
                            }
                        }
                    }

                    Loader {
                        id: body
                        width: parent.width
                        height: Math.max(300, item ? item.implicitHeight : 0)
                        sourceComponent: calModel.mode === "month" ? monthBody : calModel.mode === "week" ? weekBody : dayBody
                    }
                }
            }

            Rectangle {
                visible: root.wide
                width: 1
                height: mainArea.height
                x: mainArea.width - 1
                y: mainArea.contentY
                color: Theme.border
            }
        }

        CalendarSidePanel {
            id: side
            cal: calModel
            x: root.wide ? page.width - width : 0
            y: root.wide ? 0 : mainArea.height
            width: root.wide ? 320 : page.width
            height: root.wide ? page.height : implicitHeight
            scrolls: root.wide
        }
    }

    Component { id: monthBody; CalendarMonth { cal: calModel; ghost: dragGhost; focusTarget: keyArea } }
    Component { id: weekBody; CalendarWeek { cal: calModel; ghost: dragGhost; focusTarget: keyArea; columns: root.viewportWidth >= 768 } }
    Component {
        id: dayBody
        CalendarDay { cal: calModel; ghost: dragGhost; focusTarget: keyArea
                      allDayColumns: root.viewportWidth >= 768 ? 3 : root.viewportWidth >= 640 ? 2 : 1 }
    }

    // What follows the pointer while a task is dragged. The task's id goes
    // into the drag data as plain text; the drop targets read it from there.
    Rectangle {
        id: dragGhost
        objectName: "dragGhost"
        property string taskId
        property bool dragging: false
        z: 100
        visible: dragging
        width: Math.min(200, ghostText.implicitWidth + 24)
        height: 24
        radius: 6
        color: Theme.dark ? Theme.shade("zinc", 800) : "white"
        border.width: 1
        border.color: Theme.shade("indigo", 400)
        opacity: 0.9
        Text {
            id: ghostText
            anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            property bool mayElide: true  // the user's words
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Theme.strongText
        }
        Drag.active: dragging
        Drag.hotSpot.x: 12
        Drag.hotSpot.y: 12
        Drag.mimeData: { "text/plain": dragGhost.taskId }
        Drag.supportedActions: Qt.MoveAction
        Drag.proposedAction: Qt.MoveAction

        // The plain text of a drop: from the drag data when it came with one
        // (a drag from another program), else the text this ghost carries
        // (Qt Quick hands no data along with drags inside one window).
        function taskIdOf(drop) {
            if (drop.hasText)
                return drop.text;
            return drop.source === dragGhost ? dragGhost.taskId : "";
        }
        function moveTo(scenePos) {
            const p = root.mapFromItem(null, scenePos.x, scenePos.y);
            x = p.x - Drag.hotSpot.x;
            y = p.y - Drag.hotSpot.y;
        }
        function begin(id, title, scenePos) {
            taskId = id;
            ghostText.text = title;
            moveTo(scenePos);
            calModel.startDrag(taskId);
            dragging = true;
        }
        function finish() {
            if (!dragging)
                return;
            Drag.drop();
            dragging = false;
            taskId = "";
            calModel.endDrag();
        }
    }
}
