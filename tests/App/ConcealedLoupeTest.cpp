// A magnifier whose source lies under a conceal note, followed to every image that leaves the
// editor: the preview, the copied image, the saved file and the pin.
#include "CaptureFixture.h"

#include "Markup/MagnifierGeometry.h"
#include "support/FailingRedactTiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// 200 x 120 points of white with a band of black "text" stripes, x 20 to 78, y 40 to 60.
Image textCapture()
{
    QImage bitmap(200, 120, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    for (int x = 20; x < 80; x += 4)
        painter.fillRect(x, 120 - 60, 2, 20, Qt::black);
    painter.end();
    return Image::fromQImage(bitmap);
}

// Over the whole stripe band; it stops short of the loupe, which lies at x 78 to 150.
const Rect concealedArea(15, 35, 62, 30);
// The source lies inside the conceal note; its loupe is placed on its right.
const Point sourceStart(30, 40);
const Point sourceEnd(60, 60);

Annotation concealNote(ConcealType type)
{
    return Annotation{.kind = AnnotationKind::conceal,
                      .start = concealedArea.origin,
                      .end = Point(concealedArea.maxX(), concealedArea.maxY()),
                      .color = QColor(220, 0, 0),
                      .concealType = type,
                      .blurStrength = 1.0,
                      .eraseMatchesBackground = false}; // a flat box in the note's colour
}

QImage pngBitmap(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

// The spread of grey levels inside the loupe's circle, kept clear of its ring: near 255 when
// the stripes show enlarged, small when they are hidden. An export framed on a backdrop has
// the capture in its middle.
int loupeContrast(const QImage &bitmap)
{
    const Size capture(200, 120);
    const Rect loupe = MagnifierGeometry::loupeRect(
        MagnifierGeometry::sourceRect(sourceStart, sourceEnd), capture);
    const Point offset((bitmap.width() - capture.width) / 2,
                       (bitmap.height() - capture.height) / 2);
    const double radius = loupe.width() / 2 - 6;
    int lo = 255, hi = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            // Capture points, y up.
            const Point p(x + 0.5 - offset.x, bitmap.height() - y - 0.5 - offset.y);
            if (p.distanceTo(loupe.center()) > radius)
                continue;
            const int grey = qGray(bitmap.pixel(x, y));
            lo = std::min(lo, grey);
            hi = std::max(hi, grey);
        }
    }
    return hi - lo;
}

class ConcealedLoupeTest : public CaptureFixture {};

} // namespace

TEST_F(ConcealedLoupeTest, TheLoupeShowsWhatTheConcealNotesBeforeItLeaveVisible)
{
    // A new user's settings: what leaves the editor is framed on the default backdrop.
    const struct {
        ConcealType type;
        int hiddenBelow; // the contrast a hidden band may keep
    } types[] = {{ConcealType::blur, 10}, {ConcealType::pixelate, 80}, {ConcealType::erase, 10}};
    for (const auto &type : types) {
        for (const bool concealFirst : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "conceal type " << int(type.type)
                         << (concealFirst ? ", before" : ", after") << " the magnifier");
            present(textCapture());
            const Annotation magnifier{
                .kind = AnnotationKind::magnifier, .start = sourceStart, .end = sourceEnd};
            if (concealFirst)
                add({concealNote(type.type), magnifier});
            else
                add({magnifier, concealNote(type.type)});
            const auto seen = [&](const QImage &bitmap) {
                const int contrast = loupeContrast(bitmap);
                // A note drawn after the magnifier does not reach into what it shows.
                if (concealFirst)
                    EXPECT_LT(contrast, type.hiddenBelow);
                else
                    EXPECT_GT(contrast, 200);
            };

            ASSERT_TRUE(model().previewImage());
            {
                SCOPED_TRACE("the editor's preview");
                seen(model().previewImage()->bitmap());
            }

            const int writes = m_clipboard->writes;
            model().performThenAction(ThenAction::copy);
            until([&] { return m_clipboard->writes == writes + 1; });
            {
                SCOPED_TRACE("the copied image");
                const QImage copied = pngBitmap(m_clipboard->contents);
                EXPECT_GT(copied.width(), 200) << "framed";
                seen(copied);
            }

            // The file is complete once the status names it.
            model().setStatus(QString());
            model().performThenAction(ThenAction::save);
            const QString savedPrefix = QStringLiteral("Saved ");
            until([&] { return model().status().startsWith(savedPrefix); });
            {
                SCOPED_TRACE("the saved file");
                seen(QImage(QDir(m_dir.filePath("Screenshots"))
                                .filePath(model().status().mid(savedPrefix.size()))));
            }

            const std::size_t opened = m_views->opened.size();
            model().performThenAction(ThenAction::pin);
            until([&] { return m_views->opened.size() == opened + 1; });
            {
                SCOPED_TRACE("the pin");
                ASSERT_EQ(m_views->opened.back().what, QStringLiteral("pin"));
                seen(m_views->opened.back().image.bitmap());
            }
        }
    }
}

TEST_F(ConcealedLoupeTest, APatchThatCannotBeMadeIsNeverMagnifiedReadable)
{
    const ScopedShared<RedactTileCache> failing(std::make_shared<FailingRedactTiles>());
    CapturePreferences::setApplyFrameOnExport(false);
    present(textCapture());
    add({concealNote(ConcealType::blur),
         Annotation{.kind = AnnotationKind::magnifier, .start = sourceStart, .end = sourceEnd}});
    ASSERT_TRUE(model().previewImage());
    EXPECT_LT(loupeContrast(model().previewImage()->bitmap()), 10);
    // Nothing leaves the program; the status says why once the export has been tried.
    model().setStatus(QStringLiteral("Ready"));
    model().performThenAction(ThenAction::copy);
    until([&] { return model().status() != QStringLiteral("Ready"); });
    EXPECT_EQ(model().status(), ExportError::renderFailed().message());
    EXPECT_EQ(m_clipboard->writes, 0);
}
