#pragma once

// What every fuzz target shares: a Qt application for the code that paints or reads images,
// a private scratch folder, and a check that stops the run with a message when a property of
// the code under test does not hold (libFuzzer then keeps the input as a finding).

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vintrel::fuzz {

// Call from LLVMFuzzerInitialize. Painting needs a GUI application; no display is used. It is
// never destroyed: Qt's font caches then stay reachable at exit instead of reading as leaks.
inline void startQt(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *application = new QGuiApplication(*argc, *argv);
    (void)application;
}

// A folder of this process, removed at exit; in memory where the system offers it, since some
// targets write a file on every input.
inline const QDir &scratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        const QString shared = QStringLiteral("/dev/shm");
        return std::make_unique<QTemporaryDir>((QDir(shared).exists() ? shared : QDir::tempPath()) +
                                               QStringLiteral("/vintrel-fuzz-XXXXXX"));
    }();
    static const QDir dir(folder->path());
    return dir;
}

// Defines libFuzzer's start-up hook of a target that runs inside a Qt application.
#define VINTREL_FUZZ_INSIDE_QT()                                                                   \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)                                   \
    {                                                                                              \
        ::vintrel::fuzz::startQt(argc, argv);                                                      \
        return 0;                                                                                  \
    }

inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

[[noreturn]] inline void fail(const char *file, int line, const char *condition)
{
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, condition);
    std::abort();
}

} // namespace vintrel::fuzz

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::vintrel::fuzz::fail(__FILE__, __LINE__, #condition);                                 \
    } while (false)
