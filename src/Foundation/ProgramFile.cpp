/*
 * Keeps in a function-local static the launcher path handed over through the environment, and
 * answers with it or with the running executable.
 */
#include "Foundation/ProgramFile.h"

#include "Foundation/InstanceProtocol.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace vintrel::programFile {

namespace {

QString &adopted()
{
    static QString launcher;
    return launcher;
}

} // namespace

void adoptLauncherFromEnvironment()
{
    const QString named = qEnvironmentVariable(instanceProtocol::launcherVariable);
    qunsetenv(instanceProtocol::launcherVariable);
    const QFileInfo file(named);
    // A relative path or a directory leaves the string empty, so path() falls back to
    // applicationFilePath().
    adopted() = !named.isEmpty() && file.isAbsolute() && file.isFile() && file.isExecutable()
                    ? named
                    : QString();
}

QString path()
{
    return adopted().isEmpty() ? QCoreApplication::applicationFilePath() : adopted();
}

} // namespace vintrel::programFile
