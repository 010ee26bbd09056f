/*
 * Puts the open-a-file question on a QFileDialog that fileDialogs::ask sets up, and keeps the
 * dialog in use in one shared slot that tests can swap. combinedFilter turns the request's MIME
 * types into one name filter made of every known type's glob patterns. SystemOpenDialog applies
 * that filter together with the file mode and the title. shared() and setSharedForTesting() both
 * go through openDialogSlot().
 */
#include "Platform/OpenDialog.h"

#include "Foundation/SharedInstance.h"
#include "Platform/FileDialogs.h"

#include <QFileDialog>
#include <QMimeDatabase>

namespace vintrel {

namespace {

// One filter offering every listed type at once, as the dialog's first choice.
QString combinedFilter(const QStringList &mimeTypes)
{
    const QMimeDatabase database;
    QStringList patterns;
    for (const QString &name : mimeTypes) {
        // Names the database does not know are skipped, so they add no pattern instead of failing
        // the whole filter.
        const QMimeType type = database.mimeTypeForName(name);
        if (type.isValid())
            patterns += type.globPatterns();
    }
    // A pattern that two listed types share appears once.
    patterns.removeDuplicates();
    return QObject::tr("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

class SystemOpenDialog final : public OpenDialog {
public:
    std::optional<QString> ask(const Request &request) override
    {
        return fileDialogs::ask(request.opener, request.directory, [&](QFileDialog &dialog) {
            // ExistingFile accepts only one file, and only one that exists.
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            // With no types there is no filter, so any file can be picked.
            if (!request.mimeTypes.isEmpty())
                dialog.setNameFilter(combinedFilter(request.mimeTypes));
            dialog.setWindowTitle(request.message.isEmpty() ? QObject::tr("Open")
                                                            : request.message);
        });
    }
};

SharedInstance<OpenDialog> &openDialogSlot()
{
    static SharedInstance<OpenDialog> instance([] { return std::make_shared<SystemOpenDialog>(); });
    return instance;
}

} // namespace

OpenDialog &OpenDialog::shared()
{
    return openDialogSlot().get();
}

void OpenDialog::setSharedForTesting(std::shared_ptr<OpenDialog> dialog)
{
    openDialogSlot().replace(std::move(dialog));
}

} // namespace vintrel
