#include "Update/ProblemReport.h"

#include "Foundation/Brand.h"
#include "Foundation/Files.h"
#include "Platform/Desktop.h"
#include "SupportConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <unistd.h>

namespace vintrel {

ProblemReport::ProblemReport(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup))
{
    connect(&m_zip, &QProcess::readyReadStandardOutput, this, &ProblemReport::takeOutput);
    connect(&m_zip, &QProcess::finished, this, &ProblemReport::archiveDone);
    connect(&m_zip, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // the other errors also end in `finished`
        qWarning().noquote() << "Could not start" << m_setup.zipProgram;
        const QString path = archivePath();
        m_archive.reset();
        QFile::remove(path); // nothing was written; no archive is shown
        m_staging.reset();
        finish(QCoreApplication::translate("ProblemReport", "%1 could not be started.")
                   .arg(m_setup.zipProgram));
    });
}

const char *ProblemReport::defaultSupportAddress()
{
    return build::supportAddress;
}

ProblemReport::~ProblemReport()
{
    if (m_zip.state() != QProcess::NotRunning) {
        m_zip.kill();
        m_zip.waitForFinished(1000);
    }
}

QString ProblemReport::archivePath() const
{
    const QString folder = mails() ? m_setup.temporaryFolder : m_setup.logsFolder;
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(Brand::name() + QStringLiteral("-diagnostics.zip"));
}

QUrl ProblemReport::mailLink() const
{
    if (!mails())
        return {};
    return QUrl(QStringLiteral("mailto:") + m_setup.supportAddress +
                QStringLiteral("?subject=Vintrel%20problem%20report"));
}

Desktop &ProblemReport::desktop() const
{
    return m_setup.desktop ? *m_setup.desktop : Desktop::shared();
}

void ProblemReport::start()
{
    QDir().mkpath(m_setup.logsFolder);
    const QString path = archivePath();
    if (path.isEmpty()) {
        finish(QCoreApplication::translate("ProblemReport",
                                           "There is no safe folder to write it to."));
        return;
    }
    // An archive of an earlier report is replaced. The new one is created exclusively and
    // zip writes into it through its standard output, so no existing file or link at that
    // place is ever written through.
    ::unlink(QFile::encodeName(path).constData());
    auto archive = files::createExclusive(path);
    if (!archive) {
        qWarning().noquote() << archive.error().message();
        finish(archive.error().message());
        return;
    }
    m_archive = std::move(archive).value();

    // The archive holds the logs under the program's name, so reports unpacked side by side
    // tell apart; zip names entries after the path it is given, so it packs a link of that
    // name to the logs folder, made in a folder of its own beside the logs.
    const QFileInfo logs(m_setup.logsFolder);
    const QString top = Brand::name();
    m_staging = std::make_unique<QTemporaryDir>(
        QDir(logs.absolutePath()).filePath(QStringLiteral(".report-XXXXXX")));
    if (!m_staging->isValid() ||
        !QFile::link(logs.absoluteFilePath(), QDir(m_staging->path()).filePath(top))) {
        m_archive.reset();
        QFile::remove(path);
        m_staging.reset();
        finish(QCoreApplication::translate("ProblemReport", "zip could not pack the logs."));
        return;
    }
    m_zip.setWorkingDirectory(m_staging->path());
    m_zip.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_zip.setStandardInputFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-"), top};
    // An archive kept in the logs folder is never packed into itself.
    if (!mails())
        arguments << QStringLiteral("-x") << top + QLatin1Char('/') + QFileInfo(path).fileName();
    m_zip.start(m_setup.zipProgram, arguments);
}

void ProblemReport::takeOutput()
{
    const QByteArray chunk = m_zip.readAllStandardOutput();
    if (m_archive)
        m_archive->write(chunk);
}

void ProblemReport::archiveDone()
{
    takeOutput();
    // Only the link goes: the folder is removed without following it.
    m_staging.reset();
    bool written = false;
    if (m_archive) {
        written = m_archive->flush() && ::fsync(m_archive->handle()) == 0 &&
                  m_archive->error() == QFileDevice::NoError;
        m_archive.reset();
    }
    const bool zipped = m_zip.exitStatus() == QProcess::NormalExit && m_zip.exitCode() == 0;
    if (!mails() && !(written && zipped)) {
        // A broken archive is not passed off as the report.
        QFile::remove(archivePath());
        finish(QCoreApplication::translate("ProblemReport", "zip could not pack the logs."));
        return;
    }
    desktop().reveal(archivePath());
    finish({});
}

void ProblemReport::finish(const QString &failure)
{
    if (mails()) {
        openMail();
        return;
    }
    m_outcome =
        failure.isEmpty()
            ? QCoreApplication::translate("ProblemReport", "The report is saved as %1.")
                  .arg(QDir::toNativeSeparators(archivePath()))
            : QCoreApplication::translate("ProblemReport", "The report could not be written: %1")
                  .arg(failure);
    emit finished();
}

void ProblemReport::openMail()
{
    const QUrl link = mailLink();
    if (link.isValid())
        desktop().openUrl(link);
    emit finished();
}

} // namespace vintrel
