// Writes the first inputs of every fuzz target, made by our own encoders, so that a campaign
// starts from well-formed files of each kind: write_fuzz_seeds <folder> puts them into
// <folder>/<Target>/ (the target's name without "fuzz_"), replacing earlier seeds of the same
// name and leaving everything else in the folder alone.
#include "App/CapturePreferences.h"
#include "App/KeyCombo.h"
#include "Foundation/PreferenceStore.h"
#include "Markup/AnnotationJson.h"
#include "Markup/HexColor.h"
#include "Rendering/FrameStyleJson.h"
#include "Rendering/ImageEncoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>

using namespace vintrel;

namespace {

QDir root;
int written = 0;

void put(const char *target, const QString &name, const QByteArray &bytes)
{
    const QString folder = root.filePath(QString::fromLatin1(target));
    QFile file(QDir(folder).filePath(name));
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    ++written;
}

// A few notes of one kind inside a 64 x 48 point capture, in every style that kind offers.
std::vector<Annotation> notesOf(AnnotationKind kind)
{
    std::vector<Annotation> notes;
    const Annotation base{.kind = kind,
                          .start = Point(8, 6),
                          .end = Point(40, 30),
                          .text = QStringLiteral("Note \u00e9\u4e2d"),
                          .points = {Point(8, 6), Point(20, 18), Point(36, 12)},
                          .control = Point(24, 40),
                          .stepValue = 3};
    notes.push_back(base);
    switch (kind) {
    case AnnotationKind::arrow:
        for (const ArrowType type : allCases<ArrowType>()) {
            Annotation a = base;
            a.arrowType = type;
            a.pathStyle = ArrowPathStyle::curveLeft;
            a.startCap = ArrowCap::circle;
            a.dashStyle = LineDashStyle::dashed;
            notes.push_back(a);
        }
        break;
    case AnnotationKind::conceal:
        for (const ConcealType type : allCases<ConcealType>()) {
            Annotation a = base;
            a.concealType = type;
            a.blurStrength = Annotation::maxBlurStrength;
            a.eraseMatchesBackground = false;
            notes.push_back(a);
        }
        break;
    case AnnotationKind::rectangle:
    case AnnotationKind::oval:
        for (const ShapeFill fill : allCases<ShapeFill>()) {
            Annotation a = base;
            a.shapeFill = fill;
            a.rectangleStyle = RectangleStyle::basic;
            a.handDrawn = fill == ShapeFill::handdrawn;
            a.handDrawnSeed = 0xF000000000000001ULL;
            notes.push_back(a);
        }
        break;
    case AnnotationKind::text:
    case AnnotationKind::counter: {
        Annotation a = base;
        a.textStyle = MarkupTextStyle::goofy;
        a.textBubble = false;
        a.fontSize = 40;
        notes.push_back(a);
        break;
    }
    case AnnotationKind::spotlight: {
        Annotation a = base;
        a.spotlightShape = SpotlightShape::oval;
        notes.push_back(a);
        break;
    }
    default:
        break;
    }
    return notes;
}

void writeMarkupSeeds(const QString &fixtures)
{
    std::vector<Annotation> everything;
    for (const AnnotationKind kind : allCases<AnnotationKind>()) {
        const std::vector<Annotation> notes = notesOf(kind);
        everything.insert(everything.end(), notes.begin(), notes.end());
        const QByteArray bytes = annotationJson::toBytes(notes).value();
        const QString name = rawText(kind) + QStringLiteral(".json");
        put("AnnotationJson", name, bytes);
        put("RenderMarkup", name, bytes);
    }
    const QByteArray all = annotationJson::toBytes(everything).value();
    put("AnnotationJson", QStringLiteral("everything.json"), all);
    put("Json", QStringLiteral("markup.json"), all);
    QFile legacy(fixtures + QStringLiteral("/markup/legacy-annotations.json"));
    if (legacy.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = legacy.readAll();
        put("AnnotationJson", QStringLiteral("legacy.json"), bytes);
        put("RenderMarkup", QStringLiteral("legacy.json"), bytes);
    }
}

void writeFrameStyleSeeds()
{
    for (const FrameFillKind fill : allCases<FrameFillKind>()) {
        FrameStyle style;
        style.fill = fill;
        style.customImageName = QStringLiteral("custom.png");
        style.cornerStyle = allCases<FrameCornerStyle>()[size_t(fill) % 4];
        style.borderThickness = 3;
        style.backgroundNoise = 0.25;
        const QByteArray bytes = frameStyleJson::encode(style).value();
        put("FrameStyleJson", rawText(fill) + QStringLiteral(".json"), bytes);
        if (fill == FrameFillKind::gradient)
            put("Json", QStringLiteral("frame-style.json"), bytes);
    }
}

QByteArray preferencesFile(const std::function<void(PreferenceStore &)> &fill)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    {
        auto store = std::make_shared<PreferenceStore>(path);
        fill(*store);
        store->flush();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePreferenceSeeds()
{
    const QByteArray everyType = preferencesFile([](PreferenceStore &store) {
        store.setBool(QStringLiteral("flag"), true);
        store.setInteger(QStringLiteral("count"), -9007199254740993LL);
        store.setDouble(QStringLiteral("ratio"), 0.1);
        store.setString(QStringLiteral("name"), QStringLiteral("Shot \u00e9 \"1\""));
        store.setData(QStringLiteral("bytes"), QByteArray("\0\x01\xff", 3));
        store.setStringArray(QStringLiteral("recent"), {QStringLiteral("a"), QString()});
        store.setObject(QStringLiteral("nested"),
                        QVariantList{1, QVariantList{true, QStringLiteral("x"), 2.5}});
    });
    put("PreferenceFile", QStringLiteral("every-type.json"), everyType);
    put("Json", QStringLiteral("preferences.json"), everyType);

    // The capture preferences as their setters store them, each away from its default.
    const QByteArray capture = preferencesFile([](PreferenceStore &store) {
        std::shared_ptr<PreferenceStore> borrowed(&store, [](PreferenceStore *) {});
        PreferenceStore::setSharedForTesting(borrowed);
        using P = CapturePreferences;
        P::setAfterCapture(AfterCaptureAction::editor);
        P::setSaveFormat(SaveFormat::heic);
        P::setJpegQuality(0.55);
        P::setThumbnailTimeout(12.5);
        P::setDelayedCaptureSeconds(7);
        P::setScrollingMaxHeight(30000);
        P::setColorFormat(ColorFormat::oklch);
        P::setLastLineWidth(7);
        P::setLastFontSize(30);
        P::setLastCounterSize(20);
        P::setLastLabelText(QStringLiteral("Label"));
        P::setLastInkHex(QStringLiteral("#12AB34"));
        P::setLastArrowType(ArrowType::double_);
        P::setLastConcealType(ConcealType::pixelate);
        P::setLastBlurStrength(0.8);
        P::setLastTextStyle(MarkupTextStyle::goofy);
        P::setLastRectangleStyle(RectangleStyle::basic);
        FrameStyle style;
        style.fill = FrameFillKind::wallpaper;
        P::setFrameStyle(style);
        P::setHotkey(QStringLiteral("region"), 0x15, 0x0B00);
        P::disableHotkey(QStringLiteral("window"));
        PreferenceStore::setSharedForTesting(nullptr);
    });
    put("CapturePreferences", QStringLiteral("capture.json"), capture);
    put("PreferenceFile", QStringLiteral("capture.json"), capture);
}

void writeSmallSeeds()
{
    for (const QColor &color : {peltoInk(), QColor(0, 0, 0), QColor(18, 171, 52)})
        put("HexColor", peltoHex(color).mid(1), peltoHex(color).toUtf8());
    put("HexColor", QStringLiteral("padded"), QByteArray("##fe0000\n"));
    put("HexColor", QStringLiteral("short"), QByteArray("#FFF"));
    for (const KeyCombo combo : {KeyCombo{0x15, 0x0B00}, KeyCombo{0x31, 0x100}, KeyCombo{}})
        put("KeyCombo", QStringLiteral("%1-%2").arg(combo.keyCode).arg(combo.modifiers),
            combo.storedBytes());
}

void writeImageSeeds()
{
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(QColor(200, 80, 40, 180));
    for (const char *format : {"png", "jpeg", "webp", "tiff"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (QImageWriter(&buffer, format).write(picture))
            put("BackdropImage", QString::fromLatin1(format), bytes);
    }
    if (const auto heic =
            imageEncoder::encode(Image::fromQImage(picture), QStringLiteral("image/heic")))
        put("BackdropImage", QStringLiteral("heic"), *heic);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    root = QDir(QString::fromLocal8Bit(argv[1]));
    writeMarkupSeeds(QStringLiteral(VINTREL_FIXTURES));
    writeFrameStyleSeeds();
    writePreferenceSeeds();
    writeSmallSeeds();
    writeImageSeeds();
    std::printf("wrote %d seeds into %s\n", written, argv[1]);
    return 0;
}
