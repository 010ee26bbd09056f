// The capture history's index as found on disk: whatever it holds, loading the history never
// ends the program, gives at most the shots the history keeps, and the index it may write back
// while sweeping reads as the same shots.
#include "App/CaptureHistoryStore.h"
#include "Foundation/PreferenceStore.h"
#include "FuzzSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <optional>

using namespace vintrel;

VINTREL_FUZZ_INSIDE_QT()

namespace {

// The seeds' rows name these shots; each has its picture and markup on disk for every input.
const char *const storedShots[] = {"6F9619FF-8B86-D011-B42D-00C04FC964FF",
                                   "0E984725-C51C-4BF4-9960-E1C80E27ABA0"};

QDir historyFolder()
{
    return QDir(fuzz::scratchFolder().filePath(QStringLiteral("History")));
}

void resetFolder(const QByteArray &index)
{
    QDir folder = historyFolder();
    folder.removeRecursively();
    if (!QDir().mkpath(folder.path()))
        std::abort();
    static const QByteArray png = [] {
        QImage picture(4, 2, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "png");
        return bytes;
    }();
    const auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    };
    for (const char *id : storedShots) {
        put(QString::fromLatin1(id) + QStringLiteral(".png"), png);
        put(QString::fromLatin1(id) + QStringLiteral(".json"), QByteArrayLiteral("[]"));
    }
    put(QStringLiteral("index.json"), index);
}

std::vector<CaptureShot> load(CaptureHistoryStore &store)
{
    std::optional<std::vector<CaptureShot>> shots;
    QObject context;
    store.loadAsync(&context, [&](std::vector<CaptureShot> loaded) { shots = std::move(loaded); });
    store.flush();
    // The result comes back through the event loop; the queue is drained, so it is posted.
    for (int round = 0; !shots && round < 1000; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    FUZZ_CHECK(shots.has_value());
    return std::move(*shots);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool preferencesReady = [] {
        // The history is on (the default); nothing of the user's own settings is read.
        PreferenceStore::setSharedForTesting(std::make_shared<PreferenceStore>(
            fuzz::scratchFolder().filePath(QStringLiteral("preferences.json"))));
        return true;
    }();
    (void)preferencesReady;
    resetFolder(fuzz::bytesOf(data, size));

    CaptureHistoryStore store({.folder = historyFolder().path(), .now = [] {
                                   return QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
                               }});
    const std::vector<CaptureShot> first = load(store);
    FUZZ_CHECK(first.size() <= std::size_t(CaptureHistoryStore::keepCount));
    for (const CaptureShot &shot : first)
        FUZZ_CHECK(!shot.image.isNull() && shot.createdAt.isValid());

    // The first load swept the index and may have written it again: it reads the same.
    const std::vector<CaptureShot> second = load(store);
    FUZZ_CHECK(second.size() == first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        FUZZ_CHECK(second[i].id == first[i].id && second[i].createdAt == first[i].createdAt);
        FUZZ_CHECK(second[i].title == first[i].title && second[i].summary == first[i].summary);
        FUZZ_CHECK(second[i].image.size() == first[i].image.size());
    }
    return 0;
}
