#pragma once

#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <memory>

namespace vintrel {

class Desktop;

// One "Report a Problem…": zips the logs folder into the private temporary folder, shows the
// archive in the file manager, then opens a new mail to support. Runs without blocking: zip
// is a child process whose output is read as it comes.
class ProblemReport : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString logsFolder;
        QString temporaryFolder; // empty when there is no safe place for the archive
        QString zipProgram = QStringLiteral("/usr/bin/zip");
        QString supportAddress = QStringLiteral("support@vintrel.app");
        Desktop *desktop = nullptr; // null means the shared desktop
    };

    explicit ProblemReport(Setup setup, QObject *parent = nullptr);
    ~ProblemReport() override;

    // Starts the report; `finished` follows once the mail link was handed over.
    void start();
    // Where the archive goes: the product name followed by "-diagnostics.zip".
    QString archivePath() const;
    QUrl mailLink() const;

signals:
    void finished();

private:
    Desktop &desktop() const;
    void takeOutput();
    void archiveDone();
    void openMail();

    const Setup m_setup;
    QProcess m_zip;
    std::unique_ptr<QFile> m_archive;
};

} // namespace vintrel
