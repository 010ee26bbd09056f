#pragma once

#include "Foundation/Result.h"
#include "Foundation/Scheduler.h"
#include "Update/UpdateError.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace vintrel {

// One download of an update archive into `folder` (the private temporary folder), streamed
// into "<product>-<UUID>.<ext>", created exclusively. The extension is the lower-case one of
// the address asked for, whatever a redirect leads to. Only addresses the feed fetch may use
// are followed; a status outside 200 … 299, a body over `maximumBytes`, and no data for
// `stallLimit` seconds fail it.
//
// GUI thread. `progress` gets the fraction done whenever the server announced a length;
// `completion` runs once, with the saved file's path or the error. A failed download leaves no
// file behind, and destroying an unfinished one stops it, removes its file and reports
// nothing.
class UpdateDownload : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumBytes = qint64(1) << 30;
    static constexpr double stallLimit = 60;

    struct Setup {
        QUrl url;
        QString folder;
        bool allowLoopbackHttp = false;
        Scheduler *scheduler = nullptr;           // null: the shared one
        QNetworkAccessManager *network = nullptr; // must outlive the download
        qint64 maximumBytes = UpdateDownload::maximumBytes;
    };
    using Progress = std::function<void(double fraction)>;
    using Completion = std::function<void(Result<QString, UpdateError>)>;

    UpdateDownload(Setup setup, Progress progress, Completion completion,
                   QObject *parent = nullptr);
    ~UpdateDownload() override;

    void start();
    // "<product>-<UUID>.<ext>" for `url`.
    static QString fileNameFor(const QUrl &url);

private:
    bool checkStatus();
    void receive();
    void transferFinished();
    void watchForStall();
    void fail(UpdateError error);
    void stop();

    const Setup m_setup;
    const Progress m_progress;
    const Completion m_completion;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    QString m_path;
    qint64 m_received = 0;
    bool m_statusChecked = false;
    bool m_done = false;
    ScopedTask m_stall;
};

} // namespace vintrel
