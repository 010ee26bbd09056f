// A later launch's message reaches the running program built either by the small launcher,
// from the bytes of its arguments, or by the program itself, from the arguments as the toolkit
// reads them. The running program reads both alike, so they must be the same bytes.

#include "Foundation/InstanceProtocol.h"
#include "Shell/ApplicationShell.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vintrel;

TEST(LaunchMessage, TheLauncherBuildsTheProgramsVeryBytesOrLeavesTheArgumentsToTheProgram)
{
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        bool launcherBuildsIt; // else the toolkit reads the bytes as something else
    };
    const Case cases[] = {
        {"no arguments", {}, true},
        {"one URL", {"vintrel://grab/area?then=copy,pin"}, true},
        {"non-ASCII text",
         {"vintrel://load/file?path=/home/zo\xc3\xab/\xe6\x97\xa5\xe6\x9c\xac.png",
          "\xf0\x9f\x98\x80"},
         true},
        {"empty arguments", {"", "vintrel://settings", ""}, true},
        {"a line feed inside an argument", {"a\nb"}, true},
        {"noncharacters", {"\xef\xbf\xbe\xef\xbf\xbf"}, true},
        {"a byte-order mark inside", {"vintrel://settings\xef\xbb\xbf"}, true},
        {"longer than a running program takes",
         {"vintrel://grab/area?note=" + std::string(instanceProtocol::maxMessageBytes, 'x')},
         true},
        {"Latin-1 bytes", {"caf\xe9"}, false},
        {"an overlong form", {"\xc0\xaf"}, false},
        {"a surrogate", {"\xed\xa0\x80"}, false},
        {"past U+10FFFF", {"\xf4\x90\x80\x80"}, false},
        {"a sequence cut short", {"ok", "\xe6\x97"}, false},
        {"a byte-order mark first", {"vintrel://settings", "\xef\xbb\xbfvintrel://ocr"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char *> argv;
        QStringList decoded;
        std::string bytes;
        for (const std::string &argument : c.arguments) {
            if (!argv.empty())
                bytes += '\n';
            bytes += argument;
            argv.push_back(argument.c_str());
            decoded << QString::fromLocal8Bit(argument.c_str());
        }
        const QByteArray program = ApplicationShell::messageFor(decoded);
        const auto launcher = instanceProtocol::messageFromArguments(int(argv.size()), argv.data());
        ASSERT_EQ(launcher.has_value(), c.launcherBuildsIt);
        if (launcher)
            EXPECT_EQ(QByteArray::fromStdString(*launcher), program);
        else
            EXPECT_NE(QByteArray::fromStdString(bytes), program)
                << "the launcher could have sent these bytes as they stand";
    }
}
