#include "Selftest/SelftestProfile.h"

#include "App/CaptureHistoryStore.h"
#include "App/CapturePreferences.h"
#include "Foundation/PreferenceStore.h"

#include <QCoreApplication>
#include <QDir>

namespace vintrel {

Result<std::unique_ptr<SelftestProfile>, FileError> SelftestProfile::install()
{
    const auto base = files::privateTemporaryFolder();
    if (!base)
        return base.error();
    // QTemporaryDir makes a new folder of mode 0700 under a random name.
    auto dir = std::make_unique<QTemporaryDir>(
        QDir(base.value()).filePath(QStringLiteral("selftest-XXXXXX")));
    if (!dir->isValid())
        return FileError{
            FileError::Kind::ioFailed, base.value(),
            QCoreApplication::translate("FileError", "Could not create a folder in “%1”: %2")
                .arg(base.value(), dir->errorString())};
    return std::unique_ptr<SelftestProfile>(new SelftestProfile(std::move(dir)));
}

SelftestProfile::SelftestProfile(std::unique_ptr<QTemporaryDir> dir)
    : m_dir(std::move(dir)), m_folder(m_dir->path())
{
    // The slots that tests use to swap these stores are the one way to replace them for the
    // whole process.
    PreferenceStore::setSharedForTesting(std::make_shared<PreferenceStore>(
        QDir(m_folder).filePath(QStringLiteral("preferences.json"))));
    CaptureHistoryStore::setSharedForTesting(std::make_shared<CaptureHistoryStore>(
        CaptureHistoryStore::Setup{.folder = QDir(m_folder).filePath(QStringLiteral("History"))}));
    // The default frame style draws a backdrop and exports take it by default, so a profile
    // left at its defaults would hand out framed exports; the checks want the capture's own.
    CapturePreferences::setApplyFrameOnExport(false);
}

SelftestProfile::~SelftestProfile()
{
    // Each store finishes its queued writes as it goes, before its folder is deleted.
    CaptureHistoryStore::setSharedForTesting(nullptr);
    PreferenceStore::setSharedForTesting(nullptr);
}

} // namespace vintrel
