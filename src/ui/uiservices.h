#pragma once

class QQmlEngine;

namespace vantrel {

class AppStore;
class CalDavController;
class CloudAccount;
class HostServices;
class ProductLinks;
class Translator;

// The process-wide objects QML may use. Registered once, before any QML is
// loaded, as the singletons Vantrel.Store, Vantrel.I18n, Vantrel.Host,
// Vantrel.Account, Vantrel.CalDav and Vantrel.Links (Host is null when the
// interface runs without the desktop host: tests and screenshots; Account is
// null without a cloud account, CalDav without a data folder's database;
// Links null takes the product's own). That list is the
// interface's whole access to the program.
struct UiServices {
    AppStore *store = nullptr;
    Translator *translator = nullptr;
    HostServices *host = nullptr;
    CloudAccount *account = nullptr;
    ProductLinks *links = nullptr;
    CalDavController *caldav = nullptr;
};

// Registers the singletons and keeps the translator's language in step with
// the store's. The fonts are added when QML first uses the Theme.
void registerUiServices(const UiServices &services);

// Makes the engine find the Vantrel module in the resources; call it once per
// engine before loading AppFrame.qml.
void prepareUiEngine(QQmlEngine &engine);

}  // namespace vantrel
