/*
 * Puts the save-as question on a QFileDialog that fileDialogs::ask sets up, and keeps the dialog
 * in use in a shared slot that tests can swap. SystemSaveDialog applies the request's type filter,
 * default suffix and suggested name to it. shared() and setSharedForTesting() both go through
 * saveDialogSlot().
 */
#include "Platform/SaveDialog.h"

#include "Foundation/SharedInstance.h"
#include "Platform/FileDialogs.h"

#include <QFileDialog>

namespace vintrel {

namespace {

class SystemSaveDialog final : public SaveDialog {
public:
    std::optional<QString> ask(const Request &request) override
    {
        return fileDialogs::ask(request.opener, request.directory, [&](QFileDialog &dialog) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // AnyFile lets the user type a name that does not exist yet.
            dialog.setFileMode(QFileDialog::AnyFile);
            // An empty type or suffix leaves the dialog without that filter or suffix.
            if (!request.mimeType.isEmpty())
                dialog.setMimeTypeFilters({request.mimeType});
            if (!request.defaultSuffix.isEmpty())
                dialog.setDefaultSuffix(request.defaultSuffix);
            dialog.selectFile(request.suggestedName);
            dialog.setWindowTitle(QObject::tr("Save"));
        });
    }
};

SharedInstance<SaveDialog> &saveDialogSlot()
{
    static SharedInstance<SaveDialog> instance([] { return std::make_shared<SystemSaveDialog>(); });
    return instance;
}

} // namespace

SaveDialog &SaveDialog::shared()
{
    return saveDialogSlot().get();
}

void SaveDialog::setSharedForTesting(std::shared_ptr<SaveDialog> dialog)
{
    saveDialogSlot().replace(std::move(dialog));
}

} // namespace vintrel
