/*
 * Streams one update archive from an address into a freshly created, exclusively opened file, and
 * reports either the saved path or an UpdateError through a single completion callback. start
 * checks the address, creates the file and issues the request. readyRead drives receive, which
 * validates the status once through checkStatus, enforces the byte limit and writes chunks;
 * finished drives transferFinished, which drains the rest, syncs the file and completes. Every
 * failure goes through fail, which calls stop to drop the reply, the stall timer and the partial
 * file, and m_done keeps completion to a single call.
 */
#include "Update/UpdateDownload.h"

#include "Foundation/Brand.h"
#include "Foundation/Files.h"
#include "Update/UpdateFeed.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include <unistd.h>

namespace vintrel {

namespace {

// Caps both the reply's own buffer and each read in receive at 1 MiB, so the memory held per
// download stays bounded however fast the server sends.
constexpr qint64 readBufferSize = 1024 * 1024;

} // namespace

UpdateDownload::UpdateDownload(Setup setup, Progress progress, Completion completion,
                               QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_progress(std::move(progress)),
      m_completion(std::move(completion))
{
}

UpdateDownload::~UpdateDownload()
{
    // Calls stop rather than fail, so destroying an unfinished download removes its partial file
    // without invoking completion.
    stop();
}

QString UpdateDownload::fileNameFor(const QUrl &url)
{
    // The extension comes from the requested path, not a redirect target: "/dl/Pkg.ZIP" gives
    // "zip", and a path without a dot gives an empty suffix, so the name ends in '.'.
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    // A fresh UUID gives repeated downloads into one folder distinct names for createExclusive.
    return Brand::name() + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
           u'.' + extension;
}

void UpdateDownload::start()
{
    // The failure is queued rather than called directly, so completion never runs inside start
    // before the caller has returned from it.
    if (!updatefeed::isFetchable(m_setup.url, m_setup.allowLoopbackHttp)) {
        QMetaObject::invokeMethod(
            this, [this] { fail(UpdateError::refusedAddress(m_setup.url.toDisplayString())); },
            Qt::QueuedConnection);
        return;
    }
    m_path = QDir(m_setup.folder).filePath(fileNameFor(m_setup.url));
    auto file = files::createExclusive(m_path);
    if (!file) {
        // Copied out because `file` goes out of scope before the queued lambda runs.
        const QString why = file.error().message();
        m_path.clear();
        QMetaObject::invokeMethod(
            this, [this, why] { fail(UpdateError::fileFailed(why)); }, Qt::QueuedConnection);
        return;
    }
    m_file = std::move(file).value();

    // A redirect that isFetchable rejects calls fail, which releases this reply and removes the
    // partial file.
    QNetworkReply *reply = updatefeed::get(
        *m_setup.network, m_setup.url, m_setup.allowLoopbackHttp, this, [this](const QUrl &target) {
            fail(UpdateError::refusedAddress(target.toDisplayString()));
        });
    reply->setReadBufferSize(readBufferSize);
    m_reply = reply;

    connect(reply, &QNetworkReply::readyRead, this, &UpdateDownload::receive);
    connect(reply, &QNetworkReply::finished, this, &UpdateDownload::transferFinished);
    // Arms the first stall timer; receive arms a new one on every readyRead, so only stallLimit
    // seconds without data time out.
    watchForStall();
}

bool UpdateDownload::checkStatus()
{
    // Once a status has been accepted, later chunks skip the check.
    if (m_statusChecked)
        return true;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Before the headers arrive there is no status yet; the check passes without latching
    // m_statusChecked and runs again on the next call.
    if (!status.isValid())
        return true;
    m_statusChecked = true;
    const int code = status.toInt();
    // Only 200 through 299 pass; a 404, for example, fails with badServerResponse(404).
    if (code < 200 || code > 299) {
        fail(UpdateError::badServerResponse(code));
        return false;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A declared Content-Length over the limit fails before any byte is written; without the
    // header, the limit is enforced chunk by chunk in receive.
    if (length.isValid() && length.toLongLong() > m_setup.maximumBytes) {
        fail(UpdateError::tooLarge(QStringLiteral("1 GiB")));
        return false;
    }
    return true;
}

void UpdateDownload::receive()
{
    // m_reply is null once stop or transferFinished has released the reply, so a late call does
    // nothing.
    if (!m_reply || !checkStatus())
        return;
    watchForStall();
    while (m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(readBufferSize);
        if (chunk.isEmpty())
            break;
        // Checked before writing, so the file never holds more than maximumBytes: with 10 bytes
        // left under the limit, a 20-byte chunk fails unwritten.
        if (m_received + chunk.size() > m_setup.maximumBytes)
            return fail(UpdateError::tooLarge(QStringLiteral("1 GiB")));
        // A short write counts as a failure; fail then deletes the partial file.
        if (m_file->write(chunk) != chunk.size())
            return fail(UpdateError::fileFailed(m_file->errorString()));
        m_received += chunk.size();
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // Without a Content-Length, total is 0 and no progress is reported; 300 of 1200 bytes reports
    // 0.25.
    const qint64 total = length.isValid() ? length.toLongLong() : 0;
    if (total > 0 && m_progress)
        m_progress(double(m_received) / double(total));
}

void UpdateDownload::transferFinished()
{
    // A bad status is checked before the transfer error, so the user sees the HTTP code rather
    // than a network message.
    if (!m_reply || !checkStatus())
        return;
    if (m_reply->error() != QNetworkReply::NoError)
        return fail(UpdateError::networkFailed(m_reply->errorString()));
    // Drains bytes left after the last readyRead; receive may call fail, which nulls m_reply.
    receive();
    if (!m_reply)
        return; // receiving failed
    m_stall.cancel();
    m_reply->disconnect(this);
    m_reply->deleteLater();
    m_reply = nullptr;
    // fsync puts the archive on disk before its path is handed on; m_file is still set, so a
    // failure here lets fail remove the file.
    if (!m_file->flush() || ::fsync(m_file->handle()) != 0)
        return fail(UpdateError::fileFailed(m_file->errorString()));
    // Resetting m_file before completion means a later stop, as from the destructor, leaves the
    // finished file in place.
    m_file.reset();
    m_done = true;
    m_completion(m_path);
}

void UpdateDownload::watchForStall()
{
    Scheduler &scheduler = m_setup.scheduler ? *m_setup.scheduler : Scheduler::shared();
    // Each call schedules timedOut stallLimit seconds from now and keeps the task in m_stall,
    // which stop cancels.
    m_stall = scheduler.after(stallLimit, this, [this] { fail(UpdateError::timedOut()); });
}

void UpdateDownload::fail(UpdateError error)
{
    // After success or an earlier failure, later failures from the stall timer or a redirect are
    // ignored.
    if (m_done)
        return;
    stop();
    m_done = true;
    m_completion(std::move(error));
}

void UpdateDownload::stop()
{
    // Each step checks and clears its own state, so the destructor may call this again after fail
    // already did.
    m_stall.cancel();
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        // Deleting a reply stops its transfer; aborting it here instead can race with an
        // error the transfer is already reporting.
        reply->deleteLater();
    }
    if (m_file) {
        m_file.reset();
        // Only an unfinished download still holds m_file, so only a partial file is removed.
        QFile::remove(m_path);
    }
}

} // namespace vintrel
