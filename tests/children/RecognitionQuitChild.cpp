// Starts reading the text of a full page and quits at once, as the program does when the user
// quits while a recognition is under way. The one who asked outlives the application object,
// as the program's window controllers do. With "warm", a small image is read first, so the
// quit lands in the reading itself rather than in the making of the engine.
//
// The exit handlers free the engine's static data, so nothing may still run beside them: the
// last of them watches the process's other threads for a moment, and when any of them uses the
// processor meanwhile the program says so on stderr and ends with status 4. Otherwise it exits
// with 0 and prints nothing.
//
// recognition_quit_child cold|warm

#include "Foundation/Image.h"
#include "Intelligence/Recognition/OCRService.h"

#include <QDeadlineTimer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <dirent.h>
#include <unistd.h>

using namespace vintrel;

namespace {

Image page(int lines)
{
    QImage image(QSize(1400, 60 + lines * 56), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines; ++i)
        painter.drawText(30, 60 + i * 56,
                         QStringLiteral("Line %1 of the quick brown fox over the lazy dog").arg(i));
    painter.end();
    return Image::fromQImage(image);
}

// The processor time, in clock ticks, used so far by the process's threads but this one. Plain
// POSIX: Qt's own static data may be gone by the time this runs.
long otherThreadsTicks()
{
    long ticks = 0;
    const std::string self = std::to_string(gettid());
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (const dirent *task = readdir(tasks)) {
        const std::string id = task->d_name;
        if (id == "." || id == ".." || id == self)
            continue;
        std::ifstream file("/proc/self/task/" + id + "/stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        // After the name: the state, ten fields, then the user and system times.
        std::istringstream fields(stat.substr(nameEnd + 1));
        std::string skipped;
        for (int i = 0; i < 11; ++i)
            fields >> skipped;
        long user = 0;
        long system = 0;
        fields >> user >> system;
        ticks += user + system;
    }
    closedir(tasks);
    return ticks;
}

// Registered before the application exists, so it runs after the handlers of everything made
// later: the engine's caches among them.
void checkNothingRunsBesideTheExit()
{
    const long before = otherThreadsTicks();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (otherThreadsTicks() > before) {
        static const char message[] = "a worker thread still ran while the program exited\n";
        [[maybe_unused]] const ssize_t written =
            ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(4);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const bool warm = std::strcmp(argv[1], "warm") == 0;
    std::atexit(checkNothingRunsBesideTheExit);
    QObject asker;
    QGuiApplication app(argc, argv); // the page is drawn with the system's fonts
    if (warm) {
        bool read = false;
        OCRService::recognize(page(1), &asker, [&](const auto &) { read = true; });
        const QDeadlineTimer deadline(60000);
        while (!read && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (!read)
            return 3;
    }
    OCRService::recognize(page(40), &asker, [](const auto &) {});
    return 0;
}
