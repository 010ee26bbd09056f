/*
 * Tests how captures arrive from files and the clipboard into the CaptureFixture model, and which
 * image reopenEditor picks. imageImport::readFile is checked directly against paths that must be
 * refused. loadFromFile and loadFromClipboard are followed through history, views, saved files and
 * clipboard writes, waiting with until because loads finish on later events. Each action list
 * given to loadFromFile stays with its own load, and a failed load leaves its list pending for the
 * next capture.
 */
#include "CaptureFixture.h"

#include "App/ImageImport.h"

#include <QBuffer>

#include <sys/stat.h>
#include <sys/types.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// Encodes a filled image as PNG into memory through a QBuffer, giving bytes that a file or a
// clipboard offer can carry.
QByteArray pngBytes(QSize size, QColor colour = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class LoadersTest : public CaptureFixture {
protected:
    // Writes the bytes into the fixture's folder and returns the full path; if the open fails, the
    // test is marked failed but the path is still returned.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
};

} // namespace

TEST_F(LoadersTest, OnlyAnAbsolutePathToABoundedRegularImageFileIsRead)
{
    const QString png = write("shot.png", pngBytes(QSize(30, 20)));
    const QString text = write("notes.png", "just text, whatever the name says");
    const QString fifo = m_dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile huge(m_dir.filePath("huge.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(pngBytes(QSize(4, 4)));
    // qint64(65) << 20 is 68,157,440 bytes; resize only sets the length, so the file reports that
    // size while holding a few bytes.
    ASSERT_TRUE(huge.resize(qint64(65) << 20)); // sparse: past the limit without the bytes
    huge.close();
    // A directory whose name ends in .png, showing that the name alone does not make a path
    // readable.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.png"));

    const struct {
        QString path;
        bool read;
    } cases[] = {
        {png, true},
        {png + QChar(0) + QStringLiteral(".png"), false}, // not cut short into shot.png
        {text, false},
        {m_dir.filePath("missing.png"), false},
        {fifo, false}, // must not block waiting for a writer
        {huge.fileName(), false},
        {m_dir.filePath("folder.png"), false},
        {QStringLiteral("shot.png"), false},
        {QStringLiteral("~/shot.png"), false},
        {QString(), false},
    };
    // With the folder made current, the relative shot.png would find the real file, so its refusal
    // shows that relative paths are turned down as such.
    QDir::setCurrent(m_dir.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto image = imageImport::readFile(c.path);
        EXPECT_EQ(image.ok(), c.read);
    }
    // The accepted file decodes at the size it was written with.
    EXPECT_EQ(imageImport::readFile(png)->size(), QSize(30, 20));
}

TEST_F(LoadersTest, AFileTakesTheWholeCaptureRoad)
{
    // Auto copy is on, so this load should end in one clipboard write, awaited last.
    CapturePreferences::setAutoCopy(true);
    model().loadFromFile(write("shot.png", pngBytes(QSize(30, 20))), {});
    until([&] { return model().capturedImage().has_value(); });
    EXPECT_EQ(model().capturedImage()->size(), Size(30, 20));
    EXPECT_EQ(model().history().size(), 1u);
    EXPECT_EQ(m_views->kinds(), QStringList{"popover"});
    until([&] { return m_clipboard->writes == 1; });
}

TEST_F(LoadersTest, LoadsAskedForTogetherEachRunTheirOwnActions)
{
    CapturePreferences::setAfterCapture(AfterCaptureAction::thumbnail);
    // Frame is off on export, so the saved file keeps the source's 30 by 20 size checked below.
    CapturePreferences::setApplyFrameOnExport(false);
    model().loadFromFile(write("saved.png", pngBytes(QSize(30, 20))), {ThenAction::save});
    model().loadFromFile(write("pinned.png", pngBytes(QSize(40, 10))), {ThenAction::pin});
    model().loadFromFile(write("plain.png", pngBytes(QSize(16, 16))), {});
    // Not an image: its list waits for the next capture, as when it was set before the read.
    model().loadFromFile(write("notes.png", "only text"), {ThenAction::copy});
    // Three of the four loads are images, so three history entries appear, and only the save list
    // writes a file.
    until([&] { return model().history().size() == 3 && savedFiles().size() == 1; });
    // Two views open: the pin for pinned.png and, with thumbnail as the after-capture action, a
    // popover for plain.png; the saved load opens none, as the counts below confirm.
    until([&] { return m_views->opened.size() == 2; });
    // The failed read ends in its own time, after the others or before.
    until([&] { return !model().pendingActions().empty(); });

    QImage saved(QDir(m_dir.filePath("Screenshots")).filePath(savedFiles().front()));
    EXPECT_EQ(saved.size(), QSize(30, 20));
    for (const auto &open : m_views->opened) {
        SCOPED_TRACE(open.what.toStdString());
        EXPECT_EQ(open.image.size(), open.what == "pin" ? Size(40, 10) : Size(16, 16));
    }
    EXPECT_EQ(m_views->kinds().count("pin"), 1);
    EXPECT_EQ(m_views->kinds().count("popover"), 1);
    // Only the copy from the failed text load is left waiting.
    EXPECT_EQ(model().pendingActions(), std::vector<ThenAction>{ThenAction::copy});
}

TEST_F(LoadersTest, TheClipboardsImageIsPresentedAndTextAloneIsIgnored)
{
    m_clipboard->text = QStringLiteral("only text");
    model().loadFromClipboard();
    // The clipboard image is read once even though only text is on offer; processing events then
    // shows that no capture arrives and the status stays Ready.
    EXPECT_EQ(m_clipboard->imageReads, 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model().capturedImage());
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));

    m_clipboard->offered = pngBytes(QSize(12, 8), Qt::blue);
    model().loadFromClipboard();
    until([&] { return model().capturedImage().has_value(); });
    EXPECT_EQ(model().capturedImage()->size(), Size(12, 8));
    EXPECT_EQ(model().history().size(), 1u);
}

TEST_F(LoadersTest, ReopenEditorTakesTheCaptureOrTheNewestHistoryImageAlone)
{
    // With no capture and no history, nothing opens.
    model().reopenEditor();
    EXPECT_TRUE(m_views->opened.empty());

    const Image image = solidImage(200, 150);
    model().present(image);
    add({arrow({40, 40}, {90, 90})});
    model().reopenEditor();
    ASSERT_EQ(m_views->kinds().last(), QStringLiteral("editor"));
    // The editor receives the very image object that was presented, not one with the arrow drawn
    // into it.
    EXPECT_TRUE(m_views->opened.back().image.isSameObject(image));
}
