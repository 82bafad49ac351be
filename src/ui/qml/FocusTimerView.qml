// The focus timer screen: mode bar, dial, controls and the task card.
// API: none; reads the timer state from Store.
import QtQuick

Item {
    id: root
}
