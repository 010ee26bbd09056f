#pragma once

#include "Platform/Apertium.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace vintrel {

// Apertium run as `<program> -u -f line <mode>` with the lines on standard input: by its fixed
// path with an argument list (no shell), in a bare environment (PATH=/usr/bin:/bin, TMPDIR our
// private folder, a UTF-8 locale). A run is killed when it passes the time limit, when its
// handle goes and when the application quits; its output is bounded. Lives on the GUI thread.
class ApertiumProcess final : public QObject, public Apertium {
public:
    struct Setup {
        QString program = QStringLiteral("/usr/bin/apertium");
        QString modesFolder = QStringLiteral("/usr/share/apertium/modes");
        double timeoutSeconds = 30;
        // Standard output beyond this fails the batch; standard error is cut short.
        qint64 maximumOutputBytes = 8 << 20;
    };

    ApertiumProcess();
    explicit ApertiumProcess(Setup setup);
    ~ApertiumProcess() override;

    QStringList modes() const override;
    std::unique_ptr<Run> translate(const QString &mode, const QStringList &lines,
                                   Handler done) override;

    const Setup &setup() const { return m_setup; }

private:
    class ChildRun;

    void killAll();

    const Setup m_setup;
    std::vector<QPointer<QObject>> m_runs;
};

} // namespace vintrel
