// Writes the first inputs of the application's fuzz targets, made by our own encoders:
// write_app_fuzz_seeds <folder> (see Seeds.h).
#include "App/CaptureHistoryStore.h"
#include "App/CapturePreferences.h"
#include "App/KeyCombo.h"
#include "Foundation/Json.h"
#include "Foundation/PreferenceStore.h"
#include "Seeds.h"
#include "support/ScopedShared.h"

#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

using namespace vintrel;

namespace {

// Writes one preferences file to two targets, then three key combos encoded by KeyCombo itself.
void writePreferenceSeeds(fuzz::Seeds &seeds)
{
    // The capture preferences as their setters store them, each away from its default.
    const QByteArray capture = fuzz::preferencesFile([](PreferenceStore &store) {
        // The empty deleter leaves the store to preferencesFile, so nothing frees it when
        // `borrowed` is gone at the end of the lambda.
        const vintrel::testing::ScopedShared<PreferenceStore> borrowed(
            std::shared_ptr<PreferenceStore>(&store, [](PreferenceStore *) {}));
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
        // Same key code and modifiers as the first KeyCombo seed below.
        P::setHotkey(QStringLiteral("region"), 0x15, 0x0B00);
        P::disableHotkey(QStringLiteral("window"));
    });
    seeds.put("CapturePreferences", QStringLiteral("capture.json"), capture);
    seeds.put("PreferenceFile", QStringLiteral("capture.json"), capture);

    // Seed names are decimal, so {0x15, 0x0B00} is stored as "21-2816" and {0x31, 0x100} as
    // "49-256".
    for (const KeyCombo combo : {KeyCombo{0x15, 0x0B00}, KeyCombo{0x31, 0x100}, KeyCombo{}})
        seeds.put("KeyCombo", QStringLiteral("%1-%2").arg(combo.keyCode).arg(combo.modifiers),
                  combo.storedBytes());
}

void writeURLSeeds(fuzz::Seeds &seeds)
{
    // toEncoded percent-encodes the query values, such as the space and é in the path or the comma
    // list of "then".
    const auto url = [](const char *route, std::initializer_list<QPair<QString, QString>> items) {
        QUrl address(QString::fromLatin1(route));
        QUrlQuery query;
        query.setQueryItems(items);
        address.setQuery(query);
        return address.toEncoded();
    };
    // The list mixes a second scheme, an upper-case route with a trailing slash, a repeated "then"
    // key, and a form without "//" or query items.
    const QByteArray urls[] = {
        url("vintrel://grab/delayed", {{"seconds", "2.5"}, {"then", "copy, save,pin"}}),
        url("pelto://load/file", {{"path", "/tmp/shot \u00e9.png"}}),
        url("vintrel://settings", {{"tab", "shortcuts"}}),
        url("VINTREL://Record/Area/", {{"then", "edit"}, {"then", "thumbnail"}}),
        url("vintrel:selftest", {}),
    };
    // Names run url-0 to url-4 in list order.
    int n = 0;
    for (const QByteArray &bytes : urls)
        seeds.put("URLScheme", QStringLiteral("url-%1").arg(n++), bytes);
}

void writeUpdateSeeds(fuzz::Seeds &seeds)
{
    // The feeds are a full one with non-ASCII, multi-line notes; one with nulls and an unknown
    // array field; and one with an ftp address and no notes.
    const json::Json feeds[] = {
        {{"version", "2.1.0"},
         {"url", "https://example.org/download?v=2.1.0"},
         {"notes", "Fixes \u00e9\n- one\n- two"}},
        {{"version", "2.0-beta"}, {"url", nullptr}, {"notes", nullptr}, {"extra", {1, 2}}},
        {{"version", "10.4.1"}, {"url", "ftp://example.org/"}},
    };
    int n = 0;
    for (const json::Json &feed : feeds)
        seeds.put("UpdateFeed", QStringLiteral("feed-%1").arg(n++), json::dump(feed));
    // Each seed is version strings, one per line; "signs" adds leading signs and an empty part
    // between two dots.
    seeds.put("UpdateVersion", QStringLiteral("ordered"), QByteArray("1.4\n1.4.0\n1.10-rc1"));
    seeds.put("UpdateVersion", QStringLiteral("signs"), QByteArray("-1.2\n+0.0.1\n2.0-beta..3"));
}

// The index the store writes for two saved shots, one named and one not.
void writeHistorySeeds(fuzz::Seeds &seeds)
{
    // The temporary folder and everything saved into it go away when the function returns.
    QTemporaryDir folder;
    const vintrel::testing::ScopedShared<PreferenceStore> preferences(
        std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("preferences.json"))));
    // A fixed clock keeps the index the same on every run; the second shot is dated a day after
    // the first.
    const QDateTime day(QDate(2026, 2, 27), QTime(9, 30), Qt::UTC);
    {
        CaptureHistoryStore store(
            {.folder = folder.filePath(QStringLiteral("History")), .now = [day] { return day; }});
        QImage picture(4, 2, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        // The first shot has a 4x2 picture at a point size of 2x1 and no title or summary.
        store.save(CaptureShot{.id = QUuid::fromString(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"),
                               .image = Image::withPointSize(picture, Size(2, 1)),
                               .createdAt = day});
        store.save(CaptureShot{.id = QUuid::fromString(u"0E984725-C51C-4BF4-9960-E1C80E27ABA0"),
                               .image = Image::fromQImage(picture, 1),
                               .createdAt = day.addDays(1),
                               .title = QStringLiteral("Invoice \u00e9"),
                               .summary = QStringLiteral("A \"quoted\" summary.")});
        // Flushed so the index on disk holds both saves before it is read back.
        store.flush();
        QFile index(store.indexPath());
        // Ends the program with status 1, so the seeds already written stay but this one is
        // missing.
        if (!index.open(QIODevice::ReadOnly))
            std::exit(1);
        seeds.put("CaptureHistory", QStringLiteral("index.json"), index.readAll());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The status writeSeeds returns is the program's exit status.
    return fuzz::writeSeeds(argc, argv, [](fuzz::Seeds &seeds) {
        writePreferenceSeeds(seeds);
        writeURLSeeds(seeds);
        writeUpdateSeeds(seeds);
        writeHistorySeeds(seeds);
    });
}
