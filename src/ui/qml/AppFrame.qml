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
    // The host already shows its own start-up screen over this window (the
    // same look) until the full layout is up.
    property bool startupScreen: false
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

    // Built for the main window's start only and let go once the layout is
    // up; the quick-add window has its form at once and never needs it.
    Loader {
        objectName: "loadingScreen"
        anchors.fill: parent
        active: !root.quickAdd && !root.ready && !root.startupScreen
        visible: active
        sourceComponent: LoadingScreen {}
    }

    // The quick-add form is built when its window first shows, then kept
    // (with what was typed) across hiding and showing.
    property bool quickAddShown: false
    readonly property bool windowShown: Window.visibility !== Window.Hidden
    onWindowShownChanged: if (windowShown) quickAddShown = true

    // Both are named by file rather than by type: the types they use are
    // read when they are built, not before the loading screen's first frame.
    Loader {
        id: quickAddLoader
        anchors.fill: parent
        active: root.quickAdd && (root.quickAddShown || root.windowShown)
        source: active ? Qt.resolvedUrl("QuickAddView.qml") : ""
    }

    // Built once the records are read, off the first frame, so the loading
    // screen shows while they are read and the screens are created. Read
    // and built in one go: reading a file-named layout on the loader's
    // thread while the frame may go away is not safe in this Qt.
    Loader {
        id: layoutLoader
        anchors.fill: parent
        active: !root.quickAdd && Store.loaded
        visible: status === Loader.Ready
        Component.onCompleted: setSource(Qt.resolvedUrl("FullLayout.qml"), { frame: root })
    }
}
