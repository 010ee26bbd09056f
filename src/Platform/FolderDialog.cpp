/*
 * Supplies the shared folder chooser: a system dialog, made by a factory held in a function-local
 * static slot, that runs fileDialogs::ask set up for folders only; tests can swap in their own
 * answerer through the same slot that shared() reads.
 */
#include "Platform/FolderDialog.h"

#include "Foundation/SharedInstance.h"
#include "Platform/FileDialogs.h"

#include <QFileDialog>

namespace vintrel {

namespace {

class SystemFolderDialog final : public FolderDialog {
public:
    std::optional<QString> ask(const Request &request) override
    {
        return fileDialogs::ask(request.opener, request.directory, [&](QFileDialog &dialog) {
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // An empty label leaves the dialog's own confirm text, as Request promises.
            if (!request.acceptLabel.isEmpty())
                dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
            // With no message, the title falls back to a translated generic one.
            dialog.setWindowTitle(request.message.isEmpty() ? QObject::tr("Choose a Folder")
                                                            : request.message);
        });
    }
};

SharedInstance<FolderDialog> &folderDialogSlot()
{
    static SharedInstance<FolderDialog> instance(
        [] { return std::make_shared<SystemFolderDialog>(); });
    return instance;
}

} // namespace

FolderDialog &FolderDialog::shared()
{
    return folderDialogSlot().get();
}

void FolderDialog::setSharedForTesting(std::shared_ptr<FolderDialog> dialog)
{
    folderDialogSlot().replace(std::move(dialog));
}

} // namespace vintrel
