#include "appwindows.h"

#include "startupscreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickView>
#include <QScreen>
#include <QSurfaceFormat>

#include <limits>

namespace vantrel {

AppWindows::AppWindows(QQmlEngine &engine, QUrl frameUrl, QObject *parent)
    : QObject(parent), m_engine(engine), m_frameUrl(std::move(frameUrl)) {}

AppWindows::~AppWindows() {
    delete m_quickAdd.data();
    delete m_main.data();
}

QQuickView *AppWindows::makeView(const WindowDefinition &d) {
    auto *view = new QQuickView(&m_engine, nullptr);
    view->setTitle(d.title);
    if (d.transparent) {
        // The content paints everything; the desktop shows through where it
        // does not (the quick-add card's rounded corners).
        QSurfaceFormat format = view->format();
        format.setAlphaBufferSize(8);
        view->setFormat(format);
        view->setColor(Qt::transparent);
    }
    Qt::WindowFlags flags = Qt::Window;
    if (!d.decorations) flags |= Qt::FramelessWindowHint;
    if (d.alwaysOnTop) flags |= Qt::WindowStaysOnTopHint;
    view->setFlags(flags);
    view->resize(d.size);
    if (!d.resizable) {
        view->setMinimumSize(d.size);
        view->setMaximumSize(d.size);
    } else if (!d.minimumSize.isEmpty()) {
        view->setMinimumSize(d.minimumSize);
    }
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    if (d.centred) centreOnScreen(view);
    return view;
}

bool AppWindows::load(QQuickView *view, const WindowDefinition &d, QString *error, bool startupScreen) {
    QVariantMap properties{{QStringLiteral("windowLabel"), d.label}};
    if (startupScreen) properties.insert(QStringLiteral("startupScreen"), true);
    view->setInitialProperties(properties);
    view->setSource(m_frameUrl);
    if (view->status() != QQuickView::Error) return true;
    if (error) {
        QStringList texts;
        for (const QQmlError &e : view->errors()) texts << e.toString();
        *error = texts.join(QLatin1Char('\n'));
    }
    return false;
}

QQuickView *AppWindows::build(const WindowDefinition &d, QString *error) {
    QQuickView *view = makeView(d);
    if (!load(view, d, error, false)) {
        delete view;
        return nullptr;
    }
    return view;
}

bool AppWindows::createMain(QString *error) {
    if (m_main) return true;
    m_main = build(mainWindowDefinition(), error);
    if (!m_main) return false;
    m_main->installEventFilter(this);
    m_main->show();
    m_main->requestActivate();
    return true;
}

bool AppWindows::showMainStarting(const QString &text, const QString &fontFile) {
    if (m_main) return false;
    // Qt Quick's QML types are registered before any item of the window
    // moves: with a screen reader running, the first move looks up the
    // items' accessibility properties, and a lookup made before the types
    // exist would find none, for every item, for good.
    QQmlComponent types(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Vantrel/qml/QuickTypes.qml")));
    if (types.isError()) qWarning().noquote() << types.errorString();
    m_main = makeView(mainWindowDefinition());
    m_main->installEventFilter(this);
    m_startupScreen = new StartupScreen(m_main->contentItem(), text, fontFile);
    m_main->show();
    m_main->requestActivate();
    return true;
}

bool AppWindows::loadMain(QString *error) {
    if (!m_main || m_main->rootObject()) return true;
    if (!load(m_main, mainWindowDefinition(), error, true)) return false;
    // Over the interface until its full layout is built, then gone. It moves
    // into the interface's root item, which stays the window's only item,
    // as screen readers expect of a Qt Quick window.
    if (!m_startupScreen) return true;
    QQuickItem *root = m_main->rootObject();
    if (root) {
        m_startupScreen->setParentItem(root);
        m_startupScreen->setZ(std::numeric_limits<qreal>::max());
    }
    if (root && !root->property("ready").toBool()) {
        QQmlProperty(root, QStringLiteral("ready")).connectNotifySignal(this, SLOT(liftStartupScreen()));
        return true;
    }
    liftStartupScreen();
    return true;
}

void AppWindows::liftStartupScreen() {
    const QObject *root = m_main ? m_main->rootObject() : nullptr;
    if (root && !root->property("ready").toBool()) return;
    delete m_startupScreen.data();
}

bool AppWindows::createQuickAdd(QString *error) {
    if (m_quickAdd) return true;
    m_quickAdd = build(quickAddWindowDefinition(), error);
    if (!m_quickAdd) return false;
    connect(m_quickAdd, &QQuickWindow::frameSwapped, this, [this] {
        if (m_quickAdd && m_quickAdd->isVisible()) Q_EMIT quickAddShown();
    });
    return true;
}

bool AppWindows::eventFilter(QObject *watched, QEvent *event) {
    // Closing the main window destroys it; nothing intercepts the close.
    if (event->type() == QEvent::Close && watched == m_main.data()) {
        QQuickView *main = m_main;
        m_main = nullptr;
        main->deleteLater();
        Q_EMIT mainClosed();
    }
    return QObject::eventFilter(watched, event);
}

bool AppWindows::create(QString *error) {
    return createMain(error) && createQuickAdd(error);
}

QQuickView *AppWindows::window(const QString &label) const {
    if (label == QLatin1String(appconfig::MainLabel)) return m_main;
    if (label == QLatin1String(appconfig::QuickAddLabel)) return m_quickAdd;
    return nullptr;
}

void centreOnScreen(QQuickWindow *window) {
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame(QPoint(), window->size());
    frame.moveCenter(screen->availableGeometry().center());
    window->setPosition(frame.topLeft());
}

void AppWindows::toggleQuickAdd() {
    if (m_quickAdd && m_quickAdd->isVisible())
        m_quickAdd->hide();
    else
        showQuickAdd();
}

void AppWindows::showQuickAdd() {
    // Asked for before the program built it (a shortcut pressed during
    // start-up): built now.
    if (!createQuickAdd(nullptr)) return;
    // Every showing centres again: a window dragged away comes back in the middle.
    m_quickAdd->show();
    centreOnScreen(m_quickAdd);
    m_quickAdd->raise();
    m_quickAdd->requestActivate();
}

void AppWindows::openMain() {
    if (!m_main) return;
    m_main->show();
    m_main->raise();
    m_main->requestActivate();
}

void AppWindows::reopenMain() {
    if (!m_main && !createMain(nullptr)) return;
    openMain();
}

void AppWindows::hide(const QString &label) {
    if (QQuickView *view = window(label)) view->hide();
}

}  // namespace vantrel
