// Records the main screen for a number of seconds with the program's own recorder and copies
// the file to the given path; bench.sh compares it with ffmpeg's x11grab on the same screen.
//
//   vintrel-record-bench SECONDS OUTPUT.mp4

#include "Recording/RecordingService.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

using namespace vintrel;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SECONDS OUTPUT.mp4\n", argv[0]);
        return 2;
    }
    const double seconds = QString::fromLocal8Bit(argv[1]).toDouble();
    const QString output = QString::fromLocal8Bit(argv[2]);
    RecordingService::Setup setup;
    setup.recordSystemAudio = [] { return false; };
    RecordingService recorder(setup);
    int status = 1;
    recorder.onStarted = [&] {
        QTimer::singleShot(int(seconds * 1000), &app, [&] { recorder.stop(); });
    };
    recorder.onFailed = [&](const RecordingError &error) {
        std::fprintf(stderr, "recording failed: %s\n", qPrintable(error.message()));
        app.exit(1);
    };
    recorder.onStopped = [&](const QString &path) {
        QFile::remove(output);
        status = QFile::copy(path, output) ? 0 : 1;
        QFile::remove(path);
        app.exit(status);
    };
    recorder.start();
    return app.exec();
}
