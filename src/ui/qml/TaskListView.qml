// The task list of the active filter: header with the list's dot and title,
// the add form, the pending tasks (project cards on smart and tag lists, one
// flat list on a project), the empty note and the completed section. One
// virtualized ListView over TaskListModel, so long lists open at once.
// API: none; reads the filter and the tasks from Store.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Rectangle {
    id: root
    color: Theme.background
    // The header's search box asks the frame for the search panel.
    signal searchRequested(string text)

    // What a row piece shows while it is being taken down.
    readonly property var emptyRow: ({ taskId: "", title: "", priority: 0, dueLabel: "", dueOverdue: false, dueTime: "",
                                       pomodoroCount: 0, checklist: "", subtasks: [], tags: [], selected: false,
                                       compact: false, groupName: "", groupColor: "transparent",
                                       groupGround: "transparent", groupCount: 0, kind: -1, split: false, right: ({}) })
    // Cards stand in two columns from the wide breakpoint on (by the window's
    // width, like the frame).
    property real viewportWidth: Window.window ? Window.window.width : width

    function pieceFor(kind) {
        switch (kind) {
        case TaskListModel.GroupHead: return groupHead;
        case TaskListModel.TaskRow: return taskRow;
        case TaskListModel.GroupEnd: return groupEnd;
        case TaskListModel.EmptyNote: return emptyNote;
        case TaskListModel.CompletedToggle: return completedToggle;
        case TaskListModel.CompletedRow: return completedRow;
        case TaskListModel.CardFiller: return cardFiller;
        default: return noCard;
        }
    }

    // A card is drawn in pieces that overlap by a few pixels: opaque colours,
    // so the overlaps leave no seams.
    readonly property color cardGround: Theme.dark ? Qt.tint(Theme.background, Theme.shade("zinc", 900, 0.4)) : Theme.shade("zinc", 50)
    readonly property color cardBorder: Qt.tint(Theme.background, Theme.border)

    TaskListModel { id: tasks; objectName: "taskListModel"; store: Store
                    columns: root.viewportWidth >= Theme.wideBreakpoint ? 2 : 1 }
    AddTaskForm { id: formModel; objectName: "addTaskForm"; store: Store }

    readonly property alias list: tasks
    // Gives the list the keyboard and scrolls the task into view.
    function showTask(taskId) {
        listKeyStop.forceActiveFocus(Qt.OtherFocusReason);
        const row = tasks.rowOfTask(taskId);
        if (row >= 0) {
            view.positionViewAtIndex(row, ListView.Contain);
            view.pinnedTop = view.atYBeginning;
        }
    }

    // Puts the keyboard into the add form's text line (the list scrolls up to it).
    function focusAddField() {
        view.toTop();
        view.pinnedTop = true;
        if (view.headerItem)
            view.headerItem.form.focusText();
    }

    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        Row {
            anchors { left: parent.left; leftMargin: 32; verticalCenter: parent.verticalCenter }
            spacing: 12
            Rectangle { width: 12; height: 12; radius: 6; color: tasks.color; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "listTitle"
                text: tasks.title
                // Where a screen reader user is after switching lists.
                Accessible.role: Accessible.Heading
                Accessible.name: text
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
                color: Theme.strongText
            }
        }
        // Looks like a field; a click or a typed key opens the search panel.
        Rectangle {
            objectName: "headerSearchBox"
            anchors { right: parent.right; rightMargin: 32; verticalCenter: parent.verticalCenter }
            width: Math.min(260, parent.width / 3)
            height: 32
            radius: Theme.radiusButton
            color: Theme.dark ? Theme.shade("zinc", 900) : Theme.shade("zinc", 100)
            border.width: 1
            border.color: Theme.border
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: I18n.more.search_placeholder ?? ""
            Accessible.onPressAction: root.searchRequested("")
            Keys.onPressed: (event) => {
                if (event.text !== "" && event.text.trim() !== "" && !(event.modifiers & Qt.ControlModifier)) {
                    root.searchRequested(event.text);
                    event.accepted = true;
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                    root.searchRequested("");
                    event.accepted = true;
                }
            }
            Row {
                anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                spacing: 8
                Icon { name: "search"; size: 16; color: Theme.shade("zinc", 400); anchors.verticalCenter: parent.verticalCenter }
                Text { text: I18n.more.search_placeholder ?? ""; color: Theme.shade("zinc", 400); font.family: Theme.fontFamily
                       font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
            }
            Text { text: "Ctrl+F"; color: Theme.shade("zinc", 400); font.family: Theme.fontFamily; font.pixelSize: 10
                   anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter } }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.searchRequested("") }
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.border }
    }

    ListView {
        id: view
        objectName: "taskListView"
        ScrollBar.vertical: ThemeScrollBar {}
        // Keys are AppShortcuts' (through listKeys below), not the view's own.
        keyNavigationEnabled: false
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        leftMargin: 32
        rightMargin: 32
        topMargin: 24
        bottomMargin: 24
        clip: true
        model: tasks
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds

        // The add form's height changes with the width (its options wrap when
        // the detail panel opens or the window narrows); a list the user left
        // at its top stays there instead of sliding the form under the header.
        property bool pinnedTop: true
        function toTop() { contentY = originY - topMargin; }
        onMovementEnded: pinnedTop = atYBeginning
        onContentHeightChanged: if (pinnedTop) toTop()

        header: Item {
            readonly property alias form: addForm
            width: view.width - view.leftMargin - view.rightMargin
            height: addForm.height + 24
            onHeightChanged: if (view.pinnedTop) Qt.callLater(view.toTop)
            TaskListAddForm { id: addForm; width: parent.width; form: formModel }
        }

        delegate: Loader {
            id: cell
            // Roles are read through `model`, so the line's layout follows
            // the model's answer when the column count changes.
            required property var model
            width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
            sourceComponent: model.split ? pairLine : root.pieceFor(model.kind)
        }
    }

    // A line of two cards side by side, 24 px apart: the left card's piece
    // and the right card's, both as high as the higher one.
    Component {
        id: pairLine
        Item {
            id: line
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            readonly property real half: (width - 24) / 2
            objectName: "pairLine"
            implicitHeight: Math.max(left.item ? left.item.implicitHeight : 0, right.item ? right.item.implicitHeight : 0)
            Loader {
                id: left
                objectName: "leftHalf"
                readonly property var model: line.m
                width: line.half
                height: line.height
                // (a removed row's model object may go before its line)
                sourceComponent: root.pieceFor(line.m ? line.m.kind : -1)
            }
            Loader {
                id: right
                objectName: "rightHalf"
                readonly property var model: line.m ? line.m.right : null
                x: line.half + 24
                width: line.half
                height: line.height
                sourceComponent: root.pieceFor(model ? model.kind : -1)
            }
        }
    }

    // Card pieces: a card is its head, its rows and its end, each drawing
    // its stretch of the card's ground and left border. A piece's row `m`
    // turns null when the view lets go of a removed row before the piece
    // goes: its bindings then read the empty row instead.
    Component {
        id: groupHead
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            implicitHeight: 44
            Rectangle {
                anchors { fill: parent; bottomMargin: -12 }
                radius: Theme.radiusCard
                color: root.cardGround
                border.width: 1
                border.color: root.cardBorder
            }
            // The colour bar follows the card's rounded corner.
            Item {
                width: 4; height: parent.height; clip: true
                Rectangle { width: 24; height: parent.height + 24; radius: Theme.radiusCard; color: (m ?? root.emptyRow).groupColor }
            }
            Row {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 8
                Rectangle { width: 8; height: 8; radius: 4; color: (m ?? root.emptyRow).groupColor; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "groupName"
                    text: (m ?? root.emptyRow).groupName.toUpperCase()
                    font.family: Theme.fontFamily; font.pixelSize: 11; font.weight: Font.Bold; font.letterSpacing: 1
                    color: Theme.mutedText
                }
            }
            Rectangle {
                anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                width: Math.max(22, countText.implicitWidth + 12); height: 20; radius: 10
                color: (m ?? root.emptyRow).groupGround
                Text { id: countText; anchors.centerIn: parent; text: (m ?? root.emptyRow).groupCount; color: (m ?? root.emptyRow).groupColor
                       font.family: Theme.fontFamily; font.pixelSize: 11; font.weight: Font.Bold }
            }
        }
    }
    Component {
        id: taskRow
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            implicitHeight: row.implicitHeight + (tasks.grouped ? 6 : 8)
            Rectangle {
                visible: tasks.grouped
                anchors.fill: parent
                color: root.cardGround
                Rectangle { width: 1; anchors { right: parent.right; top: parent.top; bottom: parent.bottom } color: root.cardBorder }
                Rectangle { width: 4; anchors { left: parent.left; top: parent.top; bottom: parent.bottom } color: (m ?? root.emptyRow).groupColor }
            }
            TaskRow {
                id: row
                anchors { left: parent.left; right: parent.right; leftMargin: tasks.grouped ? 12 : 0; rightMargin: tasks.grouped ? 10 : 0 }
                list: tasks
                keyboardFocus: listKeyStop.activeFocus
                onPicked: listKeyStop.forceActiveFocus(Qt.MouseFocusReason)
                taskId: (m ?? root.emptyRow).taskId
                title: (m ?? root.emptyRow).title
                priority: (m ?? root.emptyRow).priority
                dueLabel: (m ?? root.emptyRow).dueLabel
                dueOverdue: (m ?? root.emptyRow).dueOverdue
                dueTime: (m ?? root.emptyRow).dueTime
                pomodoroCount: (m ?? root.emptyRow).pomodoroCount
                checklist: (m ?? root.emptyRow).checklist
                subtasks: (m ?? root.emptyRow).subtasks
                tags: (m ?? root.emptyRow).tags
                selected: (m ?? root.emptyRow).selected
                compact: (m ?? root.emptyRow).compact
            }
        }
    }
    Component {
        id: groupEnd
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            implicitHeight: 34
            // The card's bottom: rounded below, squared off where it meets the rows.
            Rectangle {
                id: bottom
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 12
                radius: Theme.radiusCard
                color: root.cardGround
                border.width: 1
                border.color: root.cardBorder
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; top: parent.top; rightMargin: 1 }
                height: 6
                color: root.cardGround
                Rectangle { width: 1; anchors { right: parent.right; top: parent.top; bottom: parent.bottom; rightMargin: -1 } color: root.cardBorder }
            }
            // ...down to the card's bottom, round with its corner.
            Item {
                width: 4; height: bottom.height; clip: true
                Rectangle { y: -24; width: 24; height: bottom.height + 24; radius: Theme.radiusCard; color: (m ?? root.emptyRow).groupColor }
            }
        }
    }
    Component {
        id: emptyNote
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            objectName: "emptyNote"
            implicitHeight: 160
            Column {
                anchors.centerIn: parent
                spacing: 8
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "check_circle"; size: 32
                       color: Theme.dark ? Theme.shade("zinc", 700) : Theme.shade("zinc", 300) }
                Text { text: I18n.strings.all_tasks_completed; font.family: Theme.fontFamily; font.pixelSize: 13
                       color: Theme.shade("zinc", 400) }
            }
        }
    }
    Component {
        id: completedToggle
        // The fold over the completed tasks: a button, Space and Enter open
        // and close it. Its Tab stop comes after the list's (see listKeyStop),
        // as it is drawn after the pending tasks.
        Item {
            id: toggle
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            function flip() { tasks.completedOpen = !tasks.completedOpen; }
            objectName: "completedToggle"
            implicitHeight: 44
            Component.onCompleted: root.completedFold = toggle
            Component.onDestruction: if (root.completedFold === toggle) root.completedFold = null
            // Shift+Tab may come as Tab with Shift held.
            Keys.onTabPressed: (event) => {
                if (event.modifiers & Qt.ShiftModifier) {
                    listKeyStop.forceActiveFocus(Qt.BacktabFocusReason);
                    return;
                }
                const next = listKeyStop.nextItemInFocusChain(true);
                if (next)
                    next.forceActiveFocus(Qt.TabFocusReason);
            }
            Keys.onBacktabPressed: listKeyStop.forceActiveFocus(Qt.BacktabFocusReason)
            Accessible.focusable: true
            Accessible.role: Accessible.Button
            Accessible.name: toggleText.text
            Accessible.checkable: true
            Accessible.checked: tasks.completedOpen
            Accessible.onPressAction: flip()
            Keys.onSpacePressed: flip()
            Keys.onReturnPressed: flip()
            Keys.onEnterPressed: flip()
            FocusRing { gap: -2 }
            Row {
                id: toggleRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Icon { name: tasks.completedOpen ? "expand_more" : "chevron_right"; size: 18; color: Theme.mutedText
                       anchors.verticalCenter: parent.verticalCenter }
                Text { id: toggleText
                       text: I18n.strings.completed + " (" + (toggle.m ?? root.emptyRow).groupCount + ")"; color: Theme.mutedText
                       font.family: Theme.fontFamily; font.pixelSize: 13; font.weight: Font.DemiBold
                       anchors.verticalCenter: parent.verticalCenter }
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor
                        onClicked: toggle.flip() }
        }
    }
    Component {
        id: completedRow
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            implicitHeight: row.implicitHeight + 6
            TaskRow {
                id: row
                width: parent.width
                list: tasks
                keyboardFocus: listKeyStop.activeFocus
                onPicked: listKeyStop.forceActiveFocus(Qt.MouseFocusReason)
                completed: true
                taskId: (m ?? root.emptyRow).taskId
                title: (m ?? root.emptyRow).title
                tags: (m ?? root.emptyRow).tags
            }
        }
    }

    // The list's stop in the Tab chain, after the add form: while it has the
    // keyboard, Up, Down, Space and Delete act on the selected task (see
    // AppShortcuts). The selected row shows the ring; without one the list does.
    // The completed tasks' fold while the list has built it.
    property Item completedFold: null
    Item {
        id: listKeyStop
        objectName: "taskListKeys"
        anchors.fill: view
        activeFocusOnTab: true
        // Tab goes on to the completed tasks' fold, built first where the
        // list has not come to it yet.
        Keys.onTabPressed: (event) => {
            if (event.modifiers & Qt.ShiftModifier) {
                event.accepted = false;
                return;
            }
            if (tasks.completedCount > 0 && !root.completedFold) {
                view.positionViewAtEnd();
                view.forceLayout();
            }
            if (tasks.completedCount > 0 && root.completedFold)
                root.completedFold.forceActiveFocus(Qt.TabFocusReason);
            else
                event.accepted = false;
        }
        readonly property bool listKeys: true
        readonly property bool focusRingShown: activeFocus
        FocusRing {
            gap: -2
            radius: Theme.radiusCard
            visible: listKeyStop.activeFocus && (tasks.pendingCount, tasks.completedCount, tasks.completedOpen,
                                              tasks.rowOfTask(Store.selectedTaskId) < 0)
        }
    }

    // A task the open list does not show: where it went, and a way there.
    Rectangle {
        id: addedNotice
        objectName: "addedNotice"
        readonly property var target: formModel.addedElsewhere
        readonly property string listName: target.projectName
            ? target.projectName
            : I18n.strings[({ today: "today", overdue: "overdue", week: "next_7_days", inbox: "all_tasks" })[target.filter] ?? "all_tasks"]
        visible: target.filter !== undefined
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 24 }
        width: Math.min(parent.width - 32, noticeRow.implicitWidth + 28)
        height: 44
        radius: Theme.radiusButton
        color: Theme.dark ? Theme.shade("zinc", 100) : Theme.shade("zinc", 800)
        property int shownFor: 6000  // ms
        onTargetChanged: if (target.filter !== undefined) noticeTimer.restart()
        Timer { id: noticeTimer; interval: addedNotice.shownFor; onTriggered: formModel.dismissAddedElsewhere() }
        Row {
            id: noticeRow
            anchors.centerIn: parent
            spacing: 14
            Text {
                objectName: "addedNoticeText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, addedNotice.parent.width - 32 - 28 - 14 - showButton.width)
                text: I18n.strings.task_added_to.arg(addedNotice.listName)
                elide: Text.ElideMiddle
                property bool mayElide: true  // may hold a project's name
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.dark ? Theme.shade("zinc", 900) : "white"
            }
            ThemeTextButton {
                id: showButton
                objectName: "addedNoticeShow"
                anchors.verticalCenter: parent.verticalCenter
                height: 30
                text: I18n.strings.show_task
                onClicked: formModel.showAddedElsewhere()
            }
        }
    }
    // The shorter card of a pair, filled out down to the other's rows.
    Component {
        id: cardFiller
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            objectName: "cardFiller"
            Rectangle {
                anchors.fill: parent
                color: Theme.dark ? Theme.shade("zinc", 900, 0.4) : Theme.shade("zinc", 50)
                Rectangle { width: 1; anchors { right: parent.right; top: parent.top; bottom: parent.bottom } color: Theme.border }
                Rectangle { width: 4; anchors { left: parent.left; top: parent.top; bottom: parent.bottom } color: (m ?? root.emptyRow).groupColor }
            }
        }
    }
    Component { id: noCard; Item {} }
}
