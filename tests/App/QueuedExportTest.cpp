// The copy, save and pin a capture URL asks for, followed while their export image is being
// composed: the program goes on handling events, and what leaves it is the capture, markup and
// frame as they stood when the action was asked for.
#include "CaptureFixture.h"

#include "App/ExportPreferences.h"
#include "Foundation/Background.h"
#include "Rendering/ExportService.h"
#include "support/Speckles.h"

#include <QSemaphore>
#include <QTimer>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// A tile cache whose blur tiles, when made off the GUI thread, wait until the test lets them
// go: the export is then held half composed while the test looks at the program.
class HeldRedactTiles final : public RedactTileCache {
public:
    QSemaphore entered;
    QSemaphore released;

protected:
    std::optional<Image> makeRedactTile(const Image &capture, const Rect &rect, bool pixelate,
                                        double blurStrength) override
    {
        if (!background::isGuiThread()) {
            entered.release();
            // Bounded, so a test that never lets go still ends.
            static_cast<void>(released.tryAcquire(1, 10000));
        }
        return renderRedact(capture, rect, pixelate, blurStrength);
    }
};

QImage decoded(const QByteArray &png)
{
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
}

class QueuedExportTest : public CaptureFixture {
protected:
    // A large capture with a blurred area, an arrow, a label and a pasted picture, framed on
    // export as a new user's settings frame it.
    void markUp(const Image &capture)
    {
        present(capture);
        model().setAnnotations(
            {Annotation{.kind = AnnotationKind::conceal, .start = {100, 100}, .end = {700, 400}},
             Annotation{.kind = AnnotationKind::arrow, .start = {900, 200}, .end = {1300, 700}},
             Annotation{.kind = AnnotationKind::text,
                        .start = {200, 800},
                        .end = {600, 860},
                        .text = QStringLiteral("Quarterly figures")}});
        model().setImageOverlays(
            {ImageOverlay{.image = Image::fromQImage(speckles(120, 80, 3)), .origin = {40, 40}}});
        FrameStyle style;
        style.padding = 64;
        model().setFrameStyle(style);
        // The editor's preview is drawn now, not while the export is held.
        ASSERT_TRUE(model().previewImage());
    }

    Result<Image, ExportError> composedNow()
    {
        return ExportService::composed(*model().capturedImage(), model().annotations(),
                                       model().frameStyle(), model().imageOverlays(),
                                       exportPreferences::composeOptions());
    }

    // Another note and a wider frame, as an edit made right after the request would bring.
    void editFurther()
    {
        std::vector<Annotation> notes = model().annotations();
        notes.push_back(
            Annotation{.kind = AnnotationKind::rectangle, .start = {50, 50}, .end = {1500, 950}});
        model().setAnnotations(std::move(notes));
        FrameStyle wider = model().frameStyle();
        wider.padding = 160;
        model().setFrameStyle(wider);
    }

    // What the action handed out, once it has: the copied bytes, the saved file, the pin.
    std::optional<QImage> handedOut(ThenAction action)
    {
        switch (action) {
        case ThenAction::copy:
            if (m_clipboard->writes == 0)
                return std::nullopt;
            return decoded(m_clipboard->contents);
        case ThenAction::save: {
            const QString prefix = QStringLiteral("Saved ");
            if (!model().status().startsWith(prefix))
                return std::nullopt;
            QFile file(
                QDir(m_dir.filePath("Screenshots")).filePath(model().status().mid(prefix.size())));
            if (!file.open(QIODevice::ReadOnly))
                return QImage();
            return decoded(file.readAll());
        }
        case ThenAction::pin:
            if (m_views->kinds().filter(QStringLiteral("pin")).isEmpty())
                return std::nullopt;
            return m_views->opened.back().image.bitmap().convertToFormat(QImage::Format_ARGB32);
        case ThenAction::saveAs:
        case ThenAction::edit:
        case ThenAction::thumbnail:
            break;
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(QueuedExportTest, TheProgramRespondsWhileTheExportIsComposedAndLaterEditsStayOut)
{
    CapturePreferences::setAutoSave(false);
    const Image capture = Image::fromQImage(speckles(1600, 1000));
    const struct {
        ThenAction action;
        const char *name;
    } actions[] = {
        {ThenAction::copy, "copy"}, {ThenAction::save, "save"}, {ThenAction::pin, "pin"}};
    for (const auto &row : actions) {
        SCOPED_TRACE(row.name);
        markUp(capture);
        model().setStatus(QStringLiteral("Ready"));
        // What the synchronous road would have handed out for the capture as it stands.
        const Result<Image, ExportError> expected = composedNow();
        ASSERT_TRUE(expected);
        const QImage expectedPixels =
            row.action == ThenAction::pin
                ? expected->bitmap().convertToFormat(QImage::Format_ARGB32)
                : decoded(ExportService::pngData(*expected).value_or(QByteArray()));

        const auto tiles = std::make_shared<HeldRedactTiles>();
        const ScopedShared<RedactTileCache> held(tiles);
        model().performThenAction(row.action);
        ASSERT_TRUE(tiles->entered.tryAcquire(1, 5000)) << "not composed off the GUI thread";

        // While the export is being composed the GUI thread handles its events and the user
        // edits on.
        bool handled = false;
        QTimer::singleShot(0, &model(), [&] { handled = true; });
        until([&] { return handled; });
        editFurther();
        EXPECT_FALSE(handedOut(row.action)) << "handed out before it was composed";

        tiles->released.release();
        std::optional<QImage> out;
        until([&] { return (out = handedOut(row.action)).has_value(); });
        const Result<Image, ExportError> edited = composedNow();
        ASSERT_TRUE(edited);
        ASSERT_NE(edited->bitmap().size(), expected->bitmap().size()) << "the edit shows";
        ASSERT_FALSE(out->isNull());
        EXPECT_EQ(out->size(), expectedPixels.size());
        EXPECT_TRUE(*out == expectedPixels) << "differs from the synchronous composition";
    }
}

TEST_F(QueuedExportTest, ASaveIsComposedBesideTheCopyAskedBeforeItAndStillEndsAfterIt)
{
    CapturePreferences::setAutoSave(false);
    markUp(Image::fromQImage(speckles(1600, 1000)));
    const auto tiles = std::make_shared<HeldRedactTiles>();
    const ScopedShared<RedactTileCache> held(tiles);
    // The clipboard's writes as each status came.
    std::vector<std::pair<QString, int>> statuses;
    QObject::connect(&model(), &AppModel::statusChanged, &model(),
                     [&] { statuses.emplace_back(model().status(), m_clipboard->writes); });

    model().performThenAction(ThenAction::copy);
    model().performThenAction(ThenAction::save);
    // Both are being composed at once: the save does not wait for the copy's turn to end.
    EXPECT_TRUE(tiles->entered.tryAcquire(2, 5000)) << "the save waited for the copy";
    tiles->released.release(2);

    until([&] { return model().status().startsWith(QStringLiteral("Saved ")); });
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().second, 1) << "the copy reaches the clipboard before the save ends";
    EXPECT_EQ(savedFiles().size(), 1);
}
