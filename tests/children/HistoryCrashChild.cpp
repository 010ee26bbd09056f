// Drives the capture history store until it is killed: saves new shots, saves known ones
// again, re-annotates and retitles them. Each job is waited for, then reported on stdout as one
// line ("saved <id> <µs>", "annotated <id> <µs>", "titled <id> <µs>", with the time the job
// took), written with a single call so a kill never leaves half a line.
//
// Loading the program costs far more than one job, so it serves many kills: it prints "ready",
// then for every line on stdin ("<history folder> <preferences file> <seed> [known ids…]")
// forks a worker that does the jobs, prints "worker <pid>", and once the worker has been killed
// and reaped prints "ended". The worker is a process of its own; the test kills it by its pid.
// No thread runs at a fork.
//
// history_crash_child <scratch folder>

#include "App/CaptureHistoryStore.h"
#include "Foundation/PreferenceStore.h"

#include <QElapsedTimer>
#include <QImage>
#include <QUuid>

#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace vintrel;

namespace {

void report(const QByteArray &line)
{
    const QByteArray text = line + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.constData(), text.size());
}

std::vector<Annotation> someMarkup(std::mt19937 &rng)
{
    std::uniform_real_distribution<double> coordinate(0, 64);
    std::vector<Annotation> notes;
    const int count = int(rng() % 6);
    for (int i = 0; i < count; ++i) {
        Annotation note{.kind = i % 2 ? AnnotationKind::freehand : AnnotationKind::arrow,
                        .start = {coordinate(rng), coordinate(rng)},
                        .end = {coordinate(rng), coordinate(rng)},
                        .text = QStringLiteral("note %1").arg(i)};
        for (int k = 0; k < 40; ++k)
            note.points.push_back({coordinate(rng), coordinate(rng)});
        notes.push_back(note);
    }
    return notes;
}

Image someImage(std::mt19937 &rng)
{
    QImage pixels(int(8 + rng() % 56), int(8 + rng() % 56), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor::fromRgb(rng() & 0xffffff));
    return Image::fromQImage(pixels, 2);
}

[[noreturn]] void work(const QString &folder, const QString &preferences, unsigned seed,
                       std::vector<QUuid> known)
{
    PreferenceStore::setSharedForTesting(std::make_shared<PreferenceStore>(preferences));
    CaptureHistoryStore store(CaptureHistoryStore::Setup{.folder = folder});
    std::mt19937 rng(seed);
    QElapsedTimer clock;
    const auto done = [&](const char *what, const QUuid &id) {
        report(what + id.toByteArray(QUuid::WithoutBraces) + ' ' +
               QByteArray::number(clock.nsecsElapsed() / 1000));
    };
    for (;;) {
        clock.start();
        const unsigned choice = rng() % 8;
        if (known.empty() || choice < 4) {
            const CaptureShot shot{.image = someImage(rng),
                                   .createdAt = QDateTime::currentDateTimeUtc(),
                                   .annotations = someMarkup(rng)};
            store.save(shot);
            store.flush();
            known.push_back(shot.id);
            done("saved ", shot.id);
        } else {
            const QUuid id = known[rng() % known.size()];
            if (choice == 4) {
                store.save(CaptureShot{.id = id,
                                       .image = someImage(rng),
                                       .createdAt = QDateTime::currentDateTimeUtc(),
                                       .annotations = someMarkup(rng)});
                store.flush();
                done("saved ", id);
            } else if (choice < 7) {
                store.updateAnnotations(id, someMarkup(rng));
                store.flush();
                done("annotated ", id);
            } else {
                store.updateMetadata(id, QStringLiteral("Title %1").arg(rng()),
                                     QStringLiteral("Summary"));
                store.flush();
                done("titled ", id);
            }
        }
        if (known.size() > 8)
            known.erase(known.begin());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    // One round of every job in a scratch folder, so that no worker pays for first uses (image
    // plugins, patterns, file system caches). The store's threads end with it, before any fork.
    {
        const QString scratch = QString::fromLocal8Bit(argv[1]);
        PreferenceStore::setSharedForTesting(
            std::make_shared<PreferenceStore>(scratch + QStringLiteral("/preferences.json")));
        CaptureHistoryStore store(CaptureHistoryStore::Setup{.folder = scratch});
        std::mt19937 rng(1);
        const CaptureShot shot{.image = someImage(rng),
                               .createdAt = QDateTime::currentDateTimeUtc(),
                               .annotations = someMarkup(rng)};
        store.save(shot);
        store.updateAnnotations(shot.id, someMarkup(rng));
        store.updateMetadata(shot.id, QStringLiteral("Title"), QString());
        store.flush();
    }
    PreferenceStore::setSharedForTesting(nullptr);
    report("ready");

    std::string request;
    while (std::getline(std::cin, request)) {
        std::istringstream words(request);
        std::string folder, preferences;
        unsigned seed = 0;
        words >> folder >> preferences >> seed;
        std::vector<QUuid> known;
        for (std::string id; words >> id;)
            known.push_back(QUuid::fromString(QLatin1String(id.c_str())));

        const pid_t worker = ::fork();
        if (worker < 0)
            return 3;
        if (worker == 0)
            work(QString::fromStdString(folder), QString::fromStdString(preferences), seed, known);
        report("worker " + QByteArray::number(worker));
        int status = 0;
        while (::waitpid(worker, &status, 0) < 0 && errno == EINTR) {
        }
        report("ended");
    }
    return 0;
}
