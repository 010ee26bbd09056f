#include "Update/ProblemReport.h"

#include "Foundation/Brand.h"
#include "Foundation/Files.h"
#include "Platform/Desktop.h"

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
        openMail();
    });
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
    if (m_setup.temporaryFolder.isEmpty())
        return {};
    return QDir(m_setup.temporaryFolder)
        .filePath(Brand::name() + QStringLiteral("-diagnostics.zip"));
}

QUrl ProblemReport::mailLink() const
{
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
        openMail();
        return;
    }
    // An archive of an earlier report is replaced. The new one is created exclusively and
    // zip writes into it through its standard output, so no existing file or link at that
    // place is ever written through.
    ::unlink(QFile::encodeName(path).constData());
    auto archive = files::createExclusive(path);
    if (!archive) {
        qWarning().noquote() << archive.error().message();
        openMail();
        return;
    }
    m_archive = std::move(archive).value();

    // The archive holds the logs folder itself as its top-level entry.
    const QFileInfo logs(m_setup.logsFolder);
    m_zip.setWorkingDirectory(logs.absolutePath());
    m_zip.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_zip.setStandardInputFile(QProcess::nullDevice());
    m_zip.start(m_setup.zipProgram,
                {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-"), logs.fileName()});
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
    if (m_archive) {
        m_archive->flush();
        ::fsync(m_archive->handle());
        m_archive.reset();
    }
    desktop().reveal(archivePath());
    openMail();
}

void ProblemReport::openMail()
{
    const QUrl link = mailLink();
    if (link.isValid())
        desktop().openUrl(link);
    emit finished();
}

} // namespace vintrel
