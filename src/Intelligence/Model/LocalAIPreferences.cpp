/*
 * Static accessors over `localAIPreferenceKeys`. The models folder is read fresh on each call and
 * normalised to an absolute, cleaned path, and `shortened` rewrites a path under the home folder
 * with "~" for display.
 */
#include "Intelligence/Model/LocalAIPreferences.h"

#include "Foundation/AppSupport.h"

#include <QDir>
#include <QFileInfo>

namespace vintrel {

namespace {

QString folderPath(const QString &path)
{
    // A relative path is resolved against the current folder, then `cleanPath` drops "..", doubled
    // slashes and a trailing slash, so "Models/../Models/" becomes "<current>/Models".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString localAIPreferenceKeys::defaultModelsFolder()
{
    return QDir(AppSupport::root()).filePath(QStringLiteral("Models"));
}

QString LocalAIPreferences::defaultModelsFolder()
{
    return localAIPreferenceKeys::defaultModelsFolder();
}

QString LocalAIPreferences::modelsFolder()
{
    return folderPath(localAIPreferenceKeys::modelsFolder.value());
}

void LocalAIPreferences::setModelsFolder(const QString &path)
{
    // Stored as given; normalisation happens only when it is read.
    localAIPreferenceKeys::modelsFolder.set(path);
}

bool LocalAIPreferences::setupSeen()
{
    return localAIPreferenceKeys::setupSeen.value();
}

void LocalAIPreferences::setSetupSeen(bool value)
{
    localAIPreferenceKeys::setupSeen.set(value);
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
    // Requiring `home + '/'` keeps a sibling from matching. With home "/home/user", "/home/user/x"
    // becomes "~/x", while "/home/user2" is left as it is.
    if (home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

} // namespace vintrel
