// The real program on a profile whose own files went bad: the history index or the settings
// file truncated, garbled, huge, mistyped, nested without end, or a link, folder or FIFO in
// its place. Each time the program starts, answers a second launch's URL, takes a capture,
// quits, keeps the bad file aside, logs one line, and lists the earlier captures again; a
// later start finds a sound settings file and keeps no second copy.

#include "EndToEndFixture.h"
#include "Foundation/Files.h"
#include "support/BadFiles.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vintrel;
using vintrel::testing::BadFile;

namespace {

enum class Target { historyIndex, preferences };

struct Case {
    Target target;
    std::size_t kind; // an index into badFiles()
};

std::vector<BadFile> casesFor(Target target)
{
    return vintrel::testing::badFiles(
        target == Target::historyIndex
            ? QByteArray(R"([{"id":"6B1B7A1C-2F1D-4E55-9C8A-0E4B2C9D7F10","createdAt":1}])")
            : QByteArray(R"({"autoCopy": [true], "screenshotsFolder": 7})"));
}

class BadFilesEndToEndTest : public vintrel::testing::EndToEndTest,
                             public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
    }

    QString historyFolder() const { return path("data/Vintrel/History"); }
    QString preferencesFile() const { return path("config/Vintrel/preferences.json"); }

    QStringList pictures(const QString &folder) const
    {
        return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    }
    // Read without waiting: the index may still be the FIFO a case planted.
    int indexRows() const
    {
        const auto bytes =
            files::readRegular(QDir(historyFolder()).filePath("index.json"), qint64(64) << 20);
        return bytes ? int(bytes->count("\"createdAt\"")) : -1;
    }
    // Asks the running program for a capture by a second launch; whether it was answered.
    bool captureInto(const QString &folder, int before)
    {
        return launch({QStringLiteral("vintrel://grab/fullscreen?then=save")}) == 0 &&
               waitFor([&] { return pictures(folder).size() == before + 1; }, 15000);
    }
    // Ends the program as the desktop does at logout; whether it ended before the hang bound
    // (how fast, the shell benchmark measures).
    bool quit()
    {
        ::kill(pid_t(m_first.processId()), SIGTERM);
        return m_first.waitForFinished(vintrel::testing::quitHangBoundMs);
    }
    QStringList keptAside(const QString &file) const
    {
        const QFileInfo info(file);
        return info.dir().entryList({info.fileName() + QStringLiteral(".corrupt-*")},
                                    QDir::AllEntries | QDir::System | QDir::Hidden);
    }
};

TEST_P(BadFilesEndToEndTest, TheProgramStartsAnswersCapturesQuitsAndKeepsTheBadFileAside)
{
    const Case bad = GetParam();
    const std::vector<BadFile> kinds = casesFor(bad.target);
    const BadFile &kind = kinds.at(bad.kind);
    QTemporaryDir outside;
    QString shots = shotsFolder();
    int earlier = 0;

    if (bad.target == Target::historyIndex) {
        // A profile with three captures in its history.
        startProgram([](PreferenceStore &store) { store.setBool("autoCopy", false); });
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(captureInto(shots, i)) << "capture " << i;
        ASSERT_TRUE(waitFor([&] { return indexRows() == 3; }, 10000));
        ASSERT_TRUE(quit());
        earlier = 3;
        const QString index = QDir(historyFolder()).filePath("index.json");
        QFile file(index);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray sound = file.readAll();
        file.close();
        ASSERT_TRUE(QFile::remove(index));
        ASSERT_TRUE(kind.plant(index, sound, outside.path()));
        startProgram();
    } else {
        // Settings went bad before the first start; captures go to the default folder.
        shots = path("home/Pictures/Screenshots");
        QDir().mkpath(QFileInfo(preferencesFile()).absolutePath());
        ASSERT_TRUE(kind.plant(
            preferencesFile(),
            R"({"autoCopy": {"type": "boolean", "value": false}, "n": {"type": "integer", "value": 3}})",
            outside.path()));
        startProgram();
    }

    ASSERT_TRUE(captureInto(shots, earlier)) << "the second launch's URL was not answered";
    const QString file = bad.target == Target::historyIndex
                             ? QDir(historyFolder()).filePath("index.json")
                             : preferencesFile();
    // The earlier captures are listed again, the new one first.
    if (bad.target == Target::historyIndex) {
        EXPECT_TRUE(waitFor([&] { return indexRows() == 4; }, 10000)) << indexRows();
    }
    const QStringList aside = keptAside(file);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(waitFor([&] { return logLinesWith(aside.front()).size() == 1; }, 10000))
        << logLinesWith(aside.front()).join('\n').toStdString();

    EXPECT_TRUE(quit()) << "the program never quit";

    if (bad.target == Target::preferences) {
        // What could be read replaced the bad file at once: later starts copy nothing again.
        for (int start = 2; start <= 3; ++start) {
            SCOPED_TRACE(start);
            startProgram();
            ASSERT_TRUE(captureInto(shots, start - 1));
            EXPECT_TRUE(quit()) << "the program never quit";
        }
        EXPECT_EQ(keptAside(file).size(), 1);
        EXPECT_EQ(logLinesWith(QStringLiteral("preferences.json.corrupt-")).size(), 1);
    }
}

// Files the program only writes or checks, a FIFO in place of each: the desktop entry it
// registers at every start, and today's diagnostic log.
TEST_F(BadFilesEndToEndTest, AFifoWhereTheProgramWritesHoldsNothingUp)
{
    const QString entry = path("data/applications/vintrel.desktop");
    const QString log = path("state/Vintrel/Logs/vintrel-%1.log")
                            .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    for (const QString &fifo : {entry, log}) {
        QDir().mkpath(QFileInfo(fifo).absolutePath());
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    }
    startProgram([](PreferenceStore &store) { store.setBool("autoCopy", false); });
    EXPECT_TRUE(captureInto(shotsFolder(), 0)) << "the second launch's URL was not answered";
    EXPECT_TRUE(quit()) << "the program never quit";
    // Stuck writers of a program that failed are let go, so the test ends.
    for (const QString &fifo : {entry, log})
        ::close(::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK));
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const Target target : {Target::historyIndex, Target::preferences}) {
        for (std::size_t kind = 0; kind < casesFor(target).size(); ++kind)
            cases.push_back({target, kind});
    }
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    std::string name = info.param.target == Target::historyIndex ? "Index_" : "Preferences_";
    const std::vector<BadFile> kinds = casesFor(info.param.target);
    for (const char c : std::string(kinds.at(info.param.kind).name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EachBadFile, BadFilesEndToEndTest, ::testing::ValuesIn(allCases()),
                         caseName);

} // namespace
