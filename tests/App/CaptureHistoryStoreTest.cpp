/*
 * Exercises the on-disk capture history store in a temporary folder. A save writes an image, an
 * annotation file and a shared index. A load runs off the GUI thread and reports through a
 * callback, and flush() waits for queued work so the tests can read the files. The store keeps at
 * most five rows in index order and drops rows past a retention age, using the preference store
 * the fixture installs and a fixed clock. Later tests plant damaged indexes, images or annotation
 * files and check what loads, what is set aside and that a single notice is raised.
 */
#include "App/CaptureHistoryStore.h"

#include "App/HistoryPreferences.h"
#include "Foundation/Json.h"
#include "Foundation/PreferenceStore.h"
#include "Markup/AnnotationJson.h"
#include "support/BadFiles.h"
#include "support/CollectedNotices.h"
#include "support/ScopedShared.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace vintrel;
using json::Json;

namespace {

// Renders an id without braces in upper case, the form the store uses in file names and index
// rows.
QString upper(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Makes a filled bitmap. Scale is pixels per point, so 6 by 4 pixels at 2 gives a 3 by 2 point
// image.
Image pixels(int width, int height, double scale = 1, QColor color = Qt::darkCyan)
{
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(color);
    return Image::fromQImage(bitmap, scale);
}

class CaptureHistoryStoreTest : public ::testing::Test {
protected:
    QString folder() const { return m_dir.filePath("History"); }
    QString path(const QString &name) const { return QDir(folder()).filePath(name); }
    CaptureHistoryStore &store() { return *m_store; }

    // The default shot is a 6 by 4 bitmap at scale 2 with one arrow, created at the fixed now
    // unless a valid time is given.
    CaptureShot shot(QDateTime createdAt = {}, QString title = {})
    {
        return CaptureShot{.image = pixels(6, 4, 2),
                           .createdAt = createdAt.isValid() ? createdAt : m_now,
                           .annotations = {Annotation{
                               .kind = AnnotationKind::arrow, .start = {1, 2}, .end = {3, 4}}},
                           .title = std::move(title)};
    }

    // Runs a full asynchronous load and returns its shots, or an empty list with a failure when
    // the callback never ran.
    std::vector<CaptureShot> load()
    {
        std::optional<std::vector<CaptureShot>> result;
        QObject context;
        store().loadAsync(&context, [&](std::vector<CaptureShot> shots) { result = shots; });
        // flush() lets the worker finish; processEvents then delivers the callback queued to the
        // GUI thread.
        store().flush();
        QCoreApplication::processEvents();
        EXPECT_TRUE(result.has_value()) << "the load never reported";
        return result.value_or(std::vector<CaptureShot>{});
    }

    // Reads index.json. A missing file gives a null Json, which the loops below treat as no rows.
    Json index() const
    {
        QFile file(path("index.json"));
        if (!file.open(QIODevice::ReadOnly))
            return Json();
        return json::parse(file.readAll()).value();
    }
    std::vector<QString> indexIds() const
    {
        std::vector<QString> ids;
        for (const Json &row : index())
            ids.push_back(json::toQString(row.at("id").get<std::string>()));
        return ids;
    }
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        // Creates the folder first, since the store may not have made it yet.
        QDir().mkpath(folder());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    bool exists(const QString &name) const { return QFileInfo::exists(path(name)); }

    QTemporaryDir m_dir;
    // Installs a preference store in a file of the temporary folder, so retention and enable
    // settings apply to this test only.
    vintrel::testing::ScopedShared<PreferenceStore> m_preferences{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    // A fixed clock, read by the store's now callback; tests place times relative to it.
    QDateTime m_now = QDateTime(QDate(2024, 6, 20), QTime(12, 0, 0), Qt::UTC);
    // Declared after m_dir and m_now so that the folder path and the clock exist when the store is
    // made.
    std::unique_ptr<CaptureHistoryStore> m_store = std::make_unique<CaptureHistoryStore>(
        CaptureHistoryStore::Setup{.folder = folder(), .now = [this] { return m_now; }});
};

// Returns the permission bits of a path, or -1 when stat fails.
int modeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                     : -1;
}

} // namespace

TEST_F(CaptureHistoryStoreTest, ASavedShotLoadsBackWhole)
{
    // The 750 ms past now shows that stored times drop their sub-second part.
    CaptureShot saved = shot(m_now.addMSecs(750), QStringLiteral("Login form"));
    saved.summary = QStringLiteral("A form with two fields.");
    store().save(saved);
    store().flush();

    // The folder is private to its owner, and each file can be read and written by the owner only.
    EXPECT_EQ(modeOf(folder()), 0700);
    for (const QString &name :
         {upper(saved.id) + ".png", upper(saved.id) + ".json", QStringLiteral("index.json")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(modeOf(path(name)), 0600);
    }
    // Hidden files are counted too, so no temporary file from the write may remain.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    const Json row = index().at(0);
    EXPECT_EQ(row.at("createdAt"), "2024-06-20T12:00:00Z");
    // The point sizes come from the 6 by 4 bitmap at scale 2.
    EXPECT_EQ(row.at("pointWidth"), 3.0);
    EXPECT_EQ(row.at("pointHeight"), 2.0);

    const auto shots = load();
    ASSERT_EQ(shots.size(), 1u);
    const CaptureShot &back = shots.front();
    EXPECT_EQ(back.id, saved.id);
    EXPECT_EQ(back.createdAt, m_now); // to the whole second
    EXPECT_EQ(back.image.size(), Size(3, 2));
    // The pixel width survives beside the point size: 6 pixels over 3 points.
    EXPECT_EQ(back.image.pixelWidth(), 6);
    EXPECT_EQ(back.image.bitmap().pixelColor(0, 0), QColor(Qt::darkCyan));
    EXPECT_EQ(back.annotations, saved.annotations);
    EXPECT_EQ(back.title, saved.title);
    EXPECT_EQ(back.summary, saved.summary);
    EXPECT_EQ(back.filePath, path(upper(saved.id) + ".png"));
    EXPECT_EQ(store().annotations(saved.id), saved.annotations);
}

TEST_F(CaptureHistoryStoreTest, TheSixthSaveDropsTheLeastRecentlySavedWithItsFiles)
{
    std::vector<CaptureShot> shots;
    for (int i = 0; i < 5; ++i) {
        shots.push_back(shot());
        store().save(shots.back());
    }
    // Saving the oldest again moves it to the front; nothing is deleted.
    store().save(shots[0]);
    store().flush();
    // After the resave the index order is shots 0, 4, 3, 2, 1.
    ASSERT_EQ(indexIds().size(), 5u);
    EXPECT_EQ(indexIds().front(), upper(shots[0].id));
    EXPECT_EQ(QDir(folder()).entryList({"*.png"}).size(), 5);

    const CaptureShot sixth = shot();
    // A sixth distinct row is one more than the five kept, so the row at the end of the index,
    // shots[1], goes.
    store().save(sixth);
    store().flush();
    const auto ids = indexIds();
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids.front(), upper(sixth.id));
    // The last row in index order went, not the one with the oldest creation time.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), upper(shots[1].id)), 0);
    // The dropped row's image and annotation files go with it.
    EXPECT_FALSE(exists(upper(shots[1].id) + ".png"));
    EXPECT_FALSE(exists(upper(shots[1].id) + ".json"));
    EXPECT_TRUE(exists(upper(shots[0].id) + ".png"));
    EXPECT_EQ(load().size(), 5u);
}

TEST_F(CaptureHistoryStoreTest, RowsOlderThanTheRetentionPeriodDrop)
{
    struct Case {
        const char *name;
        std::optional<std::int64_t> days; // none: nothing stored, 30
        qint64 ageSeconds;
        bool kept;
    };
    // Seconds in a day; the ages below are measured back from now.
    const qint64 day = 86400;
    // Each case sets a retention in days (none leaves the preference unset), the age of an old
    // shot and whether that shot survives.
    const Case cases[] = {
        {"default, 29 days", std::nullopt, 29 * day, true},
        {"default, 31 days", std::nullopt, 31 * day, false},
        {"0 days acts as 1", 0, day - 1, true},
        {"0 days acts as 1, past it", 0, day + 1, false},
        {"negative acts as 1", -4, day + 1, false},
        {"exactly at the cutoff stays", 2, 2 * day, true},
        {"a second past the cutoff", 2, 2 * day + 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the store so that each case counts only its own two rows.
        store().clear();
        if (c.days)
            historyPreferenceKeys::retentionDays.set(*c.days);
        else
            historyPreferenceKeys::retentionDays.remove();
        const CaptureShot old = shot(m_now.addSecs(-c.ageSeconds));
        store().save(old);
        store().save(shot()); // its sweep applies the cutoff
        store().flush();
        EXPECT_EQ(exists(upper(old.id) + ".png"), c.kept);
        // The fresh shot always stays, so the count is 2 or 1.
        EXPECT_EQ(store().storedCount(), c.kept ? 2 : 1);
    }
}

TEST_F(CaptureHistoryStoreTest, WithTheHistoryOffOnlyAgeDropsRows)
{
    // Turns the history off; saves still write rows, as the index check below shows.
    CaptureHistoryStore::setEnabled(false);
    for (int i = 0; i < 7; ++i)
        store().save(shot());
    // An eighth save, 40 days old, past the default 30-day retention.
    store().save(shot(m_now.addDays(-40)));
    store().flush();
    EXPECT_TRUE(load().empty());
    // The load swept by age only: the aged row went, the count of 5 was not applied.
    EXPECT_EQ(indexIds().size(), 7u);
    EXPECT_EQ(store().storedCount(), 7);

    CaptureHistoryStore::setEnabled(true);
    // Turning the history back on lets the next load apply the five-row limit and trim the index
    // too.
    EXPECT_EQ(load().size(), 5u);
    EXPECT_EQ(indexIds().size(), 5u);
}

TEST_F(CaptureHistoryStoreTest, AnUnreadableIndexIsKeptAsideAndTheCapturesOnDiskComeBack)
{
    // A well-formed id member reused by most of the bad rows, so that each of them fails on
    // another member.
    const std::string id = R"("id":"6B1B7A1C-2F1D-4E55-9C8A-0E4B2C9D7F10")";
    // Each row breaks one rule of the index format: createdAt missing, a time with an offset or
    // fractional seconds, a day that does not exist, an id that is not a UUID, members of the
    // wrong type, or a row that is a list. Any one of them makes the whole index unreadable.
    const std::string badRows[] = {
        "{" + id + "}",
        "{" + id + R"(,"createdAt":"2024-06-20T12:00:00+00:00"})",
        "{" + id + R"(,"createdAt":"2024-06-20T12:00:00.250Z"})",
        "{" + id + R"(,"createdAt":"2024-02-30T12:00:00Z"})",
        R"({"id":"not-a-uuid","createdAt":"2024-06-20T12:00:00Z"})",
        "{" + id + R"(,"createdAt":"2024-06-20T12:00:00Z","pointWidth":"3"})",
        "{" + id + R"(,"createdAt":"2024-06-20T12:00:00Z","title":7})",
        "{" + id + R"(,"createdAt":"2024-06-20T12:00:00Z","tags":["a",2]})",
        "{" + id + R"(,"createdAt":"2024-06-20T12:00:00Z","tags":"a"})",
        "[]",
    };
    // Starts from the helper's list of damaged files, seeded with a row whose createdAt is a
    // number.
    std::vector<vintrel::testing::BadFile> cases =
        vintrel::testing::badFiles("[{" + QByteArray::fromStdString(id) + ",\"createdAt\":1}]");
    for (const std::string &row : badRows)
        cases.push_back(
            {row.c_str(), [row](const QString &p, const QByteArray &sound, const QString &) {
                 // The sound rows, then one that our writer never makes.
                 QByteArray bytes = sound;
                 // Drops the closing bracket of the sound index so the bad row can be appended as
                 // one more element.
                 bytes.chop(1);
                 return vintrel::testing::putBytes(p, bytes + "," + QByteArray::fromStdString(row) +
                                                          "]");
             }});
    // An index that parses but is an object, not a list.
    cases.push_back({"not a list", [](const QString &p, const QByteArray &, const QString &) {
                         return vintrel::testing::putBytes(p, "{\"not\":\"a list\"}");
                     }});

    // A second temporary folder, handed to each planting callback.
    QTemporaryDir outside;
    for (const auto &bad : cases) {
        SCOPED_TRACE(bad.name);
        // Clears the store and its files so that each case starts with no history.
        store().clear();
        const vintrel::testing::CollectedNotices collected;
        const std::vector<QString> &notices = collected.messages();

        // Three captures, saved a minute apart: the rebuilt list goes by the files' times.
        std::vector<CaptureShot> shots;
        for (int i = 0; i < 3; ++i) {
            // Created 10, 9 and 8 minutes before now, so shots[2] is the newest.
            shots.push_back(shot(m_now.addSecs(-600 + 60 * i), QStringLiteral("Shot %1").arg(i)));
            store().save(shots.back());
            store().flush();
            QFile image(path(upper(shots.back().id) + ".png"));
            ASSERT_TRUE(image.open(QIODevice::ReadWrite));
            // The rebuild orders captures by file modification time, so each image gets its shot's
            // creation time.
            image.setFileTime(shots.back().createdAt, QFileDevice::FileModificationTime);
        }
        QFile soundIndex(path("index.json"));
        ASSERT_TRUE(soundIndex.open(QIODevice::ReadOnly));
        const QByteArray sound = soundIndex.readAll();
        soundIndex.close();
        // Removes the sound index so the plant can put a fresh file or other entry at the same
        // path.
        ASSERT_TRUE(QFile::remove(path("index.json")));
        ASSERT_TRUE(bad.plant(path("index.json"), sound, outside.path()));
        // The size of the planted index, to compare with the entry set aside.
        const qint64 badSize = QFileInfo(path("index.json")).size();

        const auto loaded = load();
        std::vector<QUuid> ids;
        for (const CaptureShot &loadedShot : loaded)
            ids.push_back(loadedShot.id);
        // The rebuilt list runs newest first.
        EXPECT_EQ(ids, (std::vector<QUuid>{shots[2].id, shots[1].id, shots[0].id}));
        if (!loaded.empty()) {
            // The annotation file still loads, though the index it was listed in did not.
            EXPECT_EQ(loaded.front().annotations.size(), 1u);
        }

        // The bad index is kept whole beside the rebuilt one, and one notice names it.
        const QStringList aside = QDir(folder()).entryList(
            {"index.json.corrupt-*"}, QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        // Special plants are not regular files, so their size says nothing.
        if (!bad.special) {
            EXPECT_EQ(QFileInfo(path(aside.front())).size(), badSize);
        }
        ASSERT_EQ(notices.size(), 1u);
        // The single notice names the entry set aside, so the user can find it.
        EXPECT_TRUE(notices.front().contains(aside.front())) << notices.front().toStdString();
        EXPECT_TRUE(QFileInfo(path("index.json")).isFile());
        if (bad.special) {
            // The rebuilt index is a regular file, not whatever special entry was planted.
            EXPECT_FALSE(QFileInfo(path("index.json")).isSymLink());
        }

        // The history goes on from there.
        const CaptureShot next = shot();
        store().save(next);
        store().flush();
        // The next save goes to the front of the rebuilt index and raises no second notice.
        EXPECT_EQ(indexIds(), (std::vector<QString>{upper(next.id), upper(shots[2].id),
                                                    upper(shots[1].id), upper(shots[0].id)}));
        EXPECT_EQ(notices.size(), 1u);
        // An aside entry that is a folder is removed, so the next case finds exactly one.
        if (QFileInfo(path(aside.front())).isDir())
            QDir(path(aside.front())).removeRecursively();
    }
}

TEST_F(CaptureHistoryStoreTest, ARebuiltIndexLeavesCapturesItCannotReadInPlaceAndNamesThem)
{
    const vintrel::testing::CollectedNotices collected;
    const std::vector<QString> &notices = collected.messages();
    std::vector<CaptureShot> shots;
    for (int i = 0; i < 5; ++i) {
        shots.push_back(shot());
        store().save(shots.back());
    }
    store().flush();
    // Four captures are damaged in different ways; only shots[2] stays sound.
    const QString garbled = upper(shots[0].id) + ".png";
    const QString fifo = upper(shots[1].id) + ".png";
    const QString bare = upper(shots[3].id);
    const QString badNotes = upper(shots[4].id);
    writeFile(garbled, "not a picture");
    ASSERT_TRUE(QFile::remove(path(fifo)));
    // A named pipe in place of the image; the load still finishes and names it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(fifo)).constData(), 0600), 0);
    ASSERT_TRUE(QFile::remove(path(bare + ".json")));
    writeFile(badNotes + ".json", "{");
    // An unterminated index forces a rebuild from the files on disk.
    writeFile("index.json", "[");

    const auto loaded = load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.front().id, shots[2].id);
    // Nothing unreadable is deleted; each file stays where it was.
    for (const QString &name : {garbled, fifo, bare + ".png", badNotes + ".png"})
        EXPECT_TRUE(exists(name)) << name.toStdString();
    // All of the damage is reported in one notice.
    ASSERT_EQ(notices.size(), 1u);
    // Each is named with what of it is missing or bad: a valid picture is never said to be
    // unreadable when its annotation file is what is missing.
    const QString &notice = notices.front();
    for (const QString &part :
         {garbled + ": the image could not be read", fifo + ": the image could not be read",
          bare + ".png: its annotation file " + bare + ".json is missing",
          badNotes + ".png: its annotation file " + badNotes + ".json could not be read"})
        EXPECT_TRUE(notice.contains(part)) << part.toStdString() << "\n" << notice.toStdString();
}

TEST_F(CaptureHistoryStoreTest, AFileThatCannotBeWrittenIsReportedOncePerPath)
{
    const vintrel::testing::CollectedNotices collected;
    const CaptureShot blocked = shot();
    // A folder where the image goes: no rename replaces it, whoever runs the program.
    QDir().mkpath(path(upper(blocked.id) + ".png"));
    store().save(blocked);
    // The second save meets the same path again, and its failure raises no second notice.
    store().save(blocked);
    store().flush();
    ASSERT_EQ(collected.messages().size(), 1u);
    EXPECT_TRUE(collected.messages().front().contains(path(upper(blocked.id) + ".png")));
}

TEST_F(CaptureHistoryStoreTest, TagsAndUnknownKeysAreReadThenTagsDropped)
{
    const CaptureShot saved = shot();
    store().save(saved);
    store().flush();
    // A lower-case id, tags, a null title and an unknown colour member, all of which the reader
    // accepts.
    const std::string row = R"({"id":")" + upper(saved.id).toLower().toStdString() +
                            R"(","createdAt":"2024-06-20T12:00:00Z","tags":["ui"],)" +
                            R"("title":null,"colour":"red","pointWidth":3,"pointHeight":2})";
    writeFile("index.json", QByteArray::fromStdString("[" + row + "]"));
    ASSERT_EQ(load().size(), 1u);

    // A metadata update rewrites the index in the writer's own form.
    store().updateMetadata(saved.id, QStringLiteral("T"), QStringLiteral("S"));
    store().flush();
    const Json written = index().at(0);
    EXPECT_FALSE(written.contains("tags"));
    // The id is written back in upper case.
    EXPECT_EQ(written.at("id"), upper(saved.id).toStdString());
    EXPECT_EQ(written.at("title"), "T");
}

TEST_F(CaptureHistoryStoreTest, EmptyMetadataRemovesTheKeys)
{
    const CaptureShot saved = shot({}, QStringLiteral("Old"));
    store().save(saved);
    store().updateMetadata(saved.id, QStringLiteral("New title"), QStringLiteral("New summary"));
    store().flush();
    EXPECT_EQ(index().at(0).at("summary"), "New summary");

    // Empty strings remove the keys instead of storing empty values.
    store().updateMetadata(saved.id, QString(), QString());
    store().flush();
    EXPECT_FALSE(index().at(0).contains("title"));
    EXPECT_FALSE(index().at(0).contains("summary"));

    // Keeps the index bytes, to show that an update for an unknown id rewrites nothing.
    const QByteArray before = [&] {
        QFile file(path("index.json"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    store().updateMetadata(QUuid::createUuid(), QStringLiteral("x"), QStringLiteral("y"));
    store().flush();
    QFile file(path("index.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(CaptureHistoryStoreTest, StrayFilesGoOnlyWithASweepThatDropsARow)
{
    const QUuid stray = QUuid::createUuid();
    // Names that are not an id followed by .png or .json, which every sweep keeps.
    const QString kept[] = {upper(QUuid::createUuid()) + ".txt", QStringLiteral("notes.png"),
                            QStringLiteral("readme.json")};
    // An annotation file and a lower-case image for an id that is in no row.
    writeFile(upper(stray) + ".json", "[]");
    writeFile(stray.toString(QUuid::WithoutBraces).toLower() + ".png", "x");
    for (const QString &name : kept)
        writeFile(name, "x");
    // A temporary file left by a write that a crash cut short.
    writeFile(".index.json.0a1b2c3d.tmp", "[");

    std::vector<CaptureShot> shots;
    // Five saves fill the index without dropping a row.
    for (int i = 0; i < 5; ++i) {
        shots.push_back(shot());
        store().save(shots.back());
    }
    store().flush();
    // The leftover temporary file is gone after the first flush, though no row was dropped.
    EXPECT_FALSE(exists(".index.json.0a1b2c3d.tmp"));
    EXPECT_TRUE(exists(upper(stray) + ".json")) << "no row dropped yet";

    // The sixth save drops a row, and that sweep also takes the stray id's files.
    store().save(shot());
    store().flush();
    EXPECT_FALSE(exists(upper(stray) + ".json"));
    EXPECT_FALSE(exists(stray.toString(QUuid::WithoutBraces).toLower() + ".png"));
    for (const QString &name : kept)
        EXPECT_TRUE(exists(name)) << name.toStdString();
    // Only files tied to no row go; the index stays.
    EXPECT_TRUE(exists("index.json"));
}

TEST_F(CaptureHistoryStoreTest, RowsWhoseImageCannotBeReadStillCount)
{
    std::vector<CaptureShot> shots;
    for (int i = 0; i < 3; ++i) {
        shots.push_back(shot());
        store().save(shots.back());
    }
    store().flush();
    // shots[0] loses its image, and shots[1] gets one that cannot be used.
    QFile::remove(path(upper(shots[0].id) + ".png"));
    // A header that claims a bitmap far past what is ever decoded.
    QByteArray huge = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    huge += QByteArray::fromHex("00009c4000009c400806000000");
    huge += QByteArray(4, '\0');
    writeFile(upper(shots[1].id) + ".png", huge);

    const auto loaded = load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.front().id, shots[2].id);
    // Both unreadable rows still count toward the stored total.
    EXPECT_EQ(store().storedCount(), 3);
}

TEST_F(CaptureHistoryStoreTest, AStoredPointSizeIsBelievedOnlyWhenSane)
{
    // Each case plants size members for the 6 by 4 pixel bitmap and gives the size the loaded
    // image must report.
    struct Case {
        const char *sizeMembers;
        Size expected;
    };
    // The bitmap is 6 x 4 pixels.
    const Case cases[] = {
        {R"("pointWidth":3,"pointHeight":2)", {3, 2}},
        {R"("pointWidth":0,"pointHeight":2)", {6, 4}},
        {R"("pointWidth":3)", {6, 4}},
        {R"("pointWidth":-3,"pointHeight":-2)", {6, 4}},
        {R"("pointWidth":0.5,"pointHeight":0.5)", {6, 4}}, // 12 pixels a point
        {R"("pointWidth":600,"pointHeight":400)", {6, 4}}, // 0.01 pixels a point
        {R"("pointWidth":24,"pointHeight":16)", {24, 16}}, // 0.25
    };
    const CaptureShot saved = shot();
    store().save(saved);
    store().flush();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sizeMembers);
        // Rewrites the index as one row holding this case's members; the image file stays the 6 by
        // 4 one saved above.
        writeFile("index.json",
                  QByteArray::fromStdString(R"([{"id":")" + upper(saved.id).toStdString() +
                                            R"(","createdAt":"2024-06-20T12:00:00Z",)" +
                                            c.sizeMembers + "}]"));
        const auto shots = load();
        ASSERT_EQ(shots.size(), 1u);
        // A stored size stands only when both members are present, positive and give a
        // pixels-per-point ratio in range: 6 / 3 = 2 and 6 / 24 = 0.25 pass, while 12 and 0.01 do
        // not. Otherwise the pixel size stands.
        EXPECT_EQ(shots.front().image.size(), c.expected);
    }
}

TEST_F(CaptureHistoryStoreTest, AfterClearNothingIsStoredUntilTheNextSave)
{
    const CaptureShot first = shot();
    store().save(first);
    // Clear removes the whole folder.
    store().clear();
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_EQ(store().storedCount(), 0);
    // An update for a cleared capture writes nothing and creates no folder.
    store().updateAnnotations(first.id, first.annotations);
    store().flush();
    EXPECT_FALSE(QFileInfo::exists(folder())) << "an annotation update creates no folder";
    EXPECT_TRUE(store().annotations(first.id).empty());

    const CaptureShot next = shot();
    // The next save starts a new folder with one row.
    store().save(next);
    EXPECT_EQ(store().storedCount(), 1);
    EXPECT_EQ(indexIds(), std::vector<QString>{upper(next.id)});
}

TEST_F(CaptureHistoryStoreTest, AnnotationReadsFollowTheWritesQueuedBeforeThem)
{
    const CaptureShot saved = shot();
    store().save(saved);
    const std::vector<Annotation> edited = {
        Annotation{.kind = AnnotationKind::text, .start = {0, 0}, .end = {40, 20}, .text = "Hi"}};
    // With no flush in between, the read must see the queued edit.
    store().updateAnnotations(saved.id, edited);
    EXPECT_EQ(store().annotations(saved.id), edited);

    // A malformed annotation file reads as no annotations.
    writeFile(upper(saved.id) + ".json", "[{\"id\":1}]");
    EXPECT_TRUE(store().annotations(saved.id).empty());
    // An unknown id also reads as none.
    EXPECT_TRUE(store().annotations(QUuid::createUuid()).empty());
}

TEST_F(CaptureHistoryStoreTest, ALoadForAGoneReceiverIsDropped)
{
    store().save(shot());
    bool called = false;
    {
        // The receiver lives only in this block.
        QObject context;
        store().loadAsync(&context, [&](std::vector<CaptureShot>) { called = true; });
        // flush() finishes the load on the worker, but the callback stays queued until events run.
        store().flush();
    }
    // The context is gone by now, so the queued call is dropped.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST_F(CaptureHistoryStoreTest, AnIndexNestedPastTheBoundIsKeptAsideAndRebuilt)
{
    const struct {
        const char *name;
        int depth;                                 // of the whole index
    } depths[] = {{"3,000,000 levels", 1'900'000}, // as deep as the 4 MiB cap allows
                  {"100,000 levels", 100'000},
                  {"one past the bound", json::maximumDepth + 1},
                  {"exactly the bound", json::maximumDepth}};
    for (const auto &d : depths) {
        SCOPED_TRACE(d.name);
        // A fresh store per case, over an emptied folder, so no state carries from one case to the
        // next.
        m_store.reset();
        QDir(folder()).removeRecursively();
        m_store = std::make_unique<CaptureHistoryStore>(
            CaptureHistoryStore::Setup{.folder = folder(), .now = [this] { return m_now; }});
        const CaptureShot saved = shot({}, QStringLiteral("Kept title"));
        store().save(saved);
        store().flush();
        // The row gains a member the reader does not know, nested to make the index `depth` deep.
        Json rows = index();
        // A placeholder string, replaced below with the nested text.
        rows.at(0)["deep"] = "@DEEP@";
        const QByteArray text =
            QByteArray::fromStdString(rows.dump())
                .replace("\"@DEEP@\"", vintrel::testing::deeplyNested(d.depth - 2));
        // The deepest case must still fit within 4 MiB.
        ASSERT_LE(text.size(), 4 << 20);
        writeFile("index.json", text);
        const vintrel::testing::CollectedNotices collected;

        const auto loaded = load();
        ASSERT_EQ(loaded.size(), 1u);
        const QStringList aside = QDir(folder()).entryList({"index.json.corrupt-*"});
        // Up to the bound the index parses, unknown member and all, and the title is kept.
        if (d.depth <= json::maximumDepth) {
            EXPECT_EQ(loaded.front().title, "Kept title");
            EXPECT_TRUE(aside.isEmpty());
        } else {
            // Rebuilt from the files on disk, which do not hold the title.
            EXPECT_EQ(loaded.front().id, saved.id);
            EXPECT_EQ(aside.size(), 1);
            EXPECT_EQ(collected.messages().size(), 1u);
        }
    }
}
