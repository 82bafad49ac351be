/*
 * Lays out, paints and runs a pop-up menu in a plain raster window, and describes its rows to
 * screen readers. popup() computes the rows, places the window and shows it; the expose event that
 * follows starts the input grab, which is retried on a timer until the menu counts as ready.
 * Mouse, keyboard and screen reader choices all end in trigger(), which closes the menu before it
 * emits the item's id. While the menu is shown, a filter on the application object also catches
 * keys and clicks meant for the program's other windows.
 */
#include "traymenu.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace vantrel {

namespace {

constexpr int HorizontalPadding = 16;
constexpr int VerticalPadding = 5;
constexpr int SeparatorHeight = 9;
constexpr int Frame = 1;
constexpr int MinimumWidth = 140;
// An X server may refuse a grab for a moment (the window not yet viewable,
// another client's grab not yet released): tried again this often.
constexpr int GrabAttempts = 10;
constexpr int GrabRetryMs = 30;

// One row of the menu as a screen reader sees it: a menu item with its text
// and a press action, or a separator.
class MenuItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(TrayMenu *menu, int index) : m_menu(menu), m_index(index) {}

    // The guarded pointer turns null when the menu is destroyed, so an interface still held
    // elsewhere reports itself as invalid.
    [[nodiscard]] bool isValid() const override { return !m_menu.isNull(); }
    // A row has no QObject behind it, which is why the menu registers rows by id and finds them
    // again that way.
    [[nodiscard]] QObject *object() const override { return nullptr; }
    [[nodiscard]] QWindow *window() const override { return m_menu; }
    [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(m_menu);
    }
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (!m_menu || t != QAccessible::Name) return {};
        return m_menu->items().at(m_index).text;
    }
    void setText(QAccessible::Text, const QString &) override {}
    [[nodiscard]] QRect rect() const override {
        if (!m_menu) return {};
        const QRect r = m_menu->itemRect(m_index);
        // Rows are kept in window coordinates, while accessibility clients expect screen
        // coordinates.
        return {m_menu->mapToGlobal(r.topLeft()), r.size()};
    }
    [[nodiscard]] QAccessible::Role role() const override {
        return separator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s;
        if (!m_menu || !m_menu->isVisible()) {
            s.invisible = true;
            return s;
        }
        if (!separator()) {
            s.focusable = true;
            s.selectable = true;
            // The menu has a single current row, so focus and selection are the same thing here.
            s.focused = s.selected = m_menu->current() == m_index;
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        // The action interface is the second base class, so the cast must adjust the pointer
        // before it becomes a void pointer.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    [[nodiscard]] QStringList actionNames() const override {
        return separator() ? QStringList() : QStringList{pressAction()};
    }
    void doAction(const QString &name) override {
        if (m_menu && name == pressAction()) m_menu->trigger(m_index);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

    [[nodiscard]] int index() const { return m_index; }

private:
    // Also false once the menu is gone, so callers need no null check of their own.
    [[nodiscard]] bool separator() const { return m_menu && m_menu->items().at(m_index).id.isEmpty(); }

    QPointer<TrayMenu> m_menu;
    int m_index;
};

// The menu window: a pop-up menu whose children are its rows.
class MenuAccessible final : public QAccessibleObject {
public:
    // One slot per row, zero until that row is first asked for. The item list is set only in the
    // menu's constructor, so the count stays right.
    explicit MenuAccessible(TrayMenu *menu) : QAccessibleObject(menu), m_children(menu->items().size()) {}
    ~MenuAccessible() override {
        // The rows were registered with QAccessible, which holds them by id; they have to be
        // deleted through it rather than directly.
        for (const QAccessible::Id id : std::as_const(m_children))
            if (id) QAccessible::deleteAccessibleInterface(id);
    }
    MenuAccessible(const MenuAccessible &) = delete;
    MenuAccessible &operator=(const MenuAccessible &) = delete;

    [[nodiscard]] QWindow *window() const override { return menu(); }
    [[nodiscard]] QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(qGuiApp);
    }
    [[nodiscard]] int childCount() const override { return int(m_children.size()); }
    [[nodiscard]] QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= m_children.size()) return nullptr;
        // Rows are created on first use and the id is kept, so asking again for the same index
        // gives the same interface.
        QAccessible::Id &id = m_children[index];
        if (!id) id = QAccessible::registerAccessibleInterface(new MenuItemAccessible(menu(), index));
        return QAccessible::accessibleInterface(id);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override {
        const auto *item = dynamic_cast<const MenuItemAccessible *>(child);
        // A row of another menu gives -1, as does a null pointer or an interface of another type.
        return item && item->window() == menu() ? item->index() : -1;
    }
    [[nodiscard]] QAccessibleInterface *focusChild() const override {
        return menu()->current() >= 0 ? child(menu()->current()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override {
        // The point is in screen coordinates, as each row's rect() is. Separators count as hits
        // too; a point on the frame finds no row.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *c = child(i);
            if (c && c->rect().contains(x, y)) return c;
        }
        return nullptr;
    }
    [[nodiscard]] QString text(QAccessible::Text) const override { return {}; }
    [[nodiscard]] QRect rect() const override { return menu()->geometry(); }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::PopupMenu; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !menu()->isVisible();
        return s;
    }

private:
    [[nodiscard]] TrayMenu *menu() const { return static_cast<TrayMenu *>(object()); }

    mutable QList<QAccessible::Id> m_children;
};

QAccessibleInterface *accessibleFactory(const QString &, QObject *object) {
    if (auto *menu = qobject_cast<TrayMenu *>(object)) return new MenuAccessible(menu);
    // Null tells Qt that this factory does not handle the object, so that it goes on to other
    // factories.
    return nullptr;
}

// Both grabInput() and close() ask this, so grabs are released on the same platform where they are
// taken.
bool grabsInput() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void announce(QAccessibleInterface *iface, QAccessible::Event type) {
    if (!iface || !QAccessible::isActive()) return;
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

TrayMenu::TrayMenu(QList<Item> items) : m_items(std::move(items)) {
    // The static initialiser runs once, so the factory is installed a single time however many
    // menus are created.
    static const bool accessible = [] {
        QAccessible::installFactory(&accessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible)
    setFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_grabRetry = new QTimer(this);
    // Single shot: each failed grab starts the next wait itself.
    m_grabRetry->setSingleShot(true);
    m_grabRetry->setInterval(GrabRetryMs);
    connect(m_grabRetry, &QTimer::timeout, this, &TrayMenu::grabInput);
}

TrayMenu::~TrayMenu() {
    // Takes the application filter away and releases the grabs while the object is still a whole
    // TrayMenu.
    close();
}

// Stacks the rows downwards inside the frame. With a font 17 pixels high, item, separator, item
// gives rows at y 1, 28 and 37 with heights 27, 9 and 27, and a window 65 high. A text 100 wide
// needs 100 + 32 + 2 = 134, so the minimum width of 140 applies.
void TrayMenu::layout() {
    const QFontMetrics fm(QGuiApplication::font());
    const int rowHeight = fm.height() + 2 * VerticalPadding;
    int width = MinimumWidth;
    int y = Frame;
    m_rows.clear();
    for (const Item &item : std::as_const(m_items)) {
        const int h = item.id.isEmpty() ? SeparatorHeight : rowHeight;
        m_rows.append(QRect(Frame, y, 0, h));
        y += h;
        width = std::max(width, fm.horizontalAdvance(item.text) + 2 * HorizontalPadding + 2 * Frame);
    }
    // A second pass, because the widest text is known only after the loop.
    for (QRect &r : m_rows) r.setWidth(width - 2 * Frame);
    resize(width, y + Frame);
}

QRect TrayMenu::itemRect(int index) const {
    // Before the first popup() there are no rows, so any index gives an empty rectangle.
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : QRect();
}

void TrayMenu::popup(const QPoint &globalPos) {
    // The size must be known before the position is chosen below.
    layout();
    QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen) screen = QGuiApplication::primaryScreen();
    QPoint at = globalPos;
    if (screen) {
        // A tray sits at an edge of the screen: the menu opens away from it.
        const QRect area = screen->geometry();
        // bottom() is the last pixel inside the screen, hence the + 1. On a screen 1080 high, a
        // menu of 65 opened at y 1060 would end at 1125, so it moves up to 995.
        if (at.y() + height() > area.bottom() + 1) at.setY(globalPos.y() - height());
        if (at.x() + width() > area.right() + 1) at.setX(area.right() + 1 - width());
        // The left and top limits come last, so a menu larger than the screen keeps its first rows
        // and the start of its texts in view.
        at.setX(std::max(at.x(), area.left()));
        at.setY(std::max(at.y(), area.top()));
        setScreen(screen);
    }
    setPosition(at);
    // Reset before show(), since the expose event reads this state to decide whether to start
    // grabbing.
    m_current = -1;
    m_ready = false;
    m_grabTries = 0;
    // Installed only on the change from hidden to shown, to pair with close(), which removes it
    // only from a visible menu.
    if (!isVisible()) qGuiApp->installEventFilter(this);
    show();
    update();
    announce(QAccessible::queryAccessibleInterface(this), QAccessible::PopupMenuStart);
}

void TrayMenu::close() {
    m_grabRetry->stop();
    m_ready = false;
    // A second close(), such as the destructor's after a choice, ends here, so the end of the menu
    // is announced once per opening.
    if (!isVisible()) return;
    qGuiApp->removeEventFilter(this);
    if (grabsInput()) {
        setKeyboardGrabEnabled(false);
        setMouseGrabEnabled(false);
    }
    hide();
    announce(QAccessible::queryAccessibleInterface(this), QAccessible::PopupMenuEnd);
}

void TrayMenu::exposeEvent(QExposeEvent *event) {
    QRasterWindow::exposeEvent(event);
    // Further expose events must not use up grab attempts while a retry is pending, nor grab again
    // once the menu is ready.
    if (isExposed() && isVisible() && !m_ready && !m_grabRetry->isActive()) grabInput();
}

void TrayMenu::grabInput() {
    if (!isVisible()) return;
    // Elsewhere (Wayland, offscreen) a pop-up cannot grab: the menu works
    // with the events it gets and closes on a click in the program.
    if (!grabsInput()) {
        m_ready = true;
        return;
    }
    // Both grabs are requested before the results are combined, so a refused pointer does not keep
    // the keyboard from being tried.
    const bool pointer = setMouseGrabEnabled(true);
    const bool keyboard = setKeyboardGrabEnabled(true);
    // The counter rises only on failure. After the tenth one, following nine waits of 30 ms, the
    // menu counts as ready with whatever it could get.
    if ((pointer && keyboard) || ++m_grabTries >= GrabAttempts)
        m_ready = true;
    else
        m_grabRetry->start();
}

void TrayMenu::trigger(int index) {
    if (index < 0 || index >= m_items.size() || isSeparator(index)) return;
    // Copied first, and emitted only after close(), so that receivers run with the menu hidden and
    // the grabs released.
    const QString id = m_items.at(index).id;
    close();
    Q_EMIT triggered(id);
}

void TrayMenu::setCurrent(int index) {
    // Anything that cannot be chosen becomes -1, so m_current never rests on a separator.
    if (index < -1 || index >= m_items.size() || (index >= 0 && isSeparator(index))) index = -1;
    // Mouse moves within one row stop here, without a repaint or a repeated focus announcement.
    if (index == m_current) return;
    m_current = index;
    update();
    if (index >= 0 && QAccessible::isActive()) {
        if (QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(this))
            announce(menu->child(index), QAccessible::Focus);
    }
}

int TrayMenu::itemAt(const QPoint &pos) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).contains(pos)) return isSeparator(i) ? -1 : i;
    return -1;
}

// Walks in one direction, wrapping at the ends and skipping separators. With item, separator,
// item, going down from 0 passes 1 and gives 2, and from 2 it wraps to 0. Going up from -1 gives
// 2, the last row. At most n steps are tried, so an empty list or one of separators alone gives
// -1.
int TrayMenu::step(int from, int by) const {
    const int n = int(m_items.size());
    int i = from;
    for (int tries = 0; tries < n; ++tries) {
        i += by;
        if (i < 0) i = n - 1;
        if (i >= n) i = 0;
        if (!isSeparator(i)) return i;
    }
    return -1;
}

void TrayMenu::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QPalette palette = QGuiApplication::palette();
    p.setFont(QGuiApplication::font());
    // Fills the whole window with the border colour; the next fill, inset by the frame, leaves a
    // thin outline.
    p.fillRect(QRect(QPoint(), size()), palette.color(QPalette::Mid));
    p.fillRect(QRect(QPoint(), size()).adjusted(Frame, Frame, -Frame, -Frame),
               palette.color(QPalette::Window));
    for (int i = 0; i < m_items.size(); ++i) {
        const QRect r = m_rows.value(i);
        if (isSeparator(i)) {
            const int y = r.center().y();
            // The line is one pixel high and stops 8 pixels short of the row at both ends.
            p.fillRect(QRect(r.left() + HorizontalPadding / 2, y, r.width() - HorizontalPadding, 1),
                       palette.color(QPalette::Mid));
            continue;
        }
        if (i == m_current) p.fillRect(r, palette.color(QPalette::Highlight));
        p.setPen(palette.color(i == m_current ? QPalette::HighlightedText : QPalette::WindowText));
        p.drawText(r.adjusted(HorizontalPadding, 0, -HorizontalPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   m_items.at(i).text);
    }
}

void TrayMenu::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
        case Qt::Key_Up:
            setCurrent(step(m_current, -1));
            break;
        case Qt::Key_Down:
            setCurrent(step(m_current, 1));
            break;
        case Qt::Key_Home:
            // Home and End start one place outside the list, so the first or last row is itself
            // tried, and skipped if it is a separator.
            setCurrent(step(-1, 1));
            break;
        case Qt::Key_End:
            setCurrent(step(int(m_items.size()), -1));
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // With no current row this is -1, which trigger() turns down, and the menu stays open.
            trigger(m_current);
            break;
        case Qt::Key_Escape:
            close();
            break;
        default:
            event->ignore();
            return;
    }
    event->accept();
}

void TrayMenu::mouseMoveEvent(QMouseEvent *event) {
    // Separators, the frame and points outside the window give -1, which clears the highlight.
    setCurrent(itemAt(event->position().toPoint()));
}

void TrayMenu::mousePressEvent(QMouseEvent *event) {
    // The pointer is grabbed: a press anywhere else on the screen lands
    // here, outside the menu's rectangle, and closes it.
    if (!QRect(QPoint(), size()).contains(event->position().toPoint())) close();
}

void TrayMenu::mouseReleaseEvent(QMouseEvent *event) {
    // The choice is made on release, so the button can be pressed on one row and let go on
    // another. A release on a separator or the frame leaves the menu open.
    const int index = itemAt(event->position().toPoint());
    if (index >= 0) trigger(index);
}

bool TrayMenu::event(QEvent *event) {
    if (event->type() == QEvent::Leave) setCurrent(-1);
    return QRasterWindow::event(event);
}

bool TrayMenu::eventFilter(QObject *watched, QEvent *event) {
    // The menu's own events take the normal route. Otherwise a press on a row would count as a
    // click in a window below, and close the menu before the release could choose.
    if (watched == this) return false;
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The window that has the focus would otherwise run its shortcuts
            // (Escape, arrows) on keys meant for the open menu.
            event->accept();
            return true;
        case QEvent::KeyPress:
            // Like any pop-up menu, it has the keyboard while it is open, even
            // where the platform sends the keys to the focused window.
            if (!watched->isWindowType()) return false;
            // Keys that keyPressEvent() ignores are swallowed as well, so typing does not reach
            // the window behind the menu.
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        case QEvent::KeyRelease:
            // Releases are held back like the presses, but only at window level; other objects
            // still get theirs.
            return watched->isWindowType();
        case QEvent::MouseButtonPress:
            // Without a pointer grab a click in another window of the program
            // still closes the menu.
            if (watched->isWindowType()) close();
            // The click is not consumed: it closes the menu and still acts where it was made.
            return false;
        default:
            return false;
    }
}

}  // namespace vantrel
