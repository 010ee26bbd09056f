#include "Foundation/AppSupport.h"

#include "Foundation/Brand.h"

#include <QDir>
#include <QFileInfo>

namespace vintrel {

namespace {

// A base directory by the XDG rules: the variable when it holds an absolute path,
// else the default under the home folder.
QString xdgBase(const char *variable, const QString &fallbackInHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir(QDir::homePath()).filePath(fallbackInHome);
}

bool existsAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString created(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

} // namespace

QString AppSupport::folderName()
{
    return Brand::name();
}

QString AppSupport::legacyFolderName()
{
    return QStringLiteral("Pelto");
}

QString AppSupport::root()
{
    const QDir base(xdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")));
    const QString folder = base.filePath(folderName());
    migrate(base.filePath(legacyFolderName()), folder);
    return created(folder);
}

QString AppSupport::logs()
{
    const QDir base(xdgBase("XDG_STATE_HOME", QStringLiteral(".local/state")));
    const QString folder = base.filePath(folderName() + QStringLiteral("/Logs"));
    migrate(base.filePath(legacyFolderName() + QStringLiteral("/Logs")), folder);
    return created(folder);
}

QString AppSupport::caches()
{
    return created(
        QDir(xdgBase("XDG_CACHE_HOME", QStringLiteral(".cache"))).filePath(folderName()));
}

QString AppSupport::recordings()
{
    return QDir(caches()).filePath(QStringLiteral("Recordings"));
}

QString AppSupport::config()
{
    return created(
        QDir(xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config"))).filePath(folderName()));
}

void AppSupport::migrate(const QString &from, const QString &to)
{
    if (!existsAt(from) || existsAt(to))
        return;
    // The new folder's parent may not exist yet (the logs live one level down). A failed
    // move is discarded: the caller creates the new folder empty.
    QDir().mkpath(QFileInfo(to).absolutePath());
    QDir().rename(from, to);
}

} // namespace vintrel
