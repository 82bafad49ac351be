// The main window's full layout, built by AppFrame once the records are
// read: sidebar, the screen chosen by Store.activeFilter, the task detail
// panel and the confirmation dialog, wide or narrow by the frame's width.
// A file of its own so that its screens' types are read only when the
// layout is built, not before the loading screen's first frame.
import QtQuick
import Vantrel

Rectangle {
    id: layout
    required property AppFrame frame
    objectName: "fullLayout"
    color: Theme.background

    Item {
        id: sidebarColumn
        objectName: "sidebarColumn"
        visible: layout.frame.wide
        width: visible ? 256 : 0
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        Loader {
            anchors.fill: parent
            active: layout.frame.wide
            sourceComponent: Sidebar {}
        }
    }

    Item {
        id: mainColumn
        anchors { left: sidebarColumn.right; right: parent.right; top: parent.top; bottom: parent.bottom }

        // The header and the bottom navigation belong to the narrow layout
        // and exist only while it shows.
        Loader {
            id: header
            objectName: "narrowHeader"
            active: !layout.frame.wide
            visible: active
            height: visible ? 56 : 0
            anchors { left: parent.left; right: parent.right; top: parent.top }
            sourceComponent: FrameHeader {
                onMenuClicked: layout.frame.drawerOpen = true
                onSearchClicked: layout.openSearch()
            }
        }

        Item {
            id: contentRow
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: bottomNav.top }

            Loader {
                id: screenLoader
                objectName: "currentScreen"
                property string screen: layout.frame.screen
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                anchors.right: layout.frame.wide && layout.frame.detailOpen ? detailSlot.left : parent.right
                // The task list comes with the layout; the calendar and the
                // focus timer are named by file, so that their types are read
                // (and held in memory) only once they are first shown.
                onScreenChanged: show()
                Component.onCompleted: show()
                function show() {
                    if (screen === "calendar")
                        setSource(Qt.resolvedUrl("CalendarView.qml"), { objectName: "calendarScreen" })
                    else if (screen === "pomodoro")
                        setSource(Qt.resolvedUrl("FocusTimerView.qml"), { objectName: "focusTimerScreen" })
                    else
                        sourceComponent = taskScreen
                }
            }

            // Wide layout: an ordinary 384 px column at the right.
            Item {
                id: detailSlot
                width: 384
                anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                visible: layout.frame.wide && layout.frame.detailOpen
            }
        }

        Loader {
            id: bottomNav
            objectName: "bottomNav"
            active: !layout.frame.wide
            visible: active
            height: visible ? 64 : 0
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            sourceComponent: FrameBottomNav { onListsClicked: layout.frame.drawerOpen = true }
        }
    }

    // Narrow layout: floats over the screen, the header and the bottom
    // navigation, pinned to the right edge at full height.
    Item {
        id: floatingSlot
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: Math.min(parent.width, 384)
        visible: !layout.frame.wide && layout.frame.detailOpen
    }

    // One detail panel, moved between the two slots.
    Loader {
        id: detailLoader
        objectName: "detailPanel"
        active: layout.frame.detailOpen
        parent: layout.frame.wide ? detailSlot : floatingSlot
        anchors.fill: parent
        // By file, like the screens: read when a task is first opened.
        source: Qt.resolvedUrl("TaskDetailPanel.qml")
    }

    FrameDrawer {
        objectName: "drawer"
        anchors.fill: parent
        visible: !layout.frame.wide && layout.frame.drawerOpen
        onCloseRequested: layout.frame.drawerOpen = false
    }

    AppShortcuts {
        id: shortcuts
        objectName: "shortcuts"
        screen: screenLoader.item
    }

    // The key sheet is built the first time it is asked for.
    Loader {
        id: sheetLoader
        anchors.fill: parent
        z: 90
        active: false
        sourceComponent: ShortcutSheet {
            entries: shortcuts.entries
            open: shortcuts.sheetOpen
            onCloseRequested: shortcuts.sheetOpen = false
        }
    }

    Connections {
        target: shortcuts
        function onSheetOpenChanged() { if (shortcuts.sheetOpen) sheetLoader.active = true; }
    }

    // The search panel is built (and its types read) on the first search.
    function openSearch(text) {
        if (!searchLoader.item)
            searchLoader.setSource(Qt.resolvedUrl("SearchPanel.qml"), { objectName: "searchPanel" });
        searchLoader.item.open(text);
    }

    Loader {
        id: searchLoader
        anchors.fill: parent
        z: 90
    }

    Connections {
        target: layout.frame
        function onSearchRequested(text) { layout.openSearch(text); }
    }

    // Ctrl+F searches from every screen of the main window.
    Shortcut {
        sequences: [StandardKey.Find]
        onActivated: layout.openSearch()
    }

    UndoToast {
        id: undoToast
        objectName: "undoToast"
        anchors.fill: parent
    }

    CalDavNotice {
        anchors.fill: parent
    }

    // Ctrl+Z undoes the change the notice offers; a text field with
    // focus keeps Ctrl+Z for its own text.
    Shortcut {
        sequences: [StandardKey.Undo]
        enabled: undoToast.notice.active
        onActivated: undoToast.undo()
    }

    // Read and built on the first request for a confirmation, then kept.
    Loader {
        id: confirmLoader
        anchors.fill: parent
        z: 100
        function need() {
            if (!item && Store.confirmDialog.isOpen)
                setSource(Qt.resolvedUrl("ConfirmDialog.qml"), { objectName: "confirmDialog" });
        }
        Component.onCompleted: need()
    }

    Connections {
        target: Store
        function onConfirmDialogChanged() { confirmLoader.need(); }
    }

    Component { id: taskScreen; TaskListView { objectName: "taskListScreen"; onSearchRequested: (text) => layout.frame.openSearch(text) } }
}
