#include "uiservices.h"

#include "appstore.h"
#include "caldavcontroller.h"
#include "cloudaccount.h"
#include "fallbackhost.h"
#include "hostservices.h"
#include "productlinks.h"
#include "translator.h"

#include <QtQml/qqml.h>
#include <QJSValue>
#include <QQmlEngine>

namespace vantrel {

namespace {
// Unlike qmlRegisterSingletonInstance, the same object may serve several
// engines (each QtQuickTest file has its own); the engine never deletes it.
template <typename T>
void registerShared(const char *name, T *object) {
    qmlRegisterSingletonType<T>("Vantrel", 1, 0, name, [object](QQmlEngine *, QJSEngine *) -> QObject * {
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        return object;
    });
}
}  // namespace

void registerUiServices(const UiServices &services) {
    Q_ASSERT(services.store && services.translator);
    HostServices *host = services.host;
    if (!host) host = new FallbackHost(services.store);  // lives as long as the store
    ProductLinks *links = services.links;
    if (!links) links = new ProductLinks({}, services.store);

    registerShared<AppStore>("Store", services.store);
    registerShared<Translator>("I18n", services.translator);
    registerShared<HostServices>("Host", host);
    registerShared<ProductLinks>("Links", links);
    if (services.account) {
        registerShared<CloudAccount>("Account", services.account);
    } else {
        // QML binds to it all the same and sees no account.
        qmlRegisterSingletonType("Vantrel", 1, 0, "Account",
                                 [](QQmlEngine *, QJSEngine *) { return QJSValue(QJSValue::NullValue); });
    }
    if (services.caldav) {
        registerShared<CalDavController>("CalDav", services.caldav);
    } else {
        qmlRegisterSingletonType("Vantrel", 1, 0, "CalDav",
                                 [](QQmlEngine *, QJSEngine *) { return QJSValue(QJSValue::NullValue); });
    }

    Translator *translator = services.translator;
    AppStore *store = services.store;
    translator->setLanguage(store->language());
    QObject::connect(store, &AppStore::languageChanged, translator,
                     [translator, store] { translator->setLanguage(store->language()); });
}

void prepareUiEngine(QQmlEngine &engine) {
    // The module lives under qrc:/qt/qml/Vantrel; Qt 6.4 does not search
    // there on its own.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

}  // namespace vantrel
