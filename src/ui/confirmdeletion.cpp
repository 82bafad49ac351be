/*
 * Puts a translated question to the user through the store's dialog and defers the deletion to the
 * confirm callback.
 */
#include "confirmdeletion.h"

#include "catalogue.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcConfirmDeletion, "vantrel.ui")

namespace vantrel {

void askToDelete(AppStore *store, const QString &messageKey, std::function<Status(AppStore &)> remove,
                 const char *failureText, std::function<void(AppStore &)> afterwards) {
    if (!store) return;
    const QString lang = store->language();
    ConfirmDialogState request;
    request.title = translate(QStringLiteral("confirm_delete_title"), lang);
    request.message = translate(messageKey, lang);
    // Runs after this function has returned, so failureText, kept as a bare pointer, must outlive
    // the dialog, as a string literal does.
    request.onConfirm = [guard = QPointer<AppStore>(store), remove = std::move(remove), failureText,
                         afterwards = std::move(afterwards)] {
        // The guard turns null if the store is destroyed before the answer.
        if (!guard) return;
        if (const Status st = remove(*guard); !st.ok()) {
            qCWarning(lcConfirmDeletion) << failureText << st.error();
            return;
        }
        // Reached only after a successful removal; an empty function is skipped.
        if (afterwards) afterwards(*guard);
    };
    store->showConfirmDialog(std::move(request));
}

}  // namespace vantrel
