/*
 * Checks PreferenceStore, which keeps keyed values in one JSON file where each entry records its
 * type and value. The fixture gives every test a fresh temporary directory, plants raw file
 * contents there and reopens the store on the same path. It also lists the
 * "preferences.json.corrupt-*" copies the store keeps of a file it could not fully read. Tests
 * cover types surviving the file, strict and converting accessors, writes from several threads,
 * refusal of values that could not be read back, the changed signal and follow, and recovery from
 * unreadable, malformed, too deep or too large files with exactly one notice.
 */
#include "Foundation/PreferenceStore.h"

#include "support/BadFiles.h"
#include "support/CollectedNotices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

using namespace vintrel;

namespace {

// Each test gets its own QTemporaryDir, which is removed when the fixture is destroyed.
class PreferenceStoreTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath("Vintrel/preferences.json"); }
    // Returns a new store on the fixture's path; tests drop one store and open another to see what
    // reached the file.
    std::unique_ptr<PreferenceStore> open() const
    {
        return std::make_unique<PreferenceStore>(path());
    }
    // Writes bytes straight to the preferences path, creating the directory first, so a test can
    // plant any file before the store opens it.
    void putFile(const QByteArray &content)
    {
        QDir().mkpath(m_dir.filePath("Vintrel"));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // An absent or unreadable file reads as empty bytes.
    QByteArray fileContent() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Returns names only; callers join them with the directory to open a copy.
    QStringList corruptCopies() const
    {
        return QDir(m_dir.filePath("Vintrel")).entryList({"preferences.json.corrupt-*"});
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PreferenceStoreTest, EachValueKeepsItsTypeThroughTheFile)
{
    {
        auto store = open();
        store->setBool("flag", true);
        store->setInteger("whole", 1);
        store->setDouble("fraction", 1.0); // integral, yet still a floating number
        store->setString("text", "1");
        store->setData("bytes", QByteArray("\x00\x0b\x00\x00\x15\x00\x00\x00", 8));
        store->setStringArray("list", {"a", "b"});
        store->setInteger("big", std::numeric_limits<qint64>::max());
    }
    const auto store = open();
    // The first six keys must come back with the listed metatypes; "big" is checked by value
    // further down.
    const QList<std::pair<const char *, int>> expected = {
        {"flag", QMetaType::Bool},        {"whole", QMetaType::LongLong},
        {"fraction", QMetaType::Double},  {"text", QMetaType::QString},
        {"bytes", QMetaType::QByteArray}, {"list", QMetaType::QVariantList},
    };
    for (const auto &[key, type] : expected)
        EXPECT_EQ(store->object(key).metaType().id(), type) << key;
    EXPECT_EQ(store->data("bytes"), QByteArray("\x00\x0b\x00\x00\x15\x00\x00\x00", 8));
    EXPECT_EQ(store->stringArray("list"), (QStringList{"a", "b"}));
    EXPECT_EQ(store->integerValue("big"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(store->string("text"), QString("1"));
}

TEST_F(PreferenceStoreTest, TypedAccessorsTellTypesApart)
{
    auto store = open();
    store->setBool("bool", true);
    store->setInteger("int", 7);
    store->setDouble("double", 2.5);
    store->setString("text", "no");
    store->setData("bytes", "raw");

    // Only the requested type comes back from the strict accessors.
    EXPECT_EQ(store->string("int"), std::nullopt);
    EXPECT_EQ(store->data("text"), std::nullopt);
    EXPECT_EQ(store->stringArray("text"), std::nullopt);
    EXPECT_EQ(store->string("missing"), std::nullopt);
    // The numeric accessors convert as the platform's defaults do.
    EXPECT_TRUE(store->boolValue("bool"));
    EXPECT_TRUE(store->boolValue("int"));
    EXPECT_FALSE(store->boolValue("text"));
    EXPECT_FALSE(store->boolValue("missing"));
    // The double 2.5 converts to 2 for an integer read.
    EXPECT_EQ(store->integerValue("double"), 2);
    EXPECT_EQ(store->integerValue("missing"), 0);
    EXPECT_DOUBLE_EQ(store->doubleValue("int"), 7.0);
    EXPECT_TRUE(store->contains("bytes"));

    store->remove("bool");
    EXPECT_FALSE(store->contains("bool"));
    // A NaN double is refused, so the earlier 2.5 stays.
    store->setDouble("double", std::nan(""));
    EXPECT_DOUBLE_EQ(store->doubleValue("double"), 2.5);
    // QPoint is not a stored type and is refused, while a plain int is accepted and stored as a
    // 64-bit integer.
    EXPECT_FALSE(store->setObject("unsupported", QVariant::fromValue(QPoint(1, 2))));
    EXPECT_TRUE(store->setObject("int32", QVariant(int(3))));
    EXPECT_EQ(store->object("int32").metaType().id(), QMetaType::LongLong);
}

TEST_F(PreferenceStoreTest, WritesAreVisibleAtOnceFromEveryThread)
{
    auto store = open();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // Each of the four threads writes 100 distinct keys named "k<t>-<i>", so the file ends
        // with 400 entries.
        writers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                const QString key = QStringLiteral("k%1-%2").arg(t).arg(i);
                store->setInteger(key, i);
                EXPECT_EQ(store->integerValue(key), i); // no flush in between
            }
        });
    }
    for (auto &writer : writers)
        writer.join();
    // The flush comes before reopening so the file holds every write.
    store->flush();
    const auto reread = open();
    EXPECT_EQ(reread->integerValue("k3-99"), 99);
    EXPECT_EQ(nlohmann::json::parse(fileContent().toStdString()).size(), 400u);
}

TEST_F(PreferenceStoreTest, CorruptFileReadsEmptyIsCopiedAsideAndReplaced)
{
    // Cut off in the middle of a literal, this text cannot parse.
    const QByteArray corrupt = "{\"autoCopy\": {\"type\": \"boolean\", \"value\": tr";
    putFile(corrupt);
    auto store = open();
    EXPECT_FALSE(store->contains("autoCopy"));
    store->flush();
    // Opening and flushing leave exactly one copy holding the original bytes, and the file itself
    // is replaced by an empty object.
    ASSERT_EQ(corruptCopies().size(), 1);
    QFile copy(QDir(m_dir.filePath("Vintrel")).filePath(corruptCopies().front()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), corrupt);
    EXPECT_EQ(nlohmann::json::parse(fileContent().toStdString(), nullptr, false),
              nlohmann::json::object());

    store->setBool("autoSave", true);
    store->flush();
    const auto reread = open();
    EXPECT_TRUE(reread->boolValue("autoSave"));
    EXPECT_EQ(corruptCopies().size(), 1); // the rewritten file is sound
}

TEST_F(PreferenceStoreTest, MalformedEntriesAreDroppedOneByOneWithACopyKept)
{
    // Only "good" is well formed. A number tagged boolean, an unknown type tag, an unreadable
    // bytes value, an integer beyond the signed 64-bit range and a list with an untagged element
    // are each dropped on their own.
    putFile(R"({
        "asNumber": {"type": "boolean", "value": 1},
        "unknown": {"type": "colour", "value": "red"},
        "badBytes": {"type": "bytes", "value": "***"},
        "tooBig": {"type": "integer", "value": 18446744073709551615},
        "mixedList": {"type": "list", "value": [{"type": "text", "value": "a"}, 3]},
        "good": {"type": "integer", "value": 3}
    })");
    const auto store = open();
    for (const char *key : {"asNumber", "unknown", "badBytes", "tooBig", "mixedList"})
        EXPECT_FALSE(store->contains(key)) << key;
    EXPECT_EQ(store->integerValue("good"), 3);
    // Dropping entries still counts as a bad file, so one copy is kept.
    EXPECT_EQ(corruptCopies().size(), 1);
}

TEST_F(PreferenceStoreTest, SharedStoreCanBePointedAtATestFile)
{
    // After setSharedForTesting, shared() writes into this store; the test resets the override
    // with nullptr at the end.
    auto store = std::make_shared<PreferenceStore>(path());
    PreferenceStore::setSharedForTesting(store);
    PreferenceStore::shared().setString("lastInkHex", "");
    EXPECT_EQ(store->string("lastInkHex"), QString(""));
    PreferenceStore::setSharedForTesting(nullptr);
}

TEST_F(PreferenceStoreTest, ANulByteMakesTheFileUnreadableAndItIsKept)
{
    // The parser would stop at the NUL and take the part before it for the whole file.
    putFile(QByteArray("{\"a\": {\"type\": \"boolean\", \"value\": true}}\0garbage", 48));
    const auto store = open();
    EXPECT_FALSE(store->contains("a"));
    EXPECT_EQ(corruptCopies().size(), 1);
}

TEST_F(PreferenceStoreTest, KeysAndTextsReadBackExactly)
{
    const QString bom(QChar(0xFEFF));
    const QString key = bom + QStringLiteral("key");
    // The texts are one starting with a byte order mark, a lone mark, and one with an embedded
    // NUL; all must read back unchanged without the file being judged corrupt.
    const QStringList texts = {bom + QStringLiteral("text"), bom, QString::fromUtf8("a\0b", 3)};
    {
        auto store = open();
        ASSERT_TRUE(store->setString(key, texts.front()));
        ASSERT_TRUE(store->setStringArray("list", texts));
    }
    const auto store = open();
    EXPECT_EQ(store->string(key), texts.front());
    EXPECT_FALSE(store->contains("key"));
    EXPECT_EQ(store->stringArray("list"), texts);
    EXPECT_TRUE(corruptCopies().isEmpty());
}

TEST_F(PreferenceStoreTest, WhatCannotBeReadBackIsRefused)
{
    // Lists nested `depth` deep around one text.
    const auto nested = [](int depth) {
        QVariant value = QStringLiteral("core");
        for (int i = 0; i < depth; ++i)
            value = QVariantList{value};
        return value;
    };
    // A lone high surrogate has no valid UTF-8 form, so texts and keys containing it are refused.
    const QString lone(QChar(0xD800));
    auto store = open();
    ASSERT_TRUE(store->setString("text", "kept"));

    EXPECT_FALSE(store->setString("text", QStringLiteral("a") + lone));
    EXPECT_FALSE(store->setStringArray("text", {"fine", lone}));
    // 33 levels of lists are refused, while 32, stored below, is the deepest that reads back.
    EXPECT_FALSE(store->setObject("text", nested(33)));
    EXPECT_FALSE(store->setDouble("text", std::numeric_limits<double>::infinity()));
    // Every refused write leaves the earlier "kept" value in place.
    EXPECT_EQ(store->string("text"), QString("kept"));
    EXPECT_FALSE(store->setBool(lone + QStringLiteral("key"), true));
    EXPECT_FALSE(store->contains(lone + QStringLiteral("key")));

    // The deepest list the loader reads is stored and reads back whole.
    ASSERT_TRUE(store->setObject("deep", nested(32)));
    store->flush();
    EXPECT_EQ(open()->object("deep"), nested(32));
    EXPECT_TRUE(corruptCopies().isEmpty());
}

namespace {

// Counts the changes the store announces, per key, and notes where they arrived.
struct ChangeLog {
    // The connection uses a context object owned by the log, so it ends when the log is destroyed.
    // Each call records the key and clears onGuiThread if it ran off the application's main
    // thread.
    explicit ChangeLog(PreferenceStore &store)
    {
        QObject::connect(&store, &PreferenceStore::changed, &context, [this](const QString &key) {
            keys.append(key);
            onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        });
    }
    // Delivers queued announcements until `count` have come, within a bounded wait.
    void waitFor(qsizetype count)
    {
        // Waits at most ten seconds, processing events in slices of up to 50 ms.
        QDeadlineTimer deadline(10000);
        while (keys.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QObject context;
    QStringList keys;
    // Starts true and can only become false.
    bool onGuiThread = true;
};

} // namespace

TEST_F(PreferenceStoreTest, EachChangeIsAnnouncedOnceAfterItIsStored)
{
    auto store = open();
    ChangeLog log(*store);
    QVariant seen;
    // This slot reads the store from inside the announcement, so it sees whatever the key holds at
    // the moment of emission.
    QObject::connect(store.get(), &PreferenceStore::changed, &log.context,
                     [&](const QString &key) { seen = store->object(key); });

    store->setInteger("n", 1);
    EXPECT_EQ(seen, QVariant(qint64(1))) << "announced synchronously, with the value stored";
    store->setInteger("n", 1);                     // the same value: no change
    store->setBool("n", true);                     // another type: a change
    store->setString("n", QString(QChar(0xDC00))); // refused: nothing changes
    store->remove("n");
    EXPECT_FALSE(seen.isValid()) << "the removal was announced after it happened";
    store->remove("n"); // nothing left to remove
    store->setStringArray("list", {"a"});
    store->setStringArray("list", {"a"});
    // Of the eight calls, four change something: the first integer, the switch to a Boolean, the
    // removal and the first list write.
    EXPECT_EQ(log.keys, (QStringList{"n", "n", "n", "list"}));
}

TEST_F(PreferenceStoreTest, ChangesFromOtherThreadsAreAnnouncedOnTheGuiThread)
{
    // Made on a worker thread, as a first use of the shared store may be.
    std::unique_ptr<PreferenceStore> store;
    // The store is created on a thread that then ends, yet announcements are still expected on the
    // application's thread.
    std::thread([&] { store = open(); }).join();
    ChangeLog log(*store);

    std::vector<std::thread> writers;
    for (int t = 0; t < 2; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 1; i <= 20; ++i)
                store->setInteger(QStringLiteral("k%1").arg(t), i);
            store->remove(QStringLiteral("k%1").arg(t));
        });
    }
    for (auto &writer : writers)
        writer.join();
    EXPECT_TRUE(log.keys.isEmpty()) << "nothing is announced on the writers' threads";
    // Each writer makes 20 changing writes and one removal, so 21 announcements per key and 42 in
    // all.
    log.waitFor(42);
    QCoreApplication::processEvents(); // anything beyond one per write would show here
    EXPECT_EQ(log.keys.count("k0"), 21);
    EXPECT_EQ(log.keys.count("k1"), 21);
    EXPECT_EQ(log.keys.size(), 42);
    EXPECT_TRUE(log.onGuiThread);
}

TEST_F(PreferenceStoreTest, FollowingOneKeyEndsWithItsContext)
{
    auto store = open();
    int calls = 0;
    auto context = std::make_unique<QObject>();
    // The callback runs only for changes to "watched" and stops once its context object is
    // destroyed.
    store->follow("watched", context.get(), [&] { ++calls; });

    store->setBool("watched", true);
    store->setBool("other", true);
    EXPECT_EQ(calls, 1);
    context.reset();
    store->setBool("watched", false);
    EXPECT_EQ(calls, 1);
}

TEST_F(PreferenceStoreTest, ABadFileIsKeptAsideWithOneNoticeAndSettingsPersistAgain)
{
    const QByteArray sound =
        R"({"autoCopy": {"type": "boolean", "value": false}, "n": {"type": "integer", "value": 3}})";
    QTemporaryDir outside;
    // Each case's plant receives the preferences path, sound content and a directory outside the
    // store; the size check below is skipped for cases marked special.
    for (const auto &bad : vintrel::testing::badFiles(R"({"autoCopy": [true], "n": "3"})")) {
        SCOPED_TRACE(bad.name);
        // The directory is rebuilt for every case so that copies left by an earlier case are not
        // counted.
        QDir(m_dir.filePath("Vintrel")).removeRecursively();
        QDir().mkpath(m_dir.filePath("Vintrel"));
        ASSERT_TRUE(bad.plant(path(), sound, outside.path()));
        const qint64 badSize = QFileInfo(path()).size();
        const vintrel::testing::CollectedNotices collected;

        auto store = open(); // never waits, whatever lies at the path
        EXPECT_FALSE(store->contains("autoCopy"));
        // Hidden and system entries are listed too, so a copy that is not a plain file still
        // counts.
        const QStringList aside = QDir(m_dir.filePath("Vintrel"))
                                      .entryList({"preferences.json.corrupt-*"},
                                                 QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        // Kept whole: a file over the limit is moved, not copied in part.
        const QString kept = QDir(m_dir.filePath("Vintrel")).filePath(aside.front());
        if (!bad.special) {
            EXPECT_EQ(QFileInfo(kept).size(), badSize);
        }
        // CollectedNotices gathers messages during its lifetime, and the single notice must name
        // the copy.
        ASSERT_EQ(collected.messages().size(), 1u);
        EXPECT_TRUE(collected.messages().front().contains(aside.front()))
            << collected.messages().front().toStdString();

        // Settings persist from here on.
        ASSERT_TRUE(store->setBool("autoSave", true));
        store->flush();
        EXPECT_TRUE(open()->boolValue("autoSave"));
        // After saving, the path must hold a regular file rather than a link.
        EXPECT_TRUE(QFileInfo(path()).isFile() && !QFileInfo(path()).isSymLink());
        EXPECT_EQ(collected.messages().size(), 1u);
        if (QFileInfo(kept).isDir())
            QDir(kept).removeRecursively();
    }
}

TEST_F(PreferenceStoreTest, AValueTooDeepOrTooLargeFallsBackAloneAndTheOthersKeepTheirs)
{
    // Typed lists nested far past what the store reads.
    QByteArray nested = R"({"type": "text", "value": "x"})";
    // Wraps one text in 5000 levels of typed lists.
    for (int depth = 0; depth < 5000; ++depth)
        nested = R"({"type": "list", "value": [)" + nested + "]}";
    // Lists within the depth but so wide that every save of the file would crawl.
    QByteArray wide = "[" + QByteArray(R"({"type": "integer", "value": 1},)").repeated(200000);
    // Removes the comma left after the last entry.
    wide.chop(1);
    wide = R"({"type": "list", "value": )" + wide + "]}";
    for (int depth = 0; depth < 30; ++depth)
        wide = R"({"type": "list", "value": [)" + wide + "]}";
    // 2 << 20 gives 2,097,152 characters of text.
    const QByteArray longText =
        R"({"type": "text", "value": ")" + QByteArray(2 << 20, 'a') + R"("})";
    const std::pair<const char *, QByteArray> values[] = {
        {"nested too deep", nested}, {"too wide", wide}, {"too long", longText}};
    for (const auto &[name, value] : values) {
        SCOPED_TRACE(name);
        QDir(m_dir.filePath("Vintrel")).removeRecursively();
        // The bad value sits between two good entries, and both neighbours must survive.
        putFile(R"({"autoCopy": {"type": "boolean", "value": false}, "bad": )" + value +
                R"(, "n": {"type": "integer", "value": 3}})");
        const vintrel::testing::CollectedNotices collected;
        const auto store = open();
        EXPECT_FALSE(store->contains("bad"));
        EXPECT_EQ(store->object("autoCopy"), QVariant(false));
        EXPECT_EQ(store->integerValue("n"), 3);
        EXPECT_EQ(corruptCopies().size(), 1);
        EXPECT_EQ(collected.messages().size(), 1u);
    }

    // The setters refuse what the loader would drop.
    const auto store = open();
    // maximumValueSize is the boundary: one character over is refused, and exactly that size is
    // accepted.
    EXPECT_FALSE(store->setString("long", QString(PreferenceStore::maximumValueSize + 1, 'a')));
    // 300,000 texts in one list are refused as too wide.
    EXPECT_FALSE(store->setStringArray("wide", QStringList(300000, QStringLiteral("abcd"))));
    EXPECT_FALSE(store->contains("long") || store->contains("wide"));
    EXPECT_TRUE(store->setString("fits", QString(PreferenceStore::maximumValueSize, 'a')));
}

TEST_F(PreferenceStoreTest, ABadFileIsCopiedOnceAndTheNextStartsLoadWhatWasKept)
{
    const QByteArray good =
        R"("autoCopy": {"type": "boolean", "value": false}, "n": {"type": "integer", "value": 3})";
    const QByteArray deep = QByteArray(3'000'000, '[') + QByteArray(3'000'000, ']');
    const struct {
        const char *name;
        QByteArray content;
        bool keysKept;
    } files[] = {
        {"garbage", "\x89PNG\r\n\x1a\n not settings at all", false},
        {"truncated", "{" + good + R"(, "x": {"type": "text", "value": "ab)", false},
        {"not UTF-8", "{" + good + ", \"x\": {\"type\": \"text\", \"value\": \"\xff\xfe\"}}",
         false},
        {"a malformed entry", "{" + good + R"(, "x": {"type": "colour", "value": "red"}})", true},
        {"a list nested 3,000,000 deep",
         "{" + good + R"(, "x": {"type": "list", "value": )" + deep + "}}", true},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        QDir(m_dir.filePath("Vintrel")).removeRecursively();
        putFile(file.content);
        const vintrel::testing::CollectedNotices collected;
        // Three starts, each opening and flushing, must together leave one copy and one notice,
        // because after the first start the rewritten file loads without trouble.
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            const auto store = open();
            store->flush();
            EXPECT_FALSE(store->contains("x"));
            EXPECT_EQ(store->contains("autoCopy"), file.keysKept);
            EXPECT_EQ(store->integerValue("n"), file.keysKept ? 3 : 0);
        }
        EXPECT_EQ(corruptCopies().size(), 1);
        EXPECT_EQ(collected.messages().size(), 1u);
    }
}
