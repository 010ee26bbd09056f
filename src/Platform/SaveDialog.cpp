#include "Platform/SaveDialog.h"

#include "Foundation/SharedInstance.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace vintrel {

namespace {

class SystemSaveDialog final : public SaveDialog {
public:
    std::optional<QString> ask(const Request &request) override
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return std::nullopt;
        QFileDialog dialog;
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.mimeType.isEmpty())
            dialog.setMimeTypeFilters({request.mimeType});
        if (!request.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.directory.isEmpty())
            dialog.setDirectory(request.directory);
        dialog.selectFile(request.suggestedName);
        dialog.setWindowTitle(QObject::tr("Save"));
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
