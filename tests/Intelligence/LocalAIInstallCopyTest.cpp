/*
 * Tests for LocalAIInstallCopy::copy, which copies a model's catalogue files from one folder to
 * another. The copyModel helper records every reported fraction and can set the cancel flag from
 * inside a progress report. The tests check which files are skipped, replaced or removed by inode,
 * link state and content; that progress rises to 1.0; and that no "VintrelModel-*" temporary file
 * remains, hidden ones included.
 */
#include "Intelligence/Model/LocalAIInstallCopy.h"

#include "ModelFixtures.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// lstat describes a link itself, not its target; 0 means the path could not be read.
ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QStringList temporaryFiles(const QString &folder)
{
    // QDir::Hidden also lists temporary names that start with a dot.
    return QDir(folder).entryList({QStringLiteral("VintrelModel-*")}, QDir::Files | QDir::Hidden);
}

struct Copy {
    Result<Done, LocalAIError> result;
    std::vector<double> fractions;
};

// Progress reports arrive in order in the returned fractions; onProgress may set the flag to stop
// the copy at that point.
Copy copyModel(const LocalAICatalog &catalog, const QString &from, const QString &to,
               std::function<void(double, std::atomic<bool> &)> onProgress = {})
{
    std::atomic<bool> cancelled{false};
    std::vector<double> fractions;
    auto result = LocalAIInstallCopy::copy(
        catalog, from, to,
        [&](double f) {
            fractions.push_back(f);
            if (onProgress)
                onProgress(f, cancelled);
        },
        cancelled);
    return {std::move(result), std::move(fractions)};
}

} // namespace

TEST(LocalAIInstallCopyTest, FilesInPlaceAreSkippedAndTheRestCopiedWhole)
{
    const LocalAICatalog catalog = smallCatalog();
    QTemporaryDir dir;
    const QDir root(dir.path());
    writeModel(catalog, root.filePath("source"));
    // The source's weights are a link: the file it leads to is copied.
    QFile::rename(root.filePath("source/model.safetensors"), root.filePath("blob"));
    ASSERT_TRUE(QFile::link(root.filePath("blob"), root.filePath("source/model.safetensors")));

    const QString install = root.filePath("install");
    // The last argument changes the weights' size, here to one byte short.
    writeModel(catalog, install, {}, -1); // everything present, the weights one byte short
    // A link at a destination is replaced, not written through.
    writeFile(root.filePath("outside"), "keep");
    QFile::remove(install + "/vocab.json");
    ASSERT_TRUE(QFile::link(root.filePath("outside"), install + "/vocab.json"));
    // An unchanged inode afterwards shows the correct config.json was skipped, not rewritten.
    const ino_t configBefore = inodeOf(install + "/config.json");

    const Copy copy = copyModel(catalog, root.filePath("source"), install);
    ASSERT_TRUE(copy.result.ok()) << qPrintable(copy.result.error().message());
    EXPECT_TRUE(catalog.isComplete(install));
    EXPECT_EQ(inodeOf(install + "/config.json"), configBefore);
    EXPECT_FALSE(QFileInfo(install + "/model.safetensors").isSymLink());
    EXPECT_FALSE(QFileInfo(install + "/vocab.json").isSymLink());
    QFile outside(root.filePath("outside"));
    ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
    EXPECT_EQ(outside.readAll(), "keep");
    QFile weights(install + "/model.safetensors");
    ASSERT_TRUE(weights.open(QIODevice::ReadOnly));
    // The content read through the source link, 4096 bytes, replaced the short destination file.
    EXPECT_EQ(weights.readAll(), modelFileContent("model.safetensors", 4096));

    ASSERT_FALSE(copy.fractions.empty());
    EXPECT_DOUBLE_EQ(copy.fractions.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(copy.fractions.begin(), copy.fractions.end()));
    EXPECT_TRUE(temporaryFiles(install).isEmpty());

    // A second copy touches nothing: one report per skipped file, the last 1.0.
    const Copy again = copyModel(catalog, root.filePath("source"), install);
    ASSERT_TRUE(again.result.ok());
    // Every file is already correct, so there is exactly one report per catalogue file.
    EXPECT_EQ(again.fractions.size(), catalog.files.size());
    EXPECT_DOUBLE_EQ(again.fractions.back(), 1.0);
}

TEST(LocalAIInstallCopyTest, AFileOfTheWrongSizeIsRemovedAndFailsTheCopy)
{
    const LocalAICatalog catalog = smallCatalog();
    QTemporaryDir dir;
    const QDir root(dir.path());
    // The source's weights are 7 bytes too long.
    writeModel(catalog, root.filePath("source"), {}, +7);
    QDir().mkpath(root.filePath("install"));
    const Copy copy = copyModel(catalog, root.filePath("source"), root.filePath("install"));
    ASSERT_FALSE(copy.result.ok());
    EXPECT_EQ(copy.result.error().kind, LocalAIError::Kind::wrongSize);
    EXPECT_TRUE(copy.result.error().message().contains("model.safetensors"));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("install/model.safetensors")));
    // The five files before the weights were copied and stay.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(QFileInfo::exists(root.filePath("install/" + catalog.files[i].name)));
    EXPECT_TRUE(temporaryFiles(root.filePath("install")).isEmpty());
}

TEST(LocalAIInstallCopyTest, CancellingInsideAFileLeavesNoTemporaryFile)
{
    // Weights of three chunks, so the copy is stopped between two of them.
    LocalAICatalog catalog = smallCatalog();
    catalog.files[5].bytes = 3 * LocalAIInstallCopy::chunkSize;
    // 4096 is the weights' size in smallCatalog, so expectedBytes grows by the size difference.
    catalog.expectedBytes += catalog.files[5].bytes - 4096;
    QTemporaryDir dir;
    const QDir root(dir.path());
    writeModel(catalog, root.filePath("source"));
    QDir().mkpath(root.filePath("install"));

    const double beforeWeights =
        double(std::accumulate(catalog.files.begin(), catalog.files.begin() + 5, qint64(0),
                               [](qint64 s, const auto &f) { return s + f.bytes; })) /
        double(catalog.expectedBytes);
    const Copy copy = copyModel(catalog, root.filePath("source"), root.filePath("install"),
                                [&](double f, std::atomic<bool> &cancelled) {
                                    // Cancels at the first report past the files before the
                                    // weights, that is inside the weights.
                                    if (f > beforeWeights)
                                        cancelled = true;
                                });
    ASSERT_FALSE(copy.result.ok());
    EXPECT_EQ(copy.result.error().kind, LocalAIError::Kind::cancelled);
    EXPECT_TRUE(temporaryFiles(root.filePath("install")).isEmpty());
    // A file copied before the weights stays, while the weights and what follows them are missing.
    EXPECT_TRUE(QFileInfo::exists(root.filePath("install/generation_config.json")));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("install/model.safetensors")));
    EXPECT_FALSE(QFileInfo::exists(root.filePath("install/model.safetensors.index.json")));
}

TEST(LocalAIInstallCopyTest, CopiesFromMemoryFileSystemToDiskInChunks)
{
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir onDisk(QDir(QCoreApplication::applicationDirPath()).filePath("copyXXXXXX"));
    // Skipped unless /dev/shm exists and sits on a device apart from the folder beside the test
    // binary, so the copy really crosses file systems.
    if (!QFileInfo(shm).isDir() || !onDisk.isValid() ||
        QStorageInfo(shm).device() == QStorageInfo(onDisk.path()).device())
        GTEST_SKIP() << "needs a memory file system apart from the disk";
    QTemporaryDir inMemory(shm + "/vintrel-copyXXXXXX");
    LocalAICatalog catalog = smallCatalog();
    // Two full chunks plus 5 bytes make three reads of the weights.
    catalog.files[5].bytes = LocalAIInstallCopy::chunkSize * 2 + 5;
    catalog.expectedBytes += catalog.files[5].bytes - 4096;
    writeModel(catalog, inMemory.path());

    const Copy copy = copyModel(catalog, inMemory.path(), onDisk.path());
    ASSERT_TRUE(copy.result.ok()) << qPrintable(copy.result.error().message());
    EXPECT_TRUE(catalog.isComplete(onDisk.path()));
    EXPECT_DOUBLE_EQ(copy.fractions.back(), 1.0);
    // Three chunks of the weights each reported on their own.
    const auto inWeights = std::count_if(copy.fractions.begin(), copy.fractions.end(),
                                         [&](double f) { return f > 0.01 && f < 1.0; });
    // Fractions strictly between 0.01 and 1.0 are taken as reports made inside the weights.
    EXPECT_GE(inWeights, 3);
}
