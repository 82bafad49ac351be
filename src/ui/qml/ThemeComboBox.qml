// Qt Quick Controls' ComboBox in the program's look: the choices of the add
// form, the detail panel, the quick-add window and the language.
//   ThemeComboBox { label: "Priority"; choices: [{ value: 0, text: "None" }, ...]
//                   value: stored; onChosen: (v) => stored = v }
// A choice may also give a shorter text to show and a language flag drawn
// before it: {value, text, shown, flag}; `text` is what a screen reader says.
// It always shows the stored `value`, also after its list changed: a pick is
// announced through chosen(value), after which the owner stores it.
// `compact` is the quick-add window's look: no border and no arrow.
// Keys: Qt's (Up and Down change the choice while closed and move in the
// list while open, Home, End, a letter finds a shown text, Space opens,
// Escape closes) and, as elsewhere on the desktop, Enter and Alt+Down open.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

ComboBox {
    id: root
    property var choices: []
    property var value
    // What the choice is about ("Priority"), read before the chosen text.
    property string label
    property string icon
    property color iconColor: Theme.shade("zinc", 400)
    property color textColor: Theme.text
    property color borderColor: Theme.border
    // The texts are the user's own (project names): they may be cut short.
    property bool userTexts: false
    property bool compact: false
    signal chosen(var value)

    readonly property int storedIndex: choices.length > 0 ? Math.max(0, choices.findIndex(c => c.value === value)) : -1
    readonly property var current: choices[currentIndex] ?? null
    readonly property string currentFlag: current?.flag ?? ""
    readonly property real flagRoom: 20
    readonly property real iconRoom: icon === "" ? 0 : compact ? 17 : 20
    readonly property real widestText: {
        let widest = 0;
        for (const c of root.choices)
            widest = Math.max(widest, metrics.advanceWidth(String(c.shown ?? c.text)) + (c.flag ? flagRoom : 0));
        return widest;
    }
    FontMetrics { id: metrics; font: root.font }

    // The shown text is the model's text role, so a letter finds what is seen.
    model: choices.map(c => ({ value: c.value, text: String(c.text ?? ""), shown: String(c.shown ?? c.text ?? ""),
                               flag: c.flag ?? "" }))
    textRole: "shown"
    valueRole: "value"
    // The index is the stored value's, whatever moved it: a pick the owner
    // did not store, or the control itself when its model is replaced (a
    // project renamed or added). Put back after the turn, as a pick from the
    // list is announced with the index it set.
    currentIndex: storedIndex
    onStoredIndexChanged: currentIndex = storedIndex
    onCurrentIndexChanged: if (currentIndex !== storedIndex) Qt.callLater(root.showStored)
    function showStored() {
        root.currentIndex = root.storedIndex;
    }
    onActivated: (index) => root.chosen(root.choices[index].value)

    Accessible.role: Accessible.ComboBox
    Accessible.name: {
        const said = root.current ? String(root.current.text) : "";
        return root.label !== "" ? root.label + ": " + said : said;
    }

    // Enter and Alt+Down open the list, Alt+Up closes it; the release of the
    // Enter that opened it must not choose at once.
    property bool openedByEnter: false
    Keys.onPressed: (event) => {
        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter;
        const alt = event.modifiers & Qt.AltModifier;
        if (enter && !root.popup.visible) {
            root.openedByEnter = true;
            root.popup.open();
        } else if (alt && event.key === Qt.Key_Down) {
            root.popup.open();
        } else if (alt && event.key === Qt.Key_Up) {
            root.popup.close();
        } else {
            return;
        }
        event.accepted = true;
    }
    Keys.onReleased: (event) => {
        if (root.openedByEnter && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
            root.openedByEnter = false;
            event.accepted = true;
        }
    }
    // Escape belongs to the open list, not to the window's shortcut.
    Keys.onShortcutOverride: (event) => event.accepted = root.popup.visible && event.key === Qt.Key_Escape

    font.family: Theme.fontFamily
    font.pixelSize: compact ? 11 : 12
    hoverEnabled: true
    leftPadding: compact ? 4 : 8
    // Room for the arrow at the right end (6 from the edge, 16 wide) and a gap before it.
    rightPadding: compact ? 4 : 26
    implicitHeight: compact ? 24 : 30
    implicitWidth: leftPadding + rightPadding + iconRoom + Math.ceil(widestText) + 2

    background: Rectangle {
        radius: Theme.radiusSmall
        color: !root.compact ? Theme.raised
             : root.hovered || root.pressed ? (Theme.dark ? Theme.shade("zinc", 800, 0.6) : Theme.shade("zinc", 200, 0.6))
             : "transparent"
        border.width: root.visualFocus ? 2 : root.compact ? 0 : 1
        border.color: root.visualFocus ? Theme.focusRing : root.borderColor
    }

    contentItem: Item {
        Icon {
            visible: root.icon !== ""
            name: root.icon
            size: root.compact ? 13 : 14
            color: root.iconColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Loader {
            active: root.currentFlag !== ""
            x: root.iconRoom
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: LanguageFlag { code: root.currentFlag }
        }
        Text {
            readonly property real flagRoom: root.currentFlag !== "" ? root.flagRoom : 0
            x: root.iconRoom + flagRoom
            width: parent.width - x
            height: parent.height
            text: root.displayText
            font: root.font
            color: root.textColor
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            property bool mayElide: root.userTexts
        }
    }

    indicator: Icon {
        visible: !root.compact
        x: root.width - width - 6
        y: (root.height - height) / 2
        name: "expand_more"
        size: 16
        color: Theme.mutedText
    }

    delegate: ItemDelegate {
        id: row
        required property int index
        required property var modelData
        objectName: "choiceRow" + index
        width: ListView.view.width
        height: root.compact ? 22 : 28
        padding: 0
        leftPadding: root.compact ? 8 : 12
        rightPadding: leftPadding
        text: modelData.text
        highlighted: root.highlightedIndex === index
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.ListItem
        Accessible.name: text
        Accessible.selected: index === root.currentIndex
        contentItem: Item {
            LanguageFlag {
                id: rowFlag
                visible: row.modelData.flag !== ""
                code: row.modelData.flag
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                x: rowFlag.visible ? rowFlag.width + 4 : 0
                width: parent.width - x
                height: parent.height
                text: row.modelData.shown
                font: root.font
                color: !root.compact && root.currentIndex === row.index ? Theme.strongText : Theme.text
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                property bool mayElide: root.userTexts
            }
        }
        background: Rectangle {
            radius: root.compact ? 0 : Theme.radiusSmall
            color: row.highlighted ? (Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)) : "transparent"
        }
    }

    // Under the control, or above it where the window ends there, and never
    // out of the window.
    popup: Popup {
        objectName: "choicePopup"
        y: root.height + (root.compact ? 0 : 2)
        width: Math.max(root.width, root.compact ? 120 : root.implicitWidth)
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        margins: 6
        padding: 4
        contentItem: ListView {
            objectName: "choiceList"
            clip: true
            implicitHeight: contentHeight
            model: root.delegateModel
            currentIndex: root.highlightedIndex
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: root.Accessible.name
            ScrollBar.vertical: ThemeScrollBar {}
        }
        background: Rectangle {
            radius: Theme.radiusButton
            color: Theme.raised
            border.width: root.compact ? 0 : 1
            border.color: Theme.dark ? Theme.shade("zinc", 700) : Theme.shade("zinc", 200)
        }
    }
}
