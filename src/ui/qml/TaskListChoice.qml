// A compact choice of the add form and the detail panel: [{value, text}],
// where a choice may also give a shorter text to show and a language flag to
// draw before it: {value, text, shown, flag}.
// It is as wide as its longest text, opens a list in the scheme's colours,
// and always shows the stored value, also after its list changed.
import QtQuick
import Vantrel

VChoice {
    id: root
    property string icon
    property color iconColor: Theme.shade("zinc", 400)
    property color textColor: Theme.text
    property color borderColor: Theme.border
    property var choices: []
    property var value
    // The texts are the user's own (project names): they may be cut short.
    property bool userTexts: false
    // What the choice is about ("Priority"), read before the chosen text.
    property string label
    signal chosen(var value)
    readonly property real leftPadding: icon !== "" ? 28 : 8
    readonly property string currentFlag: flags[currentIndex] ?? ""
    // The flag and the gap after it.
    readonly property real flagRoom: 20
    // Room for the arrow at the right end (6 from the edge, 16 wide) and a gap before it.
    readonly property real rightPadding: 26

    Accessible.name: label !== "" ? label + ": " + displayText : displayText

    height: 30
    implicitWidth: leftPadding + rightPadding + Math.ceil(widestText) + 2
    readonly property real widestText: {
        let widest = 0;
        for (const c of root.choices)
            widest = Math.max(widest, metrics.advanceWidth(String(c.shown ?? c.text)) + (c.flag ? flagRoom : 0));
        return widest;
    }
    FontMetrics { id: metrics; font: root.font }

    texts: choices.map(c => c.text)
    shownTexts: choices.map(c => c.shown ?? c.text)
    flags: choices.map(c => c.flag ?? "")
    // The index follows the stored value, never the other way round: a new
    // list of the same length (a project renamed or added) still shows it.
    currentIndex: count > 0 ? Math.max(0, choices.findIndex(c => c.value === value)) : -1
    onActivated: (index) => root.chosen(root.choices[index].value)
    font.family: Theme.fontFamily
    font.pixelSize: 12
    elideRows: userTexts
    popupWidth: Math.max(width, implicitWidth)
    popupBorderColor: Theme.dark ? Theme.shade("zinc", 700) : Theme.shade("zinc", 200)

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusSmall
        color: Theme.raised
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? Theme.focusRing : root.borderColor
        Icon { visible: root.icon !== ""; name: root.icon; size: 14; color: root.iconColor
               anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter } }
    }
    Loader {
        active: root.currentFlag !== ""
        x: root.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: LanguageFlag { code: root.currentFlag }
    }
    Text {
        readonly property real flagRoom: root.currentFlag !== "" ? root.flagRoom : 0
        x: root.leftPadding + flagRoom
        width: root.width - root.leftPadding - root.rightPadding - flagRoom
        height: root.height
        text: String(root.shownTexts[root.currentIndex] ?? "")
        font: root.font
        color: root.textColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        property bool mayElide: root.userTexts
    }
    Icon {
        x: root.width - width - 6
        anchors.verticalCenter: parent.verticalCenter
        name: "expand_more"; size: 16; color: Theme.mutedText
    }
}
