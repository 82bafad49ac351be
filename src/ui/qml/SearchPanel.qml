// Search over every task, drawn over the main window: a field at the top and
// the results as the user types, grouped by project with the matched words
// marked. Up and Down move the current result, Enter opens it in the detail
// panel, Escape or a click outside closes. Ctrl+F or the header's search box
// calls open(). Every rule lives in SearchModel.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

FocusScope {
    id: root
    property bool shown: false
    readonly property alias model: results
    // What a result's pieces read once their row is gone: the view can let
    // go of a removed row's data (`m` turns null) before the pieces go.
    readonly property var emptyRow: ({})

    visible: shown
    z: 90

    function open(text) {
        shown = true;
        if (text !== undefined && text !== "")
            field.text = text;
        field.forceActiveFocus();
        field.selectAll();
    }
    function close() {
        shown = false;
        field.text = "";
    }

    SearchModel {
        id: results
        objectName: "searchModel"
        store: Store
        query: field.text
        markColor: Theme.dark ? Theme.shade("indigo", 300) : Theme.shade("indigo", 600)
        onOpened: root.close()
    }

    Keys.onShortcutOverride: (event) => { event.accepted = root.shown && event.key === Qt.Key_Escape; }
    Keys.onEscapePressed: root.close()

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.35)
        MouseArea { anchors.fill: parent; onClicked: root.close(); onWheel: (wheel) => wheel.accepted = true }
    }

    VShadow { target: card; radius: card.radius; spread: 14; strength: 0.25; offsetY: 10 }

    Rectangle {
        id: card
        objectName: "searchCard"
        width: Math.min(640, root.width - 32)
        height: Math.min(root.height - 96, column.implicitHeight)
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 64 }
        radius: Theme.radiusDialog
        color: Theme.raised
        border.color: Theme.border
        border.width: 1
        clip: true
        Accessible.role: Accessible.Dialog
        Accessible.name: I18n.more.search_placeholder ?? ""

        MouseArea { anchors.fill: parent }

        Column {
            id: column
            width: parent.width

            Item {
                width: parent.width
                height: 56
                Icon { id: lens; name: "search"; size: 20; color: Theme.mutedText
                       anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter } }
                TextField {
                    id: field
                    objectName: "searchField"
                    anchors { left: lens.right; leftMargin: 10; right: closeButton.left; rightMargin: 8
                              verticalCenter: parent.verticalCenter }
                    placeholderText: I18n.more.search_placeholder ?? ""
                    placeholderTextColor: Theme.shade("zinc", 400)
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    background: null
                    Accessible.name: I18n.more.search_placeholder ?? ""
                    Keys.onDownPressed: { results.moveDown(); list.positionViewAtIndex(Math.max(0, results.currentRow), ListView.Contain); }
                    Keys.onUpPressed: { results.moveUp(); list.positionViewAtIndex(Math.max(0, results.currentRow), ListView.Contain); }
                    Keys.onReturnPressed: results.openCurrent()
                    Keys.onEnterPressed: results.openCurrent()
                    Keys.onEscapePressed: root.close()
                }
                ThemeIconButton {
                    id: closeButton
                    objectName: "searchClose"
                    iconName: "close"
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    accessibleName: I18n.more.search_close ?? ""
                    onClicked: root.close()
                }
                Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1
                            color: Theme.border; visible: field.text.trim() !== "" }
            }

            ListView {
                id: list
                objectName: "searchResults"
                width: parent.width
                height: Math.min(contentHeight + 16, 460)
                visible: results.total > 0
                topMargin: 8
                bottomMargin: 8
                clip: true
                model: results
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ThemeScrollBar {}
                delegate: Loader {
                    required property var model
                    required property int kind
                    width: ListView.view.width
                    sourceComponent: kind === SearchModel.GroupHead ? groupHead : resultRow
                }
            }

            Text {
                objectName: "searchEmpty"
                visible: field.text.trim() !== "" && results.total === 0
                width: parent.width
                height: 56
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: I18n.more.search_no_results ?? ""
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }

            Text {
                visible: results.total > 0
                width: parent.width - 36
                x: 18
                height: 32
                verticalAlignment: Text.AlignVCenter
                text: (results.more > 0 ? (I18n.more.search_more_results ?? "") + results.more + " · " : "")
                      + (I18n.more.search_hint ?? "")
                color: Theme.shade("zinc", 400)
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
        }
    }

    Component {
        id: groupHead
        Item {
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            height: 30
            Row {
                anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
                spacing: 8
                Rectangle { width: 8; height: 8; radius: 4; color: (m ?? root.emptyRow).groupColor ?? "transparent"
                            anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: ((m ?? root.emptyRow).groupName ?? "").toUpperCase()
                    font.family: Theme.fontFamily; font.pixelSize: 11; font.weight: Font.Bold; font.letterSpacing: 1
                    color: Theme.mutedText
                    Accessible.role: Accessible.Heading
                    Accessible.name: (m ?? root.emptyRow).groupName ?? ""
                }
            }
        }
    }

    Component {
        id: resultRow
        Rectangle {
            id: row
            readonly property var m: parent && parent.model ? parent.model : root.emptyRow
            objectName: "searchResult_" + ((m ?? root.emptyRow).taskId ?? "")
            height: rowColumn.implicitHeight + 14
            x: 8
            width: (parent ? parent.width : 0) - 16
            radius: Theme.radiusButton
            color: (m ?? root.emptyRow).current ? (Theme.dark ? Theme.shade("indigo", 950, 0.5) : Theme.shade("indigo", 50))
                 : rowMouse.containsMouse ? (Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)) : "transparent"
            Accessible.role: Accessible.Button
            Accessible.name: ((m ?? root.emptyRow).title ?? "") + ((m ?? root.emptyRow).dueLabel ? ", " + (m ?? root.emptyRow).dueLabel : "")
                             + ((m ?? root.emptyRow).completed ? ", " + (I18n.strings.completed ?? "") : "")
            Accessible.onPressAction: results.open((m ?? root.emptyRow).taskId)

            Column {
                id: rowColumn
                anchors { left: parent.left; leftMargin: 14; right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 8
                    Icon { name: (m ?? root.emptyRow).completed ? "check_circle" : "radio_button_unchecked"; size: 14
                           color: (m ?? root.emptyRow).completed ? Theme.shade("indigo", 500) : Theme.shade("zinc", 400)
                           anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        width: parent.width - 22 - (due.visible ? due.implicitWidth + 8 : 0)
                        textFormat: Text.StyledText
                        text: (m ?? root.emptyRow).titleHtml ?? ""
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.strikeout: (m ?? root.emptyRow).completed ?? false
                        color: (m ?? root.emptyRow).completed ? Theme.mutedText : Theme.text
                    }
                    Text {
                        id: due
                        visible: ((m ?? root.emptyRow).dueLabel ?? "") !== ""
                        text: (m ?? root.emptyRow).dueLabel ?? ""
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        color: Theme.mutedText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Row {
                    visible: ((m ?? root.emptyRow).detailField ?? "") !== ""
                    leftPadding: 22
                    spacing: 6
                    width: parent.width
                    Icon {
                        name: (m ?? root.emptyRow).detailField === "subtask" ? "format_list_bulleted" : (m ?? root.emptyRow).detailField === "tag" ? "label" : "notes"
                        size: 12; color: Theme.shade("zinc", 400)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        width: parent.width - 40
                        textFormat: Text.StyledText
                        text: (m ?? root.emptyRow).detailHtml ?? ""
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        color: Theme.mutedText
                    }
                }
            }
            MouseArea {
                id: rowMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: results.open((m ?? root.emptyRow).taskId)
            }
        }
    }
}
