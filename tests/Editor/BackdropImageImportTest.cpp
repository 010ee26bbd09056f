// Importing the user's own backdrop picture: naming, the safe replacement, refusals, and the
// panel's handling of the dialog and the result.

#include "BackdropFixture.h"

#include "Design/Controls/PeltoButton.h"
#include "Editor/BackdropImageImport.h"
#include "Editor/BackdropImagePickerRow.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QImage>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// Fixture that keeps source pictures in its own temporary folder, apart from the data folder the
// panel imports into.
class BackdropImport : public BackdropFixture {
protected:
    // A small picture in the test's own folder, in the format `format` names.
    QString picture(const QString &name, const char *format, QColor color = Qt::red)
    {
        // The save format is chosen apart from the name, so a file's extension and its content can
        // disagree, as with "no-extension" saved as PNG.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(color);
        const QString path = m_files.filePath(name);
        // EXPECT, not ASSERT, because ASSERT only works in functions that return void.
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    QString textFile(const QString &name)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all\n");
        return path;
    }

    QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        // An unreadable or missing file gives an empty array, so comparing with a vanished file
        // fails rather than crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Picks `path` in the fake dialog and waits for the import to end.
    void pick(std::optional<QString> path)
    {
        // Setting the answer to std::nullopt makes the fake dialog act as if dismissed.
        m_dialog->answer = std::move(path);
        panel().pickBackdropImage();
        // The import may finish later, so the helper waits for isImporting to turn false. If this
        // ASSERT fails, it only returns from pick, and the calling test goes on.
        ASSERT_TRUE(waitFor([&] { return !panel().isImporting(); }));
    }

    QTemporaryDir m_files;
};

} // namespace

TEST(BackdropImageImportName, KeepsTheExtensionAsChosenOrTakesPng)
{
    // The stored name is "custom" plus the source's last suffix with its case kept. A file with no
    // suffix gets png, and "b.tar.webp" keeps only webp.
    EXPECT_EQ(backdropImageImport::targetName(QStringLiteral("/a/Holiday.JPG")),
              QStringLiteral("custom.JPG"));
    EXPECT_EQ(backdropImageImport::targetName(QStringLiteral("/a/photo")),
              QStringLiteral("custom.png"));
    EXPECT_EQ(backdropImageImport::targetName(QStringLiteral("/a/b.tar.webp")),
              QStringLiteral("custom.webp"));
    const QStringList offered = backdropImageImport::offeredMimeTypes();
    // Only the first two types are checked for order. WebP and TIFF are checked by membership
    // alone.
    EXPECT_EQ(offered.mid(0, 2), QStringList({"image/png", "image/jpeg"}));
    EXPECT_TRUE(offered.contains("image/webp") && offered.contains("image/tiff"));
}

TEST_F(BackdropImport, AChosenPictureIsCopiedAndBecomesTheImageFill)
{
    struct Case {
        const char *file;
        const char *format;
        const char *stored;
    };
    // The cases run in turn on one fixture, so each import replaces the name the previous one
    // stored.
    const Case cases[] = {
        {"Holiday.JPG", "JPEG", "custom.JPG"},
        {"no-extension", "PNG", "custom.png"},
        {"later.png", "PNG", "custom.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString source = picture(QString::fromUtf8(c.file), c.format);
        pick(source);
        EXPECT_EQ(model().frameStyle().customImageName, QString::fromUtf8(c.stored));
        EXPECT_EQ(model().frameStyle().fill, FrameFillKind::image);
        // The stored file must equal the source byte for byte, with no re-encoding.
        EXPECT_EQ(bytesOf(QDir(backdropFolder()).filePath(QString::fromUtf8(c.stored))),
                  bytesOf(source));
        EXPECT_EQ(CapturePreferences::frameStyle().customImageName, QString::fromUtf8(c.stored));
        // A successful import also turns the editor's frame preview on.
        EXPECT_TRUE(previewInEditor);
    }
    // The JPEG imported first stays in the folder, no longer named by the style.
    EXPECT_TRUE(QFile::exists(QDir(backdropFolder()).filePath("custom.JPG")));
    // After the three cases, the second and third imports both wrote custom.png, so only
    // custom.JPG and custom.png remain: two files.
    EXPECT_EQ(QDir(backdropFolder()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(m_dialog->requests.back().message, QStringLiteral("Choose a backdrop image"));
}

TEST_F(BackdropImport, ChoosingTheCurrentPictureAgainKeepsIt)
{
    pick(picture(QStringLiteral("first.png"), "PNG"));
    const QString current = QDir(backdropFolder()).filePath("custom.png");
    const QByteArray before = bytesOf(current);
    ASSERT_FALSE(before.isEmpty());
    // The source here is the stored file itself. Its bytes must survive being picked as the source
    // of its own replacement.
    pick(current);
    EXPECT_EQ(bytesOf(current), before);
    EXPECT_EQ(model().frameStyle().customImageName, QStringLiteral("custom.png"));
}

// Refused imports keep the style, the picture already there and every other file.
TEST_F(BackdropImport, ARefusedImportChangesNothingButTheStatus)
{
    pick(picture(QStringLiteral("kept.png"), "PNG", Qt::blue));
    const QString current = QDir(backdropFolder()).filePath("custom.png");
    const QByteArray kept = bytesOf(current);
    // Snapshot taken after the first import, so each refused case can be compared against it.
    const FrameStyle style = model().frameStyle();

    struct Case {
        const char *name;
        std::function<QString()> source;
    };
    const Case cases[] = {
        {"a text file named as a picture", [&] { return textFile(QStringLiteral("fake.png")); }},
        {"an empty file",
         [&] {
             const QString path = m_files.filePath(QStringLiteral("empty.png"));
             // Opening for writing creates a zero-byte file. The temporary QFile closes it at the
             // end of the statement.
             QFile(path).open(QIODevice::WriteOnly);
             return path;
         }},
        {"a file that is gone", [&] { return m_files.filePath(QStringLiteral("gone.png")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The status is reset before each pick, so the failure message checked below comes from
        // this pick.
        model().setStatus(QStringLiteral("Ready"));
        pick(c.source());
        EXPECT_EQ(model().status(), QStringLiteral("Couldn’t copy backdrop image"));
        EXPECT_EQ(model().frameStyle(), style);
        EXPECT_EQ(bytesOf(current), kept);
        // No partial copy is left behind: the folder still holds exactly the earlier picture.
        EXPECT_EQ(QDir(backdropFolder()).entryList(QDir::Files), QStringList{"custom.png"});
    }
}

TEST_F(BackdropImport, AFolderThatCannotBeWrittenIsReported)
{
    // The backdrop folder's place is taken by a file.
    QDir().mkpath(QFileInfo(backdropFolder()).path());
    // The parent folder exists, but a plain file sits where the backdrop folder would go, so the
    // folder cannot be created.
    QFile blocker(backdropFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const FrameStyle style = model().frameStyle();
    pick(picture(QStringLiteral("nowhere.png"), "PNG"));
    EXPECT_EQ(model().status(), QStringLiteral("Couldn’t copy backdrop image"));
    EXPECT_EQ(model().frameStyle(), style);
}

TEST_F(BackdropImport, ADismissedDialogChangesNothing)
{
    model().setStatus(QStringLiteral("Ready"));
    const FrameStyle style = model().frameStyle();
    pick(std::nullopt);
    // One request shows the dialog was asked exactly once, and the dismissal then changed nothing.
    EXPECT_EQ(m_dialog->requests.size(), 1u);
    EXPECT_EQ(model().frameStyle(), style);
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
    // Nothing picked means the backdrop folder is never created.
    EXPECT_FALSE(QDir(backdropFolder()).exists());
}

TEST_F(BackdropImport, ClearingForgetsTheNameButKeepsTheFillAndTheFile)
{
    pick(picture(QStringLiteral("clear.png"), "PNG"));
    panel().show();
    BackdropImagePickerRow *row = panel().imagePickerRow();
    // The title and the clear button follow whether a picture name is stored. Clearing drops the
    // name but keeps the image fill and the copied file.
    EXPECT_EQ(row->title(), QStringLiteral("Replace Image…"));
    EXPECT_TRUE(row->clearButton()->isVisibleTo(&panel()));
    row->clearButton()->click();
    EXPECT_TRUE(model().frameStyle().customImageName.isEmpty());
    EXPECT_EQ(model().frameStyle().fill, FrameFillKind::image);
    EXPECT_EQ(row->title(), QStringLiteral("Choose Image…"));
    EXPECT_FALSE(row->clearButton()->isVisibleTo(&panel()));
    EXPECT_TRUE(QFile::exists(QDir(backdropFolder()).filePath("custom.png")));
}
