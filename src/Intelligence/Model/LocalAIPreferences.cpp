#include "Intelligence/Model/LocalAIPreferences.h"

#include "Foundation/AppSupport.h"
#include "Foundation/PreferenceStore.h"

#include <QDir>
#include <QFileInfo>

namespace vintrel {

namespace {

const QString kModelsFolderKey = QStringLiteral("pelto.localAI.modelsFolder");
const QString kSetupSeenKey = QStringLiteral("pelto.localAI.setupSeen");

QString folderPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString LocalAIPreferences::defaultModelsFolder()
{
    return QDir(AppSupport::root()).filePath(QStringLiteral("Models"));
}

QString LocalAIPreferences::modelsFolder()
{
    const QString stored = PreferenceStore::shared().string(kModelsFolderKey).value_or(QString());
    if (stored.isEmpty())
        return defaultModelsFolder();
    return folderPath(stored);
}

void LocalAIPreferences::setModelsFolder(const QString &path)
{
    PreferenceStore::shared().setString(kModelsFolderKey, path);
}

bool LocalAIPreferences::setupSeen()
{
    return PreferenceStore::shared().boolValue(kSetupSeenKey);
}

void LocalAIPreferences::setSetupSeen(bool value)
{
    PreferenceStore::shared().setBool(kSetupSeenKey, value);
}

QString LocalAIPreferences::displayPath()
{
    return shortened(modelsFolder());
}

QString LocalAIPreferences::shortened(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    if (home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace vintrel
