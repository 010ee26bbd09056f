#include "Foundation/ProgramFile.h"
#include "Foundation/InstanceProtocol.h"

#include "support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

// The desktop entries, a relaunch and the update name what programFile::path() gives, so a
// variable that names no launcher must never end up there, and none reaches our children.
TEST(ProgramFile, TheLauncherNamedInTheEnvironmentIsAdoptedOnlyWhenItCanBeStarted)
{
    QTemporaryDir dir;
    const QString launcher = dir.filePath("vintrel");
    const QString plain = dir.filePath("notes.txt");
    for (const QString &file : {launcher, plain}) {
        QFile created(file);
        ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(
        QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString own = QCoreApplication::applicationFilePath();
    const struct {
        const char *name;
        QByteArray named; // empty: not set
        QString adopted;
    } cases[] = {
        {"an executable file", launcher.toUtf8(), launcher},
        {"not set", {}, own},
        {"a relative path", "vintrel", own},
        {"a file that cannot be run", plain.toUtf8(), own},
        {"a folder", dir.path().toUtf8(), own},
        {"nothing there", dir.filePath("gone").toUtf8(), own},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnvironment variable(instanceProtocol::launcherVariable, nullptr);
        if (!c.named.isEmpty())
            qputenv(instanceProtocol::launcherVariable, c.named);
        programFile::adoptLauncherFromEnvironment();
        EXPECT_EQ(programFile::path(), c.adopted);
        EXPECT_FALSE(qEnvironmentVariableIsSet(instanceProtocol::launcherVariable));
    }
    programFile::adoptLauncherFromEnvironment(); // nothing adopted for the tests that follow
}
