// The root of both windows. The host sets windowLabel: the "quick-add"
// window shows only the quick-add form; the "main" window shows the loading
// screen until the records are read and the layout is built, then the full
// layout: sidebar, the screen chosen by Store.activeFilter, the task detail
// panel and the confirmation dialog. From 1024 px on the layout is wide
// (sidebar column, detail panel column); below it, narrow (header, drawer
// with the sidebar, bottom navigation, floating detail panel).
import QtQuick
import Vantrel

Item {
    id: root
    objectName: "appFrame"

    property string windowLabel: "main"
    // Narrow layout only; kept across width changes, so the drawer comes back
    // when the window is narrowed again.
    property bool drawerOpen: false

    readonly property bool quickAdd: windowLabel === "quick-add"
    readonly property bool wide: width >= Theme.wideBreakpoint
    readonly property bool ready: (quickAdd ? quickAddLoader.status : layoutLoader.status) === Loader.Ready
    // The screen chosen by the active filter: "calendar", "pomodoro" or "tasks".
    readonly property string screen: Store.activeFilter === "calendar" ? "calendar"
                                   : Store.activeFilter === "pomodoro" ? "pomodoro" : "tasks"
    readonly property bool detailOpen: Store.selectedTaskId !== ""

    // The search panel lives in the full layout; the screens ask for it here.
    signal searchRequested(string text)
    function openSearch(text) { searchRequested(text ?? ""); }

    LoadingScreen {
        objectName: "loadingScreen"
        anchors.fill: parent
        visible: !root.ready
    }

    Loader {
        id: quickAddLoader
        anchors.fill: parent
        active: root.quickAdd
        sourceComponent: QuickAddView {}
    }

    // Built once the records are read, off the first frame, so the loading
    // screen shows while they are read and the screens are created.
    Loader {
        id: layoutLoader
        anchors.fill: parent
        active: !root.quickAdd && Store.loaded
        asynchronous: true
        visible: status === Loader.Ready
        sourceComponent: fullLayout
    }

    Component {
        id: fullLayout

        Rectangle {
            objectName: "fullLayout"
            color: Theme.background

            Item {
                id: sidebarColumn
                objectName: "sidebarColumn"
                visible: root.wide
                width: visible ? 256 : 0
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                Loader {
                    anchors.fill: parent
                    active: root.wide
                    sourceComponent: Sidebar {}
                }
            }

            Item {
                id: mainColumn
                anchors { left: sidebarColumn.right; right: parent.right; top: parent.top; bottom: parent.bottom }

                FrameHeader {
                    id: header
                    objectName: "narrowHeader"
                    visible: !root.wide
                    height: visible ? 56 : 0
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    onMenuClicked: root.drawerOpen = true
                    onSearchClicked: searchPanel.open()
                }

                Item {
                    id: contentRow
                    anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: bottomNav.top }

                    Loader {
                        id: screenLoader
                        objectName: "currentScreen"
                        property string screen: root.screen
                        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                        anchors.right: root.wide && root.detailOpen ? detailSlot.left : parent.right
                        sourceComponent: root.screen === "calendar" ? calendarScreen
                                       : root.screen === "pomodoro" ? focusScreen : taskScreen
                    }

                    // Wide layout: an ordinary 384 px column at the right.
                    Item {
                        id: detailSlot
                        width: 384
                        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                        visible: root.wide && root.detailOpen
                    }
                }

                FrameBottomNav {
                    id: bottomNav
                    objectName: "bottomNav"
                    visible: !root.wide
                    height: visible ? 64 : 0
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    onListsClicked: root.drawerOpen = true
                }
            }

            // Narrow layout: floats over the screen, the header and the bottom
            // navigation, pinned to the right edge at full height.
            Item {
                id: floatingSlot
                anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                width: Math.min(parent.width, 384)
                visible: !root.wide && root.detailOpen
            }

            // One detail panel, moved between the two slots.
            Loader {
                id: detailLoader
                objectName: "detailPanel"
                active: root.detailOpen
                parent: root.wide ? detailSlot : floatingSlot
                anchors.fill: parent
                sourceComponent: TaskDetailPanel {}
            }

            FrameDrawer {
                objectName: "drawer"
                anchors.fill: parent
                visible: !root.wide && root.drawerOpen
                onCloseRequested: root.drawerOpen = false
            }

            AppShortcuts {
                id: shortcuts
                objectName: "shortcuts"
                screen: screenLoader.item
            }

            ShortcutSheet {
                anchors.fill: parent
                entries: shortcuts.entries
                open: shortcuts.sheetOpen
                onCloseRequested: shortcuts.sheetOpen = false
            }

            SearchPanel {
                id: searchPanel
                objectName: "searchPanel"
                anchors.fill: parent
                Connections {
                    target: root
                    function onSearchRequested(text) { searchPanel.open(text); }
                }
            }

            // Ctrl+F searches from every screen of the main window.
            Shortcut {
                sequences: [StandardKey.Find]
                onActivated: searchPanel.open()
            }

            UndoToast {
                id: undoToast
                objectName: "undoToast"
                anchors.fill: parent
            }

            // Ctrl+Z undoes the change the notice offers; a text field with
            // focus keeps Ctrl+Z for its own text.
            Shortcut {
                sequences: [StandardKey.Undo]
                enabled: undoToast.notice.active
                onActivated: undoToast.undo()
            }

            ConfirmDialog {
                objectName: "confirmDialog"
                anchors.fill: parent
            }
        }
    }

    Component { id: taskScreen; TaskListView { objectName: "taskListScreen"; onSearchRequested: (text) => root.openSearch(text) } }
    Component { id: focusScreen; FocusTimerView { objectName: "focusTimerScreen" } }
    Component { id: calendarScreen; CalendarView { objectName: "calendarScreen" } }
}
