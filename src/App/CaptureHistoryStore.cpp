/*
 * Keeps the capture history in one private folder: each capture has a PNG and an annotation JSON
 * named by its upper-case UUID, and index.json lists one row per capture, newest first. Every
 * public operation hands its work to one queue, m_queue, either posting it or waiting for it, and
 * all reads and writes of the folder happen in those jobs. Saving writes the image and annotations
 * before the index row, then sweeps. Reading the index goes through readIndexFile; when that
 * fails, recoverIndex rebuilds rows from the files found, moves the bad index aside and reports
 * it. sweep drops temporary leftovers, rows past retention or past keepCount, and the files of
 * rows it dropped.
 */
#include "App/CaptureHistoryStore.h"

#include "App/HistoryPreferences.h"
#include "Foundation/AppSupport.h"
#include "Foundation/Background.h"
#include "Foundation/FileNotices.h"
#include "Foundation/Files.h"
#include "Foundation/Json.h"
#include "Foundation/SharedInstance.h"
#include "Foundation/YUpCanvas.h"
#include "Markup/AnnotationJson.h"
#include "Rendering/ExportService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace vintrel {

using json::Json;

namespace {

// Upper bounds on what is read back: the index lists a handful of short rows, and markup is
// text; anything larger is not ours.
constexpr qint64 maxIndexBytes = 4 << 20;
// 32 << 20 is 33,554,432 bytes; the index limit above is 4 << 20, or 4,194,304 bytes.
constexpr qint64 maxAnnotationBytes = 32 << 20;
// A stored point size is believed only within these pixel densities.
constexpr double minPixelScale = 0.25;
// readImage divides bitmap pixels by stored points. 1600 pixels over 800 points is 2 and is
// accepted, while 4000 over 400 is 10 and the image is then read at scale 1.
constexpr double maxPixelScale = 8;

// Both file names and index ids use this form, so what is written always passes parseUuid.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// 8-4-4-4-12 hexadecimal digits with hyphens, either letter case, nothing else.
std::optional<QUuid> parseUuid(const QString &text)
{
    // The pattern refuses braces and any surrounding text, so a file name such as "notes" chopped
    // from "notes.png" is simply not an id.
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

// ISO 8601 in UTC to the whole second, the zone written as Z; no other form is accepted.
std::optional<QDateTime> parseDate(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})Z$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // A date of the right shape but impossible values, such as month 13 or hour 25, fails isValid
    // below and is refused.
    const auto field = [&](int n) { return match.capturedView(n).toInt(); };
    const QDate date(field(1), field(2), field(3));
    const QTime time(field(4), field(5), field(6));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString dateText(const QDateTime &date)
{
    // The time is converted to UTC before formatting and the milliseconds are dropped, so what is
    // written reads back through parseDate.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QByteArray> readBounded(const QString &path, qint64 maxBytes)
{
    // The error detail is dropped; callers only learn whether the bytes arrived.
    auto bytes = files::readRegular(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    return std::move(bytes).value();
}

// The PNG's pixels, or nothing for a missing, unreadable or oversized file. The size in the
// header is checked before any pixel is decoded.
std::optional<QImage> readPng(const QString &path)
{
    // Opened as any other file of the folder, never waiting on a FIFO.
    const auto file = files::openRegular(path);
    if (!file)
        return std::nullopt;
    // The format is fixed to PNG rather than sniffed from the content.
    QImageReader reader(file->get(), "png");
    reader.setDecideFormatFromContent(false);
    // Only the header is read here, so an oversized image is refused before any pixel memory is
    // taken.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > YUpCanvas::maxPixelSide ||
        size.height() > YUpCanvas::maxPixelSide ||
        qint64(size.width()) * size.height() > YUpCanvas::maxPixelArea)
        return std::nullopt;
    // Four bytes a pixel, in megabytes, rounded up.
    reader.setAllocationLimit(int((YUpCanvas::maxPixelArea * 4 >> 20) + 1));
    QImage bitmap = reader.read();
    if (bitmap.isNull())
        return std::nullopt;
    return bitmap;
}

} // namespace

// One entry of the index. Its seven fields are the JSON keys of a row.
struct CaptureHistoryStore::Row {
    QUuid id;
    QDateTime createdAt;
    // These point sizes are written only when set. Rows rebuilt by recoverIndex have none, so
    // their images load at scale 1.
    std::optional<double> pointWidth;
    std::optional<double> pointHeight;
    std::optional<QString> title;
    std::optional<QString> summary;
    // Read, never written.
    std::optional<QStringList> tags;

    // Both sides present, finite and above 0.
    std::optional<Size> pointSize() const
    {
        // The test written as !(x > 0) also refuses NaN, which fails every comparison.
        if (!pointWidth || !pointHeight || !(*pointWidth > 0) || !(*pointHeight > 0) ||
            !std::isfinite(*pointWidth) || !std::isfinite(*pointHeight))
            return std::nullopt;
        return Size(*pointWidth, *pointHeight);
    }

    // id and createdAt are required strings in the exact forms above. Each optional reader's outer
    // result being empty rejects the row, while its inner value, which may be empty, is stored as
    // it is.
    static std::optional<Row> decode(const Json &object)
    {
        if (!object.is_object())
            return std::nullopt;
        Row row;
        const auto id = json::readString(object, "id");
        const auto createdAt = json::readString(object, "createdAt");
        if (!id || !createdAt)
            return std::nullopt;
        const auto uuid = parseUuid(*id);
        const auto date = parseDate(*createdAt);
        if (!uuid || !date)
            return std::nullopt;
        row.id = *uuid;
        row.createdAt = *date;
        const auto width = json::readOptionalDouble(object, "pointWidth");
        const auto height = json::readOptionalDouble(object, "pointHeight");
        const auto title = json::readOptionalString(object, "title");
        const auto summary = json::readOptionalString(object, "summary");
        if (!width || !height || !title || !summary)
            return std::nullopt;
        row.pointWidth = *width;
        row.pointHeight = *height;
        row.title = *title;
        row.summary = *summary;
        // Absent or null tags leave the field empty. Tags that are not an array, or an entry that
        // is not a string, reject the row.
        const auto tags = object.find("tags");
        if (tags != object.end() && !tags->is_null()) {
            if (!tags->is_array())
                return std::nullopt;
            QStringList list;
            for (const Json &tag : *tags) {
                const auto text = json::asString(tag, "tags");
                if (!text)
                    return std::nullopt;
                list.append(*text);
            }
            row.tags = list;
        }
        return row;
    }

    // ordered_json keeps the keys in the order written here. Empty optionals are left out, and
    // tags are never written.
    nlohmann::ordered_json encode() const
    {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object["id"] = json::toStdString(uuidText(id));
        object["createdAt"] = json::toStdString(dateText(createdAt));
        if (pointWidth)
            object["pointWidth"] = *pointWidth;
        if (pointHeight)
            object["pointHeight"] = *pointHeight;
        if (title)
            object["title"] = json::toStdString(*title);
        if (summary)
            object["summary"] = json::toStdString(*summary);
        return object;
    }
};

namespace {

// The shared store is built on first use with a default Setup, unless setSharedForTesting has
// replaced it.
SharedInstance<CaptureHistoryStore> &captureHistoryStoreSlot()
{
    static SharedInstance<CaptureHistoryStore> slot(
        [] { return std::make_shared<CaptureHistoryStore>(); });
    return slot;
}

// An empty title or summary is stored as absent, so the row carries no empty key.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

CaptureHistoryStore::CaptureHistoryStore() : CaptureHistoryStore(Setup{}) {}

// An empty folder falls back to History under the app support root. The clock can be replaced
// through Setup, and sweep and saveNow read it.
CaptureHistoryStore::CaptureHistoryStore(Setup setup)
    : m_folder(setup.folder.isEmpty() ? QDir(AppSupport::root()).filePath(QStringLiteral("History"))
                                      : setup.folder),
      m_now(setup.now ? std::move(setup.now) : [] { return QDateTime::currentDateTime(); }),
      m_queue(QStringLiteral("app.pelto.capture.history"))
{
}

CaptureHistoryStore::~CaptureHistoryStore() = default;

bool CaptureHistoryStore::isEnabled()
{
    // sweep reads this as well: only when history is enabled does it cap the rows at keepCount.
    return historyPreferenceKeys::enabled.value();
}

void CaptureHistoryStore::setEnabled(bool on)
{
    historyPreferenceKeys::enabled.set(on);
}

std::int64_t CaptureHistoryStore::retentionDays()
{
    return historyPreferenceKeys::retentionDays.value();
}

CaptureHistoryStore &CaptureHistoryStore::shared()
{
    return captureHistoryStoreSlot().get();
}

void CaptureHistoryStore::setSharedForTesting(std::shared_ptr<CaptureHistoryStore> store)
{
    captureHistoryStoreSlot().replace(std::move(store));
}

QString CaptureHistoryStore::indexPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("index.json"));
}

QString CaptureHistoryStore::imagePath(const QUuid &id) const
{
    return QDir(m_folder).filePath(uuidText(id) + QStringLiteral(".png"));
}

QString CaptureHistoryStore::annotationsPath(const QUuid &id) const
{
    return QDir(m_folder).filePath(uuidText(id) + QStringLiteral(".json"));
}

// Public operations: each hands its job to the queue.

void CaptureHistoryStore::save(const CaptureShot &shot)
{
    // The shot is copied into the job, and the call returns before anything is written.
    m_queue.async([this, shot] { saveNow(shot); });
}

void CaptureHistoryStore::holdUntil(std::shared_future<void> gate)
{
    // Jobs posted after this one wait until the gate's future is ready.
    m_queue.async([gate = std::move(gate)] { gate.wait(); });
}

void CaptureHistoryStore::updateAnnotations(const QUuid &id,
                                            const std::vector<Annotation> &annotations)
{
    m_queue.async([this, id, annotations] { writeAnnotations(id, annotations); });
}

void CaptureHistoryStore::updateMetadata(const QUuid &id, const QString &title,
                                         const QString &summary)
{
    // An id without a row changes nothing. Empty strings clear the title or summary.
    m_queue.async([this, id, title, summary] {
        std::vector<Row> rows = readIndex();
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.id == id; });
        if (row == rows.end())
            return;
        row->title = nonEmpty(title);
        row->summary = nonEmpty(summary);
        writeIndex(std::move(rows));
    });
}

void CaptureHistoryStore::loadAsync(QObject *context,
                                    std::function<void(std::vector<CaptureShot>)> done)
{
    // With history switched off, the job still sweeps, so age-expired files go, and then it hands
    // back an empty list.
    background::run(
        m_queue, context,
        [this] {
            if (isEnabled())
                return performLoad();
            sweep();
            return std::vector<CaptureShot>();
        },
        std::move(done));
}

std::vector<Annotation> CaptureHistoryStore::annotations(const QUuid &id)
{
    std::vector<Annotation> result;
    // The caller waits on the queue for the job to finish.
    m_queue.sync([&] { result = readAnnotations(id); });
    return result;
}

std::optional<Image> CaptureHistoryStore::image(const QUuid &id)
{
    std::optional<Image> result;
    m_queue.sync([&] {
        // The row supplies the point size. A PNG whose id has no row gives nothing.
        for (const Row &row : readIndex()) {
            if (row.id == id) {
                result = readImage(row);
                return;
            }
        }
    });
    return result;
}

void CaptureHistoryStore::clear()
{
    // The folder goes as a whole, index included. A later save makes it again through
    // ensureFolder.
    m_queue.sync([this] { QDir(m_folder).removeRecursively(); });
}

int CaptureHistoryStore::storedCount()
{
    int count = 0;
    m_queue.sync([&] {
        // Sweeping first makes the count reflect retention and the cap.
        sweep();
        count = int(readIndex().size());
    });
    return count;
}

// Jobs on the queue.

std::optional<std::vector<CaptureHistoryStore::Row>>
CaptureHistoryStore::readIndexFile(FileError *problem) const
{
    // A missing index is an empty history, not a failure. Any other read error reaches
    // recoverIndex through problem.
    auto bytes = files::readRegular(indexPath(), maxIndexBytes);
    if (!bytes) {
        if (bytes.error().kind == FileError::Kind::missing)
            return std::vector<Row>();
        *problem = bytes.error();
        return std::nullopt;
    }
    // The problem is reported as ioFailed, naming the index path.
    const auto notAnIndex = [&] {
        *problem = FileError{
            FileError::Kind::ioFailed, indexPath(),
            QCoreApplication::translate("CaptureHistoryStore", "“%1” is not a history index.")
                .arg(indexPath())};
        return std::nullopt;
    };
    const auto document = json::parse(*bytes);
    if (!document || !document->is_array())
        return notAnIndex();
    std::vector<Row> rows;
    rows.reserve(document->size());
    for (const Json &object : *document) {
        // One bad row makes the whole index unreadable: it was not written by us whole.
        auto row = Row::decode(object);
        if (!row)
            return notAnIndex();
        rows.push_back(std::move(*row));
    }
    return rows;
}

std::vector<CaptureHistoryStore::Row> CaptureHistoryStore::readIndex() const
{
    FileError problem{};
    if (auto rows = readIndexFile(&problem))
        return std::move(*rows);
    // Any failure falls through to recovery, which may rewrite the index.
    return recoverIndex(problem);
}

std::vector<CaptureHistoryStore::Row>
CaptureHistoryStore::recoverIndex(const FileError &problem) const
{
    // The captures whose image and annotations both read, newest file first.
    struct Found {
        QUuid id;
        QDateTime modified;
    };
    std::vector<Found> found;
    // Each capture left out, with what of it is missing or bad.
    QStringList leftOut;
    const QDir folder(m_folder);
    // Every name ending in .png is considered; names that are not an id are skipped and do not
    // appear among those left out.
    const QStringList images =
        folder.entryList({QStringLiteral("*.png")}, QDir::Files | QDir::System, QDir::NoSort);
    for (const QString &name : images) {
        const auto id = parseUuid(name.chopped(4));
        if (!id)
            continue;
        const QString annotationsFile = QFileInfo(annotationsPath(*id)).fileName();
        QString why;
        // The checks run in order: image readable, annotation file present, annotation file
        // parses. Only the first failure is recorded for a capture.
        if (!readPng(imagePath(*id))) {
            why = QCoreApplication::translate("CaptureHistoryStore",
                                              "%1: the image could not be read")
                      .arg(name);
        } else if (!QFileInfo::exists(annotationsPath(*id))) {
            why = QCoreApplication::translate("CaptureHistoryStore",
                                              "%1: its annotation file %2 is missing")
                      .arg(name, annotationsFile);
        } else if (const auto annotations = readBounded(annotationsPath(*id), maxAnnotationBytes);
                   !annotations || !annotationJson::fromBytes(*annotations)) {
            why = QCoreApplication::translate("CaptureHistoryStore",
                                              "%1: its annotation file %2 could not be read")
                      .arg(name, annotationsFile);
        }
        if (!why.isEmpty()) {
            leftOut << why;
            continue;
        }
        // The image file's modification time, in UTC, stands in for the lost capture date.
        found.push_back({*id, QFileInfo(imagePath(*id)).lastModified().toUTC()});
    }
    std::sort(found.begin(), found.end(),
              [](const Found &a, const Found &b) { return a.modified > b.modified; });
    // Only the keepCount newest captures are listed again.
    if (found.size() > std::size_t(keepCount))
        found.resize(keepCount);
    std::vector<Row> rows;
    for (const Found &capture : found) {
        Row row;
        row.id = capture.id;
        // The index keeps whole seconds.
        row.createdAt = capture.modified.addMSecs(-capture.modified.time().msec());
        rows.push_back(std::move(row));
    }

    // Empty when nothing was left out. Otherwise it is appended after a space to whichever notice
    // is sent.
    const QString skipped =
        leftOut.isEmpty()
            ? QString()
            : QLatin1Char(' ') + QCoreApplication::translate("CaptureHistoryStore",
                                                             "These captures were not listed and "
                                                             "were left in place: %1.")
                                     .arg(leftOut.join(QStringLiteral("; ")));
    const auto aside = files::moveAside(indexPath());
    if (!aside) {
        // The bad index stays, so it is not written over: the rows live for this read only.
        fileNotices::report(indexPath(),
                            QCoreApplication::translate(
                                "CaptureHistoryStore",
                                "The capture history could not be read (%1), and it could not "
                                "be moved aside: %2")
                                    .arg(problem.message(), aside.error().message()) +
                                skipped);
        return rows;
    }
    // The notice names the moved file and counts the rows found, using the translator's plural
    // form.
    fileNotices::report(*aside, QCoreApplication::translate(
                                    "CaptureHistoryStore",
                                    "The capture history could not be read (%1); it was kept as "
                                    "“%2” and %n capture(s) found on disk were listed again.",
                                    nullptr, int(rows.size()))
                                        .arg(problem.message(), *aside) +
                                    skipped);
    // The rebuilt index has no point sizes, titles or summaries.
    writeIndex(rows);
    return rows;
}

void CaptureHistoryStore::writeIndex(std::vector<Row> rows) const
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (Row &row : rows) {
        row.tags.reset();
        array.push_back(row.encode());
    }
    // The index is compact JSON on one line. Invalid UTF-8 in a title is replaced rather than
    // thrown on.
    const std::string text = array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    writeFile(indexPath(), QByteArray(text.data(), qsizetype(text.size())));
}

void CaptureHistoryStore::saveNow(const CaptureShot &shot) const
{
    if (!ensureFolder())
        return;
    // Image and annotations go first, so the row never names a file that is not complete.
    if (const auto png = ExportService::pngData(shot.image))
        writeFile(imagePath(shot.id), *png);
    writeAnnotations(shot.id, shot.annotations);

    // Any row with the same id is dropped and the new one put first, so saving again moves a
    // capture to the top.
    std::vector<Row> rows = readIndex();
    std::erase_if(rows, [&](const Row &row) { return row.id == shot.id; });
    Row row;
    row.id = shot.id;
    // An index row without a readable date would make the whole index unreadable.
    row.createdAt = shot.createdAt.isValid() ? shot.createdAt : m_now();
    // The point size comes from the image's own size, which readImage later compares against the
    // bitmap.
    row.pointWidth = shot.image.size().width;
    row.pointHeight = shot.image.size().height;
    row.title = nonEmpty(shot.title);
    row.summary = nonEmpty(shot.summary);
    rows.insert(rows.begin(), std::move(row));
    writeIndex(std::move(rows));
    // Sweeping after each save applies the retention and count limits to the new index.
    sweep();
}

void CaptureHistoryStore::sweep() const
{
    const QDir folder(m_folder);
    // Hidden files are listed too, so temporary files with a leading dot are also seen.
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    // A write cut short by a crash leaves its temporary file; nothing else writes here while a
    // job runs, so every such file is dead.
    for (const QString &name : names) {
        if (files::isAtomicWriteLeftover(name))
            QFile::remove(folder.filePath(name));
    }

    std::vector<Row> rows = readIndex();
    const std::size_t before = rows.size();
    // The cutoff lies retentionDays before now. Row times are compared with it as instants,
    // whatever zone each is in.
    const QDateTime cutoff = m_now().toLocalTime().addDays(-retentionDays());
    // A cutoff the calendar cannot give drops nothing for age.
    if (cutoff.isValid())
        std::erase_if(rows, [&](const Row &row) { return row.createdAt < cutoff; });
    if (isEnabled() && rows.size() > std::size_t(keepCount))
        rows.resize(keepCount);
    // When no row was dropped, neither the index nor any capture file is touched.
    if (rows.size() == before)
        return;
    QSet<QUuid> kept;
    for (const Row &row : rows)
        kept.insert(row.id);
    writeIndex(std::move(rows));

    // The names were listed before the rewrite. Each PNG or JSON named by an id without a kept row
    // is removed, and index.json is spared because its name is not an id.
    for (const QString &name : names) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        const QStringView extension = QStringView(name).mid(dot + 1);
        if (extension != u"png" && extension != u"json")
            continue;
        const auto id = parseUuid(name.left(dot));
        if (id && !kept.contains(*id))
            QFile::remove(folder.filePath(name));
    }
}

std::vector<CaptureShot> CaptureHistoryStore::performLoad() const
{
    sweep();
    std::vector<CaptureShot> shots;
    QSet<QUuid> seen;
    // The index is read after the sweep, so expired rows are never loaded.
    for (const Row &row : readIndex()) {
        // Our writer never repeats an id; a list that did would confuse every view of it.
        if (seen.contains(row.id))
            continue;
        seen.insert(row.id);
        // A capture whose image fails is left out. Missing annotations only give an empty list.
        auto image = readImage(row);
        if (!image)
            continue;
        shots.push_back(CaptureShot{
            .id = row.id,
            .image = std::move(*image),
            .createdAt = row.createdAt,
            .annotations = readAnnotations(row.id),
            .filePath = imagePath(row.id),
            .title = row.title.value_or(QString()),
            .summary = row.summary.value_or(QString()),
        });
    }
    return shots;
}

std::optional<Image> CaptureHistoryStore::readImage(const Row &row) const
{
    const auto bitmap = readPng(imagePath(row.id));
    if (!bitmap)
        return std::nullopt;
    if (const auto points = row.pointSize()) {
        // The stored point size is used only when both axes agree with the pixels within the scale
        // bounds.
        const double scaleX = bitmap->width() / points->width;
        const double scaleY = bitmap->height() / points->height;
        if (scaleX >= minPixelScale && scaleX <= maxPixelScale && scaleY >= minPixelScale &&
            scaleY <= maxPixelScale)
            return Image::withPointSize(*bitmap, *points);
    }
    // Without a believable point size, each pixel counts as one point.
    return Image::fromQImage(*bitmap, 1);
}

std::vector<Annotation> CaptureHistoryStore::readAnnotations(const QUuid &id) const
{
    // A missing, oversized or unparsable file gives an empty list, as if the capture had no
    // markup.
    const auto bytes = readBounded(annotationsPath(id), maxAnnotationBytes);
    if (!bytes)
        return {};
    auto list = annotationJson::fromBytes(*bytes);
    if (!list)
        return {};
    return std::move(list).value();
}

void CaptureHistoryStore::writeAnnotations(const QUuid &id,
                                           const std::vector<Annotation> &annotations) const
{
    // If the markup cannot be encoded, the file on disk keeps its previous contents.
    const auto bytes = annotationJson::toBytes(annotations);
    if (!bytes)
        return;
    // No folder is made here: after clear() an update writes nothing.
    writeFile(annotationsPath(id), *bytes);
}

bool CaptureHistoryStore::ensureFolder() const
{
    // Only the parent is made here; the folder itself comes from ensurePrivateFolder with its own
    // permissions.
    QDir().mkpath(QFileInfo(m_folder).absolutePath());
    // A folder of ours left open to others by an earlier version is closed, not abandoned.
    const auto ensured = files::ensurePrivateFolder(m_folder, files::OpenFolder::close);
    if (!ensured)
        fileNotices::report(m_folder, QCoreApplication::translate("CaptureHistoryStore",
                                                                  "The capture history could not "
                                                                  "be saved: %1")
                                          .arg(ensured.error().message()));
    return bool(ensured);
}

bool CaptureHistoryStore::writeFile(const QString &path, const QByteArray &bytes) const
{
    // The write is atomic, so a crash leaves the old file or a temporary leftover that sweep
    // removes.
    if (auto written = files::writeAtomically(path, bytes); !written) {
        // A file that silently stops being saved loses the user's history; say so once.
        fileNotices::report(path, QCoreApplication::translate("CaptureHistoryStore",
                                                              "The capture history could not be "
                                                              "saved: %1")
                                      .arg(written.error().message()));
        return false;
    }
    // The folder is closed to others already; the files are kept private as well.
    ::chmod(QFile::encodeName(path).constData(), 0600);
    return true;
}

} // namespace vintrel
