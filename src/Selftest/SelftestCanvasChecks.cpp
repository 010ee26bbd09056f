/*
 * Runs the canvas checks on the model and records each one as a named case. run keeps a fixed
 * order: checks on the fixture alone, then one note of every tool added to the model, then checks
 * that read those notes back. The model's capture and annotations are shared state, so each step
 * sees what earlier steps left. A failed export ends the run before its last four checks.
 */
#include "Selftest/SelftestCanvasChecks.h"

#include "App/AppModel.h"
#include "App/ExportPreferences.h"
#include "Foundation/Brand.h"
#include "Foundation/Files.h"
#include "Markup/ImageGeometry.h"
#include "Rendering/ExportService.h"
#include "Rendering/PixelTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>

#include <algorithm>

namespace vintrel {

namespace {

// The image copy and save hand out: the capture with `annotations` and its image layers,
// framed when the export preferences ask for it.
std::optional<Image> exportImage(const AppModel &model, const std::vector<Annotation> &annotations)
{
    // Without a capture there is nothing to compose, and the callers record a failure.
    if (!model.capturedImage())
        return std::nullopt;
    auto composed =
        ExportService::composed(*model.capturedImage(), annotations, model.frameStyle(),
                                model.imageOverlays(), exportPreferences::composeOptions());
    if (!composed)
        return std::nullopt;
    return std::move(composed).value();
}

QString millisecondsText(double milliseconds)
{
    // Rounds to whole milliseconds: 12.6 prints as "13ms".
    return QString::asprintf("%.0fms", milliseconds);
}

} // namespace

SelftestCanvasChecks::SelftestCanvasChecks(SelftestRecords &records, AppModel &model, Image fixture)
    : m_records(records), m_model(model), m_fixture(std::move(fixture))
{
}

void SelftestCanvasChecks::run()
{
    // Runs first, so the size it checks is the model's capture before any markup or crop.
    checkFixtureLoaded();
    checkPngRoundTrip();
    checkAverageColor();
    checkGeometryRoundTrip();
    annotateAllTools();
    checkCounterSteps();
    // After a failed export the remaining checks do not run, so their cases are not recorded.
    if (!checkExport())
        return;
    checkDeleteUndoRedo();
    checkCrop();
    checkCanvasGrowth();
    checkCropFunction();
}

std::vector<Annotation> SelftestCanvasChecks::markupSet(const QString &displayName)
{
    struct Row {
        AnnotationKind kind;
        Point start;
        Point end;
    };
    // Thirteen rows. The conceal row that ends past x 300 becomes pixelate while the other keeps
    // the default, and the rectangle ending past x 250 gets an opaque fill.
    static constexpr Row rows[] = {
        {AnnotationKind::arrow, {40, 40}, {180, 160}},
        {AnnotationKind::rectangle, {200, 40}, {320, 140}},
        {AnnotationKind::oval, {160, 180}, {250, 260}},
        {AnnotationKind::line, {20, 280}, {200, 280}},
        {AnnotationKind::text, {80, 200}, {80, 200}},
        {AnnotationKind::counter, {300, 80}, {300, 80}},
        {AnnotationKind::conceal, {10, 10}, {60, 50}},
        {AnnotationKind::conceal, {330, 200}, {390, 260}},
        {AnnotationKind::spotlight, {150, 100}, {210, 150}},
        {AnnotationKind::magnifier, {90, 130}, {145, 185}},
        {AnnotationKind::ruler, {20, 100}, {120, 100}},
        {AnnotationKind::highlight, {80, 60}, {160, 90}},
        {AnnotationKind::freehand, {220, 220}, {260, 250}},
    };
    std::vector<Annotation> set;
    for (const Row &row : rows) {
        Annotation note{.kind = row.kind, .start = row.start, .end = row.end};
        note.text = row.kind == AnnotationKind::text ? displayName : QString();
        note.lineWidth = 4;
        if (row.kind == AnnotationKind::freehand || row.kind == AnnotationKind::highlight) {
            // Freehand and highlight get a three-point path bent 8 points off the straight line;
            // the freehand middle point is (240, 243).
            const Point middle{(row.start.x + row.end.x) / 2, (row.start.y + row.end.y) / 2 + 8};
            note.points = {row.start, middle, row.end};
        }
        if (row.kind == AnnotationKind::conceal && row.end.x > 300)
            note.concealType = ConcealType::pixelate;
        if (row.kind == AnnotationKind::rectangle && row.end.x > 250)
            note.shapeFill = ShapeFill::opaque;
        set.push_back(std::move(note));
    }
    return set;
}

QString SelftestCanvasChecks::sizeText(Size size)
{
    // Truncates to whole numbers: 400.7 by 300 gives "400x300".
    return QStringLiteral("%1x%2").arg(qint64(size.width)).arg(qint64(size.height));
}

double SelftestCanvasChecks::brightness(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // The largest channel is the colour's HSV value, so pure red counts as fully bright.
    return std::max({rgb.redF(), rgb.greenF(), rgb.blueF()});
}

QString SelftestCanvasChecks::pngPath()
{
    const auto folder = files::privateTemporaryFolder();
    // Without a private temporary folder the path is empty, and the round-trip check fails at
    // "could not sample".
    return folder ? QDir(folder.value()).filePath(QStringLiteral("pelto-selftest.png")) : QString();
}

std::optional<Size> SelftestCanvasChecks::modelImageSize() const
{
    if (!m_model.capturedImage())
        return std::nullopt;
    return m_model.capturedImage()->size();
}

bool SelftestCanvasChecks::modelImageIs(Size size) const
{
    const std::optional<Size> actual = modelImageSize();
    return actual && actual->width == size.width && actual->height == size.height;
}

void SelftestCanvasChecks::checkFixtureLoaded()
{
    m_records.check(QStringLiteral("fixture-loaded"), modelImageIs({400, 300}));
}

void SelftestCanvasChecks::checkPngRoundTrip()
{
    const QString name = QStringLiteral("pixeltools-png-red");
    const std::optional<QByteArray> png = ExportService::pngData(m_fixture);
    if (!png) {
        m_records.check(name, false, QStringLiteral("png encode failed"));
        return;
    }
    // A failed write shows as a failed read below. The file is replaced, never written
    // through, and stays for a look after the run.
    const QString path = pngPath();
    if (!path.isEmpty())
        (void)files::writeAtomically(path, *png);

    std::optional<QColor> sampled;
    QImageReader reader(path, "png");
    // An empty path skips the read and yields a null image.
    const QImage loaded = path.isEmpty() ? QImage() : reader.read();
    if (!loaded.isNull())
        sampled = PixelTools::color(Image::fromQImage(loaded), Point{8, 292});
    if (!sampled) {
        m_records.check(name, false, QStringLiteral("could not sample"));
        return;
    }
    const QString hex = PixelTools::hex(*sampled);
    // Passes when the hex text starts with #FE or #FF, so one step of rounding in the red channel
    // is allowed.
    m_records.check(
        name, hex.startsWith(QLatin1String("#FE")) || hex.startsWith(QLatin1String("#FF")), hex);
}

void SelftestCanvasChecks::checkAverageColor()
{
    const QString name = QStringLiteral("pixeltools-average-dark");
    const std::optional<QColor> average =
        PixelTools::averageColor(m_fixture, Rect{200, 50, 40, 40});
    if (!average) {
        m_records.check(name, false);
        return;
    }
    // Passes when no channel of the 40-by-40 average reaches 0.3.
    m_records.check(name, brightness(*average) < 0.3, PixelTools::hex(*average));
}

void SelftestCanvasChecks::checkGeometryRoundTrip()
{
    const ImageGeometry::Layout layout =
        ImageGeometry::layout(Size{800, 600}, m_fixture.size(), 1, true, 0);
    const Point start{80, 90};
    // Maps an image point into an 800 by 600 view and back; it passes when the point lands within
    // half a point of where it started.
    const Point back =
        ImageGeometry::viewToImage(ImageGeometry::imageToView(start, layout), layout);
    m_records.check(QStringLiteral("image-geometry-roundtrip"), back.distanceTo(start) < 0.5);
}

void SelftestCanvasChecks::annotateAllTools()
{
    const std::vector<Annotation> set = markupSet(Brand::displayName());
    QElapsedTimer timer;
    timer.start();
    for (const Annotation &note : set)
        m_model.addAnnotation(note);
    // The preview is rendered by its first read at the latest, so the read counts too.
    const bool previewShown = m_model.previewImage().has_value();
    // Nanoseconds to milliseconds, covering every addAnnotation call and the first preview read.
    m_annotationMilliseconds = double(timer.nsecsElapsed()) / 1e6;

    const std::size_t count = m_model.annotations().size();
    // Passes only if the model kept all 13 notes.
    m_records.check(QStringLiteral("annotate-all-tools"), count == set.size(),
                    QString::number(count));
    const QString time = millisecondsText(m_annotationMilliseconds);
    m_records.check(QStringLiteral("rebuild-preview"), previewShown, time);
    // The 400 ms budget includes the preview read above.
    m_records.check(QStringLiteral("rebuild-budget"), m_annotationMilliseconds < 400, time);
}

void SelftestCanvasChecks::checkCounterSteps()
{
    const auto &notes = m_model.annotations();
    const auto counter = std::find_if(notes.begin(), notes.end(), [](const Annotation &note) {
        return note.kind == AnnotationKind::counter;
    });
    // Passes only if the model's first counter note has step 1.
    m_records.check(QStringLiteral("counter-pin-steps"),
                    counter != notes.end() && counter->stepValue == 1);
}

bool SelftestCanvasChecks::checkExport()
{
    const std::optional<Image> exported = exportImage(m_model, m_model.annotations());
    const std::optional<QByteArray> png =
        exported ? ExportService::pngData(*exported) : std::nullopt;
    if (!exported || !png) {
        m_records.check(QStringLiteral("export-annotated"), false);
        return false;
    }
    // A PNG of 800 bytes or less counts as a failed export.
    m_records.check(QStringLiteral("export-annotated"), png->size() > 800);
    // Compared with the same capture exported bare under the same settings: a backdrop frame
    // they ask for grows both alike, and markup changes the pixels, never the size.
    const std::optional<Image> bare = exportImage(m_model, {});
    m_records.check(QStringLiteral("export-size"), bare && exported->size() == bare->size(),
                    sizeText(exported->size()));
    // If the bare image cannot be encoded, this case is not recorded.
    if (const std::optional<QByteArray> barePng =
            bare ? ExportService::pngData(*bare) : std::nullopt)
        m_records.check(QStringLiteral("export-draws-markup"), *png != *barePng);
    return true;
}

} // namespace vintrel
