// A choice among texts, with its list opened in the window's top layer. The
// owner draws the closed control as children (with `displayText`, `hovered`,
// `visualFocus`) and keeps `currentIndex`; a choice is announced through
// `activated(index)`, after which the owner sets the new index.
//   VChoice { texts: ["Low", "High"]; currentIndex: level; onActivated: (i) => level = i
//             Text { text: parent.displayText } }
// Keys: Space, Enter or Alt+Down open the list; Up and Down change the choice
// while it is closed and move through the list while open; Enter or Space
// choose, Escape closes; a letter moves to the next text starting with it.
// A click opens or closes the list; a press outside it closes it.
import QtQuick
import Vantrel

Item {
    id: root
    // What each choice is called: the accessible names.
    property var texts: []
    // What each row shows, where it differs from its name, and a language
    // flag drawn before it ("" for none).
    property var shownTexts: texts
    property var flags: []
    property int currentIndex: -1
    readonly property int count: texts ? texts.length : 0
    readonly property string displayText: currentIndex >= 0 && currentIndex < count ? String(texts[currentIndex]) : ""
    property int highlightedIndex: -1
    readonly property bool opened: listLayer !== null
    readonly property bool hovered: mouse.containsMouse
    readonly property bool pressed: mouse.pressed
    // The ring is for keyboard focus: a click gives the keys without it.
    readonly property bool visualFocus: activeFocus && !pointerFocus
    property font font

    // The list's look.
    property real rowHeight: 28
    property real rowRadius: Theme.radiusSmall
    property real rowPadding: 12
    property bool markCurrent: true
    property bool elideRows: false
    property real popupWidth: width
    property real popupGap: 2
    property real popupMaxHeight: 320
    property color popupBorderColor: Theme.border
    property real popupBorderWidth: 1

    signal activated(int index)

    property bool pointerFocus: false
    property Item listLayer: null

    activeFocusOnTab: true
    onActiveFocusChanged: if (!activeFocus) { pointerFocus = false; close(); }
    onVisibleChanged: if (!visible) close()
    Component.onDestruction: close()
    Accessible.role: Accessible.ComboBox
    Accessible.name: displayText
    Accessible.onPressAction: opened ? close() : open()

    function open() {
        if (root.listLayer || root.count === 0 || !root.Window.contentItem)
            return;
        root.highlightedIndex = root.currentIndex;
        root.listLayer = layerComponent.createObject(root.Window.contentItem);
    }
    function close() {
        if (!root.listLayer)
            return;
        const gone = root.listLayer;
        root.listLayer = null;
        // Gone from sight and from the pointer now, deleted later.
        gone.visible = false;
        gone.destroy();
    }
    function choose(index) {
        root.close();
        if (index >= 0 && index < root.count && index !== root.currentIndex)
            root.activated(index);
    }
    // The next text after `from` that starts with `letter`, or -1.
    function search(letter, from) {
        const wanted = letter.toLocaleLowerCase();
        for (let i = 1; i <= root.count; ++i) {
            const at = (from + i + root.count) % root.count;
            if (String(root.shownTexts[at] ?? "").toLocaleLowerCase().startsWith(wanted))
                return at;
        }
        return -1;
    }

    // Escape belongs to the open list, not to the window's shortcut.
    Keys.onShortcutOverride: (event) => event.accepted = root.opened && event.key === Qt.Key_Escape
    Keys.onPressed: (event) => {
        const alt = event.modifiers & Qt.AltModifier;
        switch (event.key) {
        case Qt.Key_Escape:
            if (!root.opened)
                return;
            root.close();
            break;
        case Qt.Key_Space:
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (root.opened)
                root.choose(root.highlightedIndex);
            else
                root.open();
            break;
        case Qt.Key_Up:
        case Qt.Key_Down: {
            const step = event.key === Qt.Key_Down ? 1 : -1;
            if (alt) {
                if (step > 0) root.open(); else root.close();
            } else if (root.opened) {
                root.highlightedIndex = Math.max(0, Math.min(root.count - 1, root.highlightedIndex + step));
            } else {
                const next = root.currentIndex + step;
                if (next >= 0 && next < root.count)
                    root.activated(next);
            }
            break;
        }
        case Qt.Key_Home:
        case Qt.Key_End: {
            const edge = event.key === Qt.Key_Home ? 0 : root.count - 1;
            if (root.opened)
                root.highlightedIndex = edge;
            else if (edge !== root.currentIndex && root.count > 0)
                root.activated(edge);
            break;
        }
        default: {
            if (event.text.length !== 1 || event.text.trim() === "" || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier)))
                return;
            const found = root.search(event.text, root.opened ? root.highlightedIndex : root.currentIndex);
            if (found < 0)
                return;
            if (root.opened)
                root.highlightedIndex = found;
            else if (found !== root.currentIndex)
                root.activated(found);
        }
        }
        event.accepted = true;
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (root.opened) {
                root.close();
                return;
            }
            if (!root.activeFocus) {
                root.pointerFocus = true;
                root.forceActiveFocus(Qt.MouseFocusReason);
            }
            root.open();
        }
    }

    Component {
        id: layerComponent
        Item {
            id: layer
            anchors.fill: parent
            z: 1000000

            // A press outside closes the list and still reaches what is under it.
            MouseArea {
                anchors.fill: parent
                onPressed: (event) => {
                    const p = mapToItem(root, event.x, event.y);
                    if (!root.contains(p))
                        root.close();
                    event.accepted = false;
                }
            }

            Rectangle {
                id: box
                objectName: "choiceList"
                readonly property real margin: 6
                width: Math.min(root.popupWidth, layer.width - 2 * margin)
                height: Math.min(root.count * root.rowHeight + 8, root.popupMaxHeight, layer.height - 2 * margin)
                radius: Theme.radiusButton
                color: Theme.raised
                border.width: root.popupBorderWidth
                border.color: root.popupBorderColor

                ListView {
                    id: list
                    anchors { fill: parent; margins: 4 }
                    clip: true
                    model: root.texts
                    currentIndex: root.highlightedIndex
                    highlightMoveDuration: 0
                    boundsBehavior: Flickable.StopAtBounds
                    Accessible.role: Accessible.List
                    Accessible.name: root.Accessible.name
                    onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
                    delegate: Rectangle {
                        required property int index
                        required property var modelData
                        objectName: "choiceRow" + index
                        width: list.width
                        height: root.rowHeight
                        radius: root.rowRadius
                        color: root.highlightedIndex === index ? (Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)) : "transparent"
                        Accessible.role: Accessible.ListItem
                        Accessible.name: String(modelData)
                        Accessible.selected: index === root.currentIndex
                        Accessible.onPressAction: root.choose(index)
                        readonly property string flag: root.flags[index] ?? ""
                        LanguageFlag {
                            id: flagMark
                            visible: parent.flag !== ""
                            code: parent.flag
                            x: root.rowPadding
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            anchors { fill: parent; rightMargin: root.rowPadding
                                      leftMargin: root.rowPadding + (parent.flag !== "" ? flagMark.width + 4 : 0) }
                            text: String(root.shownTexts[parent.index] ?? "")
                            font: root.font
                            color: root.markCurrent && root.currentIndex === parent.index ? Theme.strongText : Theme.text
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            property bool mayElide: root.elideRows
                        }
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            onEntered: root.highlightedIndex = parent.index
                            onClicked: root.choose(parent.index)
                        }
                    }
                }

                // Under the control, or above it where the window ends there,
                // and never out of the window.
                Component.onCompleted: {
                    const top = root.mapToItem(layer, 0, 0);
                    let y = top.y + root.height + root.popupGap;
                    if (y + height > layer.height - margin && top.y - root.popupGap - height >= margin)
                        y = top.y - root.popupGap - height;
                    box.x = Math.max(margin, Math.min(layer.width - width - margin, top.x));
                    box.y = Math.max(margin, Math.min(layer.height - height - margin, y));
                    if (root.highlightedIndex >= 0)
                        list.positionViewAtIndex(root.highlightedIndex, ListView.Contain);
                }
            }
        }
    }
}
