#include "CaptureFixture.h"

#include "App/CaptureHistoryStore.h"
#include "Rendering/ExportService.h"
#include "Rendering/FrameRenderer.h"
#include "Rendering/FrameStyle.h"

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// A QR code of `text` on a white square.
Image qrImage(const std::string &text)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(4);
    const ZXing::BitMatrix matrix = writer.encode(text, 0, 0);
    QImage image(matrix.width() * 4, matrix.height() * 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            if (matrix.get(x, y))
                painter.fillRect(x * 4, y * 4, 4, 4, Qt::black);
        }
    }
    return Image::fromQImage(image);
}

// The QR code of `text` in the corner of a large picture of noise, which takes far longer to
// encode than the code takes to find.
Image qrOnNoise(const std::string &text)
{
    QImage image(2400, 1600, QImage::Format_ARGB32_Premultiplied);
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = qRgb(int(seed >> 24), int(seed >> 16) & 0xFF, int(seed >> 8) & 0xFF);
        }
    }
    QPainter painter(&image);
    painter.drawImage(0, 0, qrImage(text).bitmap());
    painter.end();
    return Image::fromQImage(image);
}

QSize pngSize(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "png").size();
}

class CaptureHubTest : public CaptureFixture {};

// A history store whose writes wait until the test lets them go, as behind a busy disk, so the
// capture's exports are encoded before the history's copy asks for its file.
class LateHistoryStore : public CaptureHistoryStore {
public:
    using CaptureHistoryStore::CaptureHistoryStore;
    void save(const CaptureShot &shot) override { m_held.push_back(shot); }
    void release()
    {
        for (const CaptureShot &shot : std::exchange(m_held, {}))
            CaptureHistoryStore::save(shot);
        flush();
    }

private:
    std::vector<CaptureShot> m_held;
};

} // namespace

TEST_F(CaptureHubTest, EachCaptureIsCurrentAndTheHistoryKeepsTheFiveNewest)
{
    settle();
    std::vector<Image> images;
    for (int i = 0; i < 6; ++i) {
        images.push_back(solidImage(100 + i, 80));
        model().present(images.back());
    }
    ASSERT_EQ(model().history().size(), 5u);
    EXPECT_TRUE(model().history().front().image.isSameObject(images.back()));
    // The older entries hold no bitmap; theirs comes back from the store.
    const auto oldest = model().historyImage(model().history().back());
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->bitmap(), images[1].bitmap());
    EXPECT_EQ(model().currentShotID(), model().history().front().id);
    EXPECT_EQ(store().saves.size(), 6u);
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
    ASSERT_TRUE(model().previewImage());
    EXPECT_TRUE(model().previewImage()->isSameObject(images.back()));
}

TEST_F(CaptureHubTest, WithTheHistoryOffACaptureStillGetsItsOwnShot)
{
    CaptureHistoryStore::setEnabled(false);
    settle();
    model().present(solidImage(100, 80));
    const std::optional<QUuid> first = model().currentShotID();
    model().present(solidImage(100, 80));
    EXPECT_TRUE(first);
    EXPECT_NE(model().currentShotID(), first);
    EXPECT_TRUE(model().history().empty());
    EXPECT_TRUE(store().saves.empty());
}

TEST_F(CaptureHubTest, TheAfterCapturePreferenceOpensThePopoverOrTheEditor)
{
    const Image image = solidImage(100, 80);
    model().present(image);
    CapturePreferences::setAfterCapture(AfterCaptureAction::editor);
    model().present(image);
    ASSERT_EQ(m_views->kinds(), (QStringList{"popover", "editor"}));
    EXPECT_TRUE(m_views->opened[0].image.isSameObject(image));
    EXPECT_TRUE(m_views->opened[0].base->isSameObject(image));
    EXPECT_TRUE(m_views->opened[1].image.isSameObject(image));
}

TEST_F(CaptureHubTest, PendingActionsRunInsteadOfThePreferenceAndAreEmptiedFirst)
{
    CapturePreferences::setAfterCapture(AfterCaptureAction::editor);
    model().setPendingActions(
        {ThenAction::edit, ThenAction::thumbnail, ThenAction::copy, ThenAction::pin});
    const Image image = solidImage(120, 90);
    model().present(image);
    EXPECT_TRUE(model().pendingActions().empty());
    until([&] { return m_views->opened.size() == 3; });
    EXPECT_EQ(m_views->kinds(), (QStringList{"editor", "popover", "pin"}));
    // The list was empty before the first action ran.
    EXPECT_EQ(m_views->pendingWhenOpened, std::vector<std::size_t>{0});
    // The pin opened after the copy of the composed export reached the clipboard.
    EXPECT_EQ(m_clipboard->writes, 1);
    const Image composed = model().exportImage()->value();
    EXPECT_EQ(pngSize(m_clipboard->contents), QSize(composed.pixelWidth(), composed.pixelHeight()));
    EXPECT_NE(pngSize(m_clipboard->contents), QSize(120, 90));

    // The next capture, without actions, follows the preference again.
    model().present(image);
    EXPECT_EQ(m_views->kinds().last(), QStringLiteral("editor"));
}

// The popover copies, saves and pins the preview it was opened with: opened right after
// notes were added, before the event loop ran, it must hold every one of them.
TEST_F(CaptureHubTest, ThePopoverOpenedRightAfterAddingShowsEveryNote)
{
    CapturePreferences::setAfterCapture(AfterCaptureAction::editor);
    const Image image = solidImage(200, 150);
    model().present(image);
    model().addAnnotation(Annotation{
        .kind = AnnotationKind::rectangle, .start = {20, 20}, .end = {120, 100}, .color = Qt::red});
    model().addAnnotation(Annotation{.kind = AnnotationKind::conceal,
                                     .start = {130, 30},
                                     .end = {190, 140},
                                     .concealType = ConcealType::erase});
    model().performThenAction(ThenAction::thumbnail);
    ASSERT_EQ(m_views->kinds().last(), QStringLiteral("popover"));
    const Image shown = m_views->opened.back().image;
    EXPECT_EQ(
        shown.bitmap(),
        FrameRenderer::drawAnnotations(*model().capturedImage(), model().annotations()).bitmap());
    EXPECT_NE(shown.bitmap(), image.bitmap());
}

TEST_F(CaptureHubTest, AutoCopyPutsThePlainCaptureOnTheClipboard)
{
    CapturePreferences::setAutoCopy(true);
    // Exports carry the frame, and the frame has padding: a composed export would be larger.
    CapturePreferences::setApplyFrameOnExport(true);
    model().present(solidImage(64, 48));
    until([&] { return m_clipboard->writes == 1; });
    EXPECT_EQ(pngSize(m_clipboard->contents), QSize(64, 48));
}

TEST_F(CaptureHubTest, EachDistinctPictureOfACaptureIsEncodedOnce)
{
    // The automatic copy and the history's file take the plain capture; the URL's copy and save
    // take the framed export, or the same plain picture when the frame is off.
    struct Case {
        const char *name;
        bool frame;
        std::vector<ThenAction> then;
        int clipboardWrites;
        int encodes;
    };
    const Case cases[] = {
        {"framed save", true, {ThenAction::save}, 1, 2},
        {"framed copy and save", true, {ThenAction::copy, ThenAction::save}, 2, 2},
        {"plain save", false, {ThenAction::save}, 1, 1},
        {"plain copy and save", false, {ThenAction::copy, ThenAction::save}, 2, 1},
    };
    ScopedShared<CaptureHistoryStore, LateHistoryStore> history{std::make_shared<LateHistoryStore>(
        CaptureHistoryStore::Setup{.folder = m_dir.filePath("LateHistory")})};
    CaptureHistoryStore::setEnabled(true);
    CapturePreferences::setAutoCopy(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CapturePreferences::setApplyFrameOnExport(c.frame);
        const int encodesBefore = ExportService::encodeCount();
        const int writesBefore = m_clipboard->writes;
        const QStringList filesBefore = savedFiles();
        model().setPendingActions(c.then);
        model().present(solidImage(64, 48, QColor(200, 40, 40)));
        until([&] {
            return savedFiles().size() == filesBefore.size() + 1 &&
                   m_clipboard->writes == writesBefore + c.clipboardWrites;
        });
        history->release();
        EXPECT_EQ(ExportService::encodeCount() - encodesBefore, c.encodes);
        QStringList added = savedFiles();
        added.removeIf([&](const QString &name) { return filesBefore.contains(name); });
        ASSERT_EQ(added.size(), 1);
        const QImage file(QDir(m_dir.filePath("Screenshots")).filePath(added.front()));
        EXPECT_EQ(file.size() == QSize(64, 48), !c.frame) << "the frame is on: " << c.frame;
    }
}

// A tray program waits most of the day: once the captures pause, the grab buffers and the
// encoded files kept for sharing go, behind the exports already asked for.
TEST_F(CaptureHubTest, APauseAfterTheLastCaptureLetsGoOfGrabBuffersAndSharedEncodings)
{
    settle();
    model().present(solidImage(64, 48, Qt::red));
    advance(AppModel::quietDelay - 1);
    model().present(solidImage(64, 48, Qt::blue));
    settle();
    const Image current = *model().capturedImage();
    // The history's file of the capture shares its encoding.
    int encodes = ExportService::encodeCount();
    ASSERT_TRUE(ExportService::pngData(current));
    EXPECT_EQ(ExportService::encodeCount(), encodes);

    // Each capture starts the wait again: past the first capture's wait, nothing has gone. The
    // save runs on the export queue, behind anything the wait would have queued.
    advance(AppModel::quietDelay - 1);
    model().performThenAction(ThenAction::save);
    until([&] { return savedFiles().size() == 1; });
    EXPECT_EQ(m_server->grabBufferReleases, 0);

    advance(1.5);
    until([&] { return m_server->grabBufferReleases == 1; });
    encodes = ExportService::encodeCount();
    ASSERT_TRUE(ExportService::pngData(current));
    EXPECT_EQ(ExportService::encodeCount(), encodes + 1);
    advance(AppModel::quietDelay * 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_server->grabBufferReleases, 1) << "one pause, one release";
}

TEST_F(CaptureHubTest, AnAskedForSaveIsOnDiskBeforeTheHistorysCopyAndTheClipboardEndsAsAsked)
{
    // The plain picture of a large capture takes long to encode: the history's copy and the
    // automatic copy wait until the save the capture asked for is written. A copy asked for
    // still leaves the framed picture on the clipboard, after the automatic plain one.
    struct Case {
        const char *name;
        std::vector<ThenAction> then;
        int clipboardWrites;
        bool framedOnClipboard;
    };
    const Case cases[] = {
        {"save", {ThenAction::save}, 1, false},
        {"copy and save", {ThenAction::copy, ThenAction::save}, 2, true},
    };
    ScopedShared<CaptureHistoryStore> history{std::make_shared<CaptureHistoryStore>(
        CaptureHistoryStore::Setup{.folder = m_dir.filePath("History")})};
    CaptureHistoryStore::setEnabled(true);
    CapturePreferences::setAutoCopy(true);
    CapturePreferences::setApplyFrameOnExport(true);
    const Image capture = qrOnNoise("https://example.com/history-after-the-save");
    const QSize plain(capture.pixelWidth(), capture.pixelHeight());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int writesBefore = m_clipboard->writes;
        const QStringList filesBefore = savedFiles();
        model().setPendingActions(c.then);
        model().present(capture);
        const QString historyImage = history->imagePath(*model().currentShotID());
        until([&] {
            return savedFiles().size() == filesBefore.size() + 1 &&
                   QFileInfo::exists(historyImage) &&
                   m_clipboard->writes == writesBefore + c.clipboardWrites;
        });
        QStringList added = savedFiles();
        added.removeIf([&](const QString &name) { return filesBefore.contains(name); });
        ASSERT_EQ(added.size(), 1);
        const QFileInfo saved(QDir(m_dir.filePath("Screenshots")).filePath(added.front()));
        const QDateTime historyWritten = QFileInfo(historyImage).lastModified();
        EXPECT_LE(saved.lastModified(), historyWritten)
            << "saved " << saved.lastModified().toString(Qt::ISODateWithMs).toStdString()
            << ", history " << historyWritten.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(pngSize(m_clipboard->contents) != plain, c.framedOnClipboard);
    }
}

TEST_F(CaptureHubTest, AutoSaveLeavesReadyOrReportsItsFailureWhenTheWriteEnds)
{
    CapturePreferences::setAutoSave(true);
    model().present(solidImage(64, 48));
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
    until([&] { return savedFiles().size() == 1; });
    QCoreApplication::processEvents();
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));

    // A folder that cannot be made: its parent is a file.
    QFile blocker(m_dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CapturePreferences::setScreenshotsFolder(m_dir.filePath("blocker/Screenshots"));
    model().present(solidImage(64, 48));
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
    until([&] { return model().status().startsWith(QStringLiteral("Save failed — ")); });
}

TEST_F(CaptureHubTest, QRCodesOfTheCurrentCaptureSetTheStatusAndLateOnesAreDropped)
{
    model().present(qrImage("https://example.com/a"));
    until([&] { return model().status().startsWith(QStringLiteral("QR: ")); });
    EXPECT_EQ(model().status(), QStringLiteral("QR: https://example.com/a"));
    EXPECT_EQ(model().lastQR(), QStringList{"https://example.com/a"});

    // A new capture before the detection's result arrives: the result is not applied.
    model().present(qrImage("https://example.com/late"));
    model().present(solidImage(100, 100));
    EXPECT_FALSE(waitFor([&] { return !model().lastQR().isEmpty(); }, 1500));
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
}

TEST_F(CaptureHubTest, CodesAreLookedForOnlyOnceTheCapturesCopyAndSaveAreDone)
{
    // The codes take far less time to find than the save takes to encode, so a search that
    // competes with the save finds them before the file is there.
    CapturePreferences::setAutoCopy(true);
    model().setPendingActions({ThenAction::save});
    std::optional<qsizetype> filesWhenFound;
    QObject::connect(&model(), &AppModel::changed, [&] {
        if (!filesWhenFound && !model().lastQR().isEmpty())
            filesWhenFound = savedFiles().size();
    });
    model().present(qrOnNoise("https://example.com/after-the-save"));
    until([&] { return filesWhenFound.has_value(); });
    EXPECT_EQ(*filesWhenFound, 1);
    EXPECT_EQ(model().lastQR(), QStringList{"https://example.com/after-the-save"});
}

TEST_F(CaptureHubTest, TheQRStatusIsWhatStaysWhenASaveEndsAfterTheCodesAreFound)
{
    QStringList statuses;
    QObject::connect(&model(), &AppModel::changed, [&] {
        if (statuses.isEmpty() || statuses.last() != model().status())
            statuses << model().status();
    });
    // Presents a capture with a code and waits until both the save's and the code's status
    // have been shown: the code's is what stays.
    const auto presentAndSettle = [&](const std::string &payload, const QString &saveStatus) {
        statuses.clear();
        const QString codeStatus = QStringLiteral("QR: ") + QString::fromStdString(payload);
        model().present(qrOnNoise(payload));
        until([&] {
            return statuses.filter(saveStatus).size() == 1 && statuses.contains(codeStatus);
        });
        QCoreApplication::processEvents();
        EXPECT_EQ(model().status(), codeStatus)
            << statuses.join(QStringLiteral(" | ")).toStdString();
    };
    // An automatic save and a URL's copy and save, all still encoding when the code is found.
    CapturePreferences::setAutoCopy(true);
    CapturePreferences::setAutoSave(true);
    model().setPendingActions({ThenAction::copy, ThenAction::save});
    presentAndSettle("https://example.com/saved", QStringLiteral("Saved "));
    EXPECT_EQ(savedFiles().size(), 2);
    EXPECT_EQ(model().lastQR(), QStringList{"https://example.com/saved"});

    // A failed automatic save gives way to the code too.
    QFile blocker(m_dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CapturePreferences::setScreenshotsFolder(m_dir.filePath("blocker/Screenshots"));
    CapturePreferences::setAutoCopy(false);
    model().setPendingActions({ThenAction::copy});
    presentAndSettle("https://example.com/failed", QStringLiteral("Save failed — "));
}

TEST_F(CaptureHubTest, EachCaptureLogsItsSizeInWholePoints)
{
    model().present(solidImage(1440.5, 900.5, Qt::white, 2));
    EXPECT_TRUE(log().contains(QStringLiteral("  Captured 1440×900\n"))) << log().toStdString();
}

TEST_F(CaptureHubTest, ANewCaptureEndsALiveEditSoItsPreviewIsBuiltAtOnce)
{
    model().present(solidImage(200, 200));
    const std::vector<QUuid> ids = add({arrow({10, 10}, {100, 100})});
    model().beginLiveEdit({ids.front()});
    settle();
    const std::size_t writes = store().annotationWrites.size();

    const Image next = solidImage(300, 150);
    model().present(next);
    EXPECT_FALSE(model().isLiveEditing());
    ASSERT_TRUE(model().previewImage());
    EXPECT_TRUE(model().previewImage()->isSameObject(next));

    // The old drag's end changes nothing; a later edit of the new capture is saved.
    model().endLiveEdit();
    EXPECT_EQ(store().annotationWrites.size(), writes);
    add({arrow({5, 5}, {50, 50})});
    advance(0.5);
    ASSERT_FALSE(store().annotationWrites.empty());
    EXPECT_EQ(store().annotationWrites.back(), model().currentShotID());
}

TEST_F(CaptureHubTest, ACaptureClearsTheCropStack)
{
    model().present(solidImage(200, 200));
    model().setMarqueeRect(Rect(10, 10, 50, 50));
    model().cropToMarquee();
    ASSERT_TRUE(model().canUncrop());
    model().present(solidImage(200, 200));
    EXPECT_FALSE(model().canUncrop());
}
