// Writes the first inputs of the fuzz targets below the application library, made by our own
// encoders: write_fuzz_seeds <folder> (see Seeds.h). write_app_fuzz_seeds writes the
// application's.
#include "AIContract/PeltoAIFrame.h"
#include "AIContract/PeltoAIMessage.h"
#include "AIContract/PeltoAIRecords.h"
#include "Foundation/Json.h"
#include "Foundation/PreferenceStore.h"
#include "Markup/AnnotationJson.h"
#include "Markup/HexColor.h"
#include "Rendering/FrameStyleJson.h"
#include "Rendering/ImageEncoder.h"
#include "Seeds.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

using namespace vintrel;

namespace {

// Set only inside the callback passed to writeSeeds in main; put dereferences it, so each writer
// below must run after that assignment.
fuzz::Seeds *seeds = nullptr;

// The target names the fuzz target the seed belongs to, such as "HexColor" for FuzzHexColor.
void put(const char *target, const QString &name, const QByteArray &bytes)
{
    seeds->put(target, name, bytes);
}

// A few notes of one kind inside a 64 x 48 point capture, in every style that kind offers.
std::vector<Annotation> notesOf(AnnotationKind kind)
{
    // The first note is the base alone; each later one varies the style fields of its kind.
    std::vector<Annotation> notes;
    // One base fills every field any kind might read: both ends, text beyond ASCII, three points,
    // a control point and a step value.
    const Annotation base{.kind = kind,
                          .start = Point(8, 6),
                          .end = Point(40, 30),
                          .text = QStringLiteral("Note \u00e9\u4e2d"),
                          .points = {Point(8, 6), Point(20, 18), Point(36, 12)},
                          .control = Point(24, 40),
                          .stepValue = 3};
    notes.push_back(base);
    // Kinds without a case below get only the base note.
    switch (kind) {
    case AnnotationKind::arrow:
        // One note per arrow type, each on a left curve with a circle start cap and dashes.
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
            // Blur at its largest allowed strength.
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
            // The hand-drawn flag is set only for the hand-drawn fill, so flag and fill agree.
            a.handDrawn = fill == ShapeFill::handdrawn;
            a.handDrawnSeed = 0xF000000000000001ULL;
            notes.push_back(a);
        }
        break;
    case AnnotationKind::text:
    // Text and counter share one extra note in the goofy style at size 40 without a bubble.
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
    // Collects every kind's notes for one combined seed.
    std::vector<Annotation> everything;
    for (const AnnotationKind kind : allCases<AnnotationKind>()) {
        const std::vector<Annotation> notes = notesOf(kind);
        everything.insert(everything.end(), notes.begin(), notes.end());
        const QByteArray bytes = annotationJson::toBytes(notes).value();
        const QString name = rawText(kind) + QStringLiteral(".json");
        // The same bytes seed both the decoder and the renderer, so rendering starts from markup
        // that decodes.
        put("AnnotationJson", name, bytes);
        put("RenderMarkup", name, bytes);
    }
    const QByteArray all = annotationJson::toBytes(everything).value();
    put("AnnotationJson", QStringLiteral("everything.json"), all);
    // The combined markup also serves the plain JSON target as a large real document.
    put("Json", QStringLiteral("markup.json"), all);
    // Nesting at the parser's bound, one past it in objects, and far past it in arrays, so the
    // mutations start on both sides of the bound.
    const int bound = json::maximumDepth;
    // Arrays only, as deep as the bound: with a bound of 3 this is [[[1]]], depth 3.
    put("Json", QStringLiteral("nested-at-bound.json"),
        QByteArray(bound, '[') + "1" + QByteArray(bound, ']'));
    // Objects one level past the bound: with a bound of 2 this is {"a":{"a":{}}}, three objects
    // deep.
    put("Json", QStringLiteral("nested-past-bound.json"),
        QByteArray("{\"a\":").repeated(bound) + "{}" + QByteArray(bound, '}'));
    // As long as scripts/fuzz.sh lets the Json target's inputs grow.
    put("Json", QStringLiteral("nested-deep.json"), QByteArray(4096, '[') + QByteArray(4096, ']'));
    // The legacy fixture is optional; if it cannot be opened, those two seeds are skipped.
    QFile legacy(fixtures + QStringLiteral("/markup/legacy-annotations.json"));
    if (legacy.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = legacy.readAll();
        put("AnnotationJson", QStringLiteral("legacy.json"), bytes);
        put("RenderMarkup", QStringLiteral("legacy.json"), bytes);
    }
}

void writeFrameStyleSeeds()
{
    // One seed per fill kind.
    for (const FrameFillKind fill : allCases<FrameFillKind>()) {
        FrameStyle style;
        style.fill = fill;
        style.customImageName = QStringLiteral("custom.png");
        // Picks a corner style from the fill's value modulo 4, so a fill of value 5 takes the
        // second corner style, and consecutive fills take different corner styles.
        style.cornerStyle = allCases<FrameCornerStyle>()[size_t(fill) % 4];
        style.borderThickness = 3;
        style.backgroundNoise = 0.25;
        const QByteArray bytes = frameStyleJson::encode(style).value();
        put("FrameStyleJson", rawText(fill) + QStringLiteral(".json"), bytes);
        // The gradient style doubles as a JSON seed.
        if (fill == FrameFillKind::gradient)
            put("Json", QStringLiteral("frame-style.json"), bytes);
    }
}

void writePreferenceSeeds()
{
    // Builds a preferences file through the store's own setters, one key per stored type.
    const QByteArray everyType = fuzz::preferencesFile([](PreferenceStore &store) {
        store.setBool(QStringLiteral("flag"), true);
        // The value is -(2^53 + 1), which a double cannot hold exactly.
        store.setInteger(QStringLiteral("count"), -9007199254740993LL);
        // 0.1 has no exact binary form, so the file must write and read it without drift.
        store.setDouble(QStringLiteral("ratio"), 0.1);
        store.setString(QStringLiteral("name"), QStringLiteral("Shot \u00e9 \"1\""));
        // Raw bytes including a NUL and a byte above 127.
        store.setData(QStringLiteral("bytes"), QByteArray("\0\x01\xff", 3));
        // A string list whose second entry is empty.
        store.setStringArray(QStringLiteral("recent"), {QStringLiteral("a"), QString()});
        store.setObject(QStringLiteral("nested"),
                        QVariantList{1, QVariantList{true, QStringLiteral("x"), 2.5}});
    });
    put("PreferenceFile", QStringLiteral("every-type.json"), everyType);
    // The same file also seeds the plain JSON target.
    put("Json", QStringLiteral("preferences.json"), everyType);
}

void writeSmallSeeds()
{
    // Each seed is named by its hex text without the leading '#', so black becomes "000000".
    for (const QColor &color : {peltoInk(), QColor(0, 0, 0), QColor(18, 171, 52)})
        put("HexColor", peltoHex(color).mid(1), peltoHex(color).toUtf8());
    // A doubled '#' with a trailing newline, and a three-digit form; both must still read as some
    // opaque colour.
    put("HexColor", QStringLiteral("padded"), QByteArray("##fe0000\n"));
    put("HexColor", QStringLiteral("short"), QByteArray("#FFF"));
}

void writeImageSeeds()
{
    QImage picture(8, 6, QImage::Format_ARGB32);
    // Partly transparent fill, so formats that keep alpha get an alpha channel.
    picture.fill(QColor(200, 80, 40, 180));
    for (const char *format : {"png", "jpeg", "webp", "tiff"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A format this Qt build cannot write gives no seed.
        if (QImageWriter(&buffer, format).write(picture))
            put("BackdropImage", QString::fromLatin1(format), bytes);
    }
    // HEIC goes through the program's own encoder and is seeded only if encoding yields bytes.
    if (const auto heic =
            imageEncoder::encode(Image::fromQImage(picture), QStringLiteral("image/heic")))
        put("BackdropImage", QStringLiteral("heic"), *heic);
}

// Messages of both directions, each as one frame and all of them as one stream, whose first
// byte is the piece size of the target.
void writeAIMessageSeeds()
{
    const PeltoAIGenerateRequest generate{
        QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"), QByteArray("\xff\xd8\xff\xe0", 4),
        QStringLiteral("Invoice 42"), QStringLiteral("app: firefox")};
    const PeltoAITranslateRequest translate{QStringLiteral("r1"), QStringLiteral("Bonjour"),
                                            QStringLiteral("French"), QStringLiteral("en"),
                                            QStringLiteral("English")};
    const PeltoAIGenerateResponse named{generate.captureID, QStringLiteral("Invoice"),
                                        QStringLiteral("An invoice \u00e9 \"42\"")};
    const PeltoAITranslateResponse translated{translate.requestID, QStringLiteral("Hello")};
    // Requests 1 to 4 are answered by replies 1 to 3; reply 5 is a failure with no matching
    // request. The last two entries are free text with embedded JSON rather than service messages.
    const std::vector<QByteArray> messages{
        PeltoAIServiceRequest{1, PeltoAIMethod::prepare, QStringLiteral("/models/qwen")}.toJson(),
        PeltoAIServiceRequest{2, PeltoAIMethod::generate, QString::fromUtf8(generate.toJson())}
            .toJson(),
        PeltoAIServiceRequest{3, PeltoAIMethod::translate, QString::fromUtf8(translate.toJson())}
            .toJson(),
        PeltoAIServiceRequest{4, PeltoAIMethod::cancel, generate.captureID}.toJson(),
        PeltoAIServiceReply{1, true, std::nullopt, std::nullopt}.toJson(),
        PeltoAIServiceReply{2, true, QString::fromUtf8(named.toJson()), std::nullopt}.toJson(),
        PeltoAIServiceReply{3, true, QString::fromUtf8(translated.toJson()), std::nullopt}.toJson(),
        PeltoAIServiceReply{5, false, std::nullopt, QStringLiteral("The model is missing.")}
            .toJson(),
        // Model answers as the service reads them.
        QByteArray("```json\n{\"title\": \"Invoice\", \"summary\": \"An invoice.\"}\n```"),
        QByteArray("Here it is: {\"translated\": \"Hello\"} done"),
    };
    // The stream's first byte sets the piece size the target uses on it.
    QByteArray stream(1, char(7));
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const QByteArray framed = peltoai::frame(messages[i]);
        // Each single-message seed also starts with a piece-size byte, followed by one framed
        // message.
        put("AIMessages", QStringLiteral("message-%1").arg(i), QByteArray(1, char(63)) + framed);
        // The stream gets the same frames, joined in order.
        stream += framed;
    }
    put("AIMessages", QStringLiteral("stream"), stream);
}

} // namespace

int main(int argc, char **argv)
{
    // The Seeds pointer is set before any writer runs, because put depends on it.
    return fuzz::writeSeeds(argc, argv, [](fuzz::Seeds &written) {
        seeds = &written;
        writeMarkupSeeds(QStringLiteral(VINTREL_FIXTURES));
        writeFrameStyleSeeds();
        writePreferenceSeeds();
        writeSmallSeeds();
        writeImageSeeds();
        writeAIMessageSeeds();
    });
}
