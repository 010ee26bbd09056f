#pragma once

#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace vintrel {

class Desktop;

// One "Report a Problem…": zips the logs folder, its entries under "Vintrel/", and shows the
// archive in the file manager.
// With a support address, the archive goes to the private temporary folder and a new mail to
// support opens; without one, the archive stays in the logs folder for the user to pass on,
// and `outcome()` says where it is. Runs without blocking: zip is a child process whose
// output is read as it comes.
class ProblemReport : public QObject {
    Q_OBJECT
public:
    // The address the build names; empty when it names none.
    static const char *defaultSupportAddress();

    struct Setup {
        QString logsFolder;
        QString temporaryFolder; // empty when there is no safe place for the archive
        QString zipProgram = QStringLiteral("/usr/bin/zip");
        QString supportAddress = QString::fromUtf8(defaultSupportAddress());
        Desktop *desktop = nullptr; // null means the shared desktop
    };

    explicit ProblemReport(Setup setup, QObject *parent = nullptr);
    ~ProblemReport() override;

    // Starts the report; `finished` follows once the mail link was handed over, or, without a
    // support address, once the archive is written and shown.
    void start();
    // Where the archive goes: the product name followed by "-diagnostics.zip", in the
    // temporary folder when it is mailed and in the logs folder otherwise.
    QString archivePath() const;
    // Empty without a support address.
    QUrl mailLink() const;
    // After `finished`, without a support address: a line for the user that says where the
    // report is, or why none was written. Empty when a mail was opened.
    const QString &outcome() const { return m_outcome; }

signals:
    void finished();

private:
    Desktop &desktop() const;
    void takeOutput();
    void archiveDone();
    void openMail();
    void finish(const QString &failure);
    bool mails() const { return !m_setup.supportAddress.isEmpty(); }

    const Setup m_setup;
    QString m_outcome;
    QProcess m_zip;
    std::unique_ptr<QFile> m_archive;
    // While zip runs: the folder holding the link that names the logs after the program.
    std::unique_ptr<QTemporaryDir> m_staging;
};

} // namespace vintrel
