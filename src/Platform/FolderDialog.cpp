#include "Platform/FolderDialog.h"

#include "Foundation/SharedInstance.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace vintrel {

namespace {

class SystemFolderDialog final : public FolderDialog {
public:
    std::optional<QString> ask(const Request &request) override
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return std::nullopt;
        QFileDialog dialog;
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (!request.directory.isEmpty())
            dialog.setDirectory(request.directory);
        if (!request.acceptLabel.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
        dialog.setWindowTitle(request.message.isEmpty() ? QObject::tr("Choose a Folder")
                                                        : request.message);
        dialog.raise();
        dialog.activateWindow();
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = dialog.selectedFiles().constFirst();
        if (chosen.isEmpty())
            return std::nullopt;
        return QDir::cleanPath(chosen);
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
