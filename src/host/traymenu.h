#pragma once

#include <QList>
#include <QRasterWindow>
#include <QString>

class QTimer;

namespace vantrel {

// The tray's pop-up menu: a small window that paints its rows itself, so that
// the program needs no widget toolkit for it. It opens at a point on the
// screen, takes the pointer and the keyboard while it is open (like any
// pop-up menu: a click elsewhere closes it), and answers to the mouse and to
// Up, Down, Home, End, Return, Enter, Space and Escape. Screen readers see a
// menu whose children are its items.
class TrayMenu : public QRasterWindow {
    Q_OBJECT
public:
    struct Item {
        QString id;  // empty for a separator
        QString text;
    };

    explicit TrayMenu(QList<Item> items);
    ~TrayMenu() override;

    [[nodiscard]] const QList<Item> &items() const { return m_items; }
    // The item the keyboard or the pointer is on, -1 for none.
    [[nodiscard]] int current() const { return m_current; }
    // Shown, and holding the pointer and the keyboard where the platform
    // lets it: keys pressed from now on reach the menu.
    [[nodiscard]] bool isOpen() const { return isVisible() && m_ready; }

    // Opens with its top-left corner at `globalPos`, moved so that it stays
    // on the screen (above the point when there is no room below).
    void popup(const QPoint &globalPos);
    void close();
    // Closes the menu and chooses the item: `triggered` carries its id.
    void trigger(int index);
    void setCurrent(int index);

    // The item's row in window coordinates.
    [[nodiscard]] QRect itemRect(int index) const;

Q_SIGNALS:
    void triggered(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layout();
    void grabInput();
    [[nodiscard]] int itemAt(const QPoint &pos) const;
    [[nodiscard]] int step(int from, int by) const;
    [[nodiscard]] bool isSeparator(int index) const { return m_items.at(index).id.isEmpty(); }

    QList<Item> m_items;
    QList<QRect> m_rows;
    int m_current = -1;
    bool m_ready = false;
    int m_grabTries = 0;
    QTimer *m_grabRetry = nullptr;
};

}  // namespace vantrel
