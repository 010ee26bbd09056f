/*
 * Runs the two diagnostics commands. openFolder creates the log folder if needed before asking the
 * desktop to open it. reportProblem builds at most one ProblemReport at a time, parented to the
 * application object, after flushing the log and with a private temporary folder when one can be
 * made.
 */
#include "Update/DiagnosticActions.h"

#include "Foundation/DiagnosticLogger.h"
#include "Foundation/Files.h"
#include "Platform/Desktop.h"
#include "Update/ProblemReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QtDebug>

namespace vintrel {

void DiagnosticActions::openFolder()
{
    const QString folder = DiagnosticLogger::shared().folder();
    QDir().mkpath(folder);
    Desktop::shared().openUrl(QUrl::fromLocalFile(folder));
}

void DiagnosticActions::reportProblem(const QObject *context,
                                      std::function<void(const QString &)> told)
{
    // A guarded pointer that becomes null once the finished report deletes itself, which lets a
    // new request through.
    static QPointer<ProblemReport> running;
    if (running)
        return;

    // The archive takes the log as it stands, a run of repeats counted.
    DiagnosticLogger::shared().waitUntilWritten();
    ProblemReport::Setup setup;
    setup.logsFolder = DiagnosticLogger::shared().folder();
    const auto temporary = files::privateTemporaryFolder();
    if (temporary)
        setup.temporaryFolder = temporary.value();
    else
        qWarning().noquote() << temporary.error().message();

    running = new ProblemReport(std::move(setup), QCoreApplication::instance());
    if (context && told) {
        QObject::connect(running, &ProblemReport::finished, context,
                         [report = running, told = std::move(told)] {
                             if (report)
                                 told(report->outcome());
                         });
    }
    QObject::connect(running, &ProblemReport::finished, running, &QObject::deleteLater);
    running->start();
}

} // namespace vintrel
