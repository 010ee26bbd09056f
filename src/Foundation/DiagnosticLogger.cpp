#include "Foundation/DiagnosticLogger.h"

#include "Foundation/Files.h"

#include "Foundation/SharedInstance.h"

#include "Foundation/AppSupport.h"
#include "Foundation/PreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <vector>

namespace vintrel {

namespace {
const QString enabledKey = QStringLiteral("diagnosticsEnabled");
}

DiagnosticLogger::DiagnosticLogger()
    : DiagnosticLogger(Setup{nullptr, &AppSupport::logs, &QDateTime::currentDateTime})
{
}

DiagnosticLogger::DiagnosticLogger(Setup setup)
    : m_setup(std::move(setup)), m_queue(QStringLiteral("app.vintrel.capture.log"))
{
}

PreferenceStore &DiagnosticLogger::preferences() const
{
    return m_setup.preferences ? *m_setup.preferences : PreferenceStore::shared();
}

bool DiagnosticLogger::isEnabled() const
{
    const QVariant stored = preferences().object(enabledKey);
    return stored.metaType().id() == QMetaType::Bool ? stored.toBool() : true;
}

void DiagnosticLogger::setEnabled(bool enabled)
{
    preferences().setBool(enabledKey, enabled);
}

DiagnosticLogger::~DiagnosticLogger()
{
    m_queue.sync([this] { writeRepeats(); });
}

void DiagnosticLogger::write(const QString &message)
{
    if (!isEnabled())
        return;
    // The timestamp is the moment of the call, not of the write.
    m_queue.async([this, moment = m_setup.clock(), message] { take(moment, message); });
}

void DiagnosticLogger::waitUntilWritten()
{
    m_queue.sync([this] { writeRepeats(); });
}

void DiagnosticLogger::take(const QDateTime &moment, const QString &message)
{
    if (m_last && *m_last == message) {
        // The count shows soon, whether or not anything else comes; a flood that goes on
        // shows as one count every few seconds.
        if (m_repeats++ == 0) {
            m_queue.asyncAfter(repeatCountSeconds, [this, run = ++m_run] {
                if (run == m_run)
                    writeRepeats();
            });
        }
        m_lastRepeat = moment;
        return;
    }
    writeRepeats();
    m_last = message;
    append(formatLine(moment, message));
}

void DiagnosticLogger::writeRepeats()
{
    if (m_repeats == 0 || !m_last)
        return;
    // The message again, cut short: the line above may have gone to an earlier piece.
    constexpr qsizetype most = 200;
    const QString message = m_last->size() <= most ? *m_last : m_last->left(most) + u'…';
    append(formatLine(
        m_lastRepeat,
        m_repeats == 1 ? QStringLiteral("Repeated once more: %1").arg(message)
                       : QStringLiteral("Repeated %1 more times: %2").arg(m_repeats).arg(message)));
    m_repeats = 0;
}

void DiagnosticLogger::append(const QString &line)
{
    const QString folder = m_setup.folder();
    QDir().mkpath(folder);
    // The day is taken now, at write time, in local time.
    const QDate day = m_setup.clock().toLocalTime().date();
    const QString path = QDir(folder).filePath(fileName(day));
    const QByteArray bytes = line.toUtf8();
    const QFileInfo file(path);
    bool begun = !file.exists();
    if (!begun && file.isFile() && !file.isSymLink() && file.size() > 0 &&
        file.size() + bytes.size() > m_setup.maxFileBytes)
        begun = setAside(folder, day, path);
    // A new file, or the first line of this run: older files may have to make room.
    if (begun || !m_prunedOnce) {
        m_prunedOnce = true;
        prune(folder, path);
    }
    // File errors cost only this line; there is nowhere better to report them. Whatever is
    // not a regular file there (a FIFO, say) is refused at once rather than waited on.
    static_cast<void>(files::appendRegular(path, bytes));
}

namespace {

// One of our log files: a day's file or one of its pieces.
struct LogFile {
    QString path;
    QDate day;
    int piece; // 0 for the day's own file, which comes after its pieces
    qint64 size;
};

std::vector<LogFile> logFilesIn(const QString &folder)
{
    // Made at each call, which is rare: the last lines of a run are written while the process
    // ends, when a static one may already be gone.
    const QRegularExpression pattern(
        QStringLiteral("^vintrel-(\\d{4}-\\d{2}-\\d{2})(?:\\.(\\d{1,9}))?\\.log$"));
    std::vector<LogFile> found;
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const auto match = pattern.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink())
            continue;
        const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            continue;
        found.push_back({entry.filePath(), day, match.captured(2).toInt(), entry.size()});
    }
    std::sort(found.begin(), found.end(), [](const LogFile &a, const LogFile &b) {
        if (a.day != b.day)
            return a.day < b.day;
        // The pieces in the order they were set aside, the day's own file last.
        const auto rank = [](int piece) { return piece == 0 ? INT_MAX : piece; };
        return rank(a.piece) < rank(b.piece);
    });
    return found;
}

} // namespace

bool DiagnosticLogger::setAside(const QString &folder, const QDate &day, const QString &path)
{
    int piece = 0;
    for (const LogFile &file : logFilesIn(folder)) {
        if (file.day == day)
            piece = std::max(piece, file.piece);
    }
    const QString aside = QDir(folder).filePath(pieceName(day, piece + 1));
    // Should the name be taken after all, the day's file goes on growing rather than replace
    // what is there; the next line tries again.
    return files::renameUnlessTaken(path, aside).ok();
}

void DiagnosticLogger::prune(const QString &folder, const QString &keep)
{
    // Room is kept for the file being written to fill up.
    const std::vector<LogFile> files = logFilesIn(folder);
    qint64 total = m_setup.maxFileBytes;
    for (const LogFile &file : files) {
        if (file.path != keep)
            total += file.size;
    }
    for (const LogFile &file : files) {
        if (total <= m_setup.maxFolderBytes)
            break;
        if (file.path != keep && QFile::remove(file.path))
            total -= file.size;
    }
}

QString DiagnosticLogger::formatLine(const QDateTime &moment, const QString &message)
{
    QString escaped;
    escaped.reserve(message.size());
    for (const QChar c : message) {
        switch (c.unicode()) {
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\0':
            escaped += QStringLiteral("\\0");
            break;
        case u'\t':
            escaped += c;
            break;
        case 0x2028:
        case 0x2029:
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            // Other control characters (a terminal's escapes among them) are shown, not
            // passed on raw.
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return moment.toUTC().toString(Qt::ISODate) + QStringLiteral("  ") + escaped +
           QLatin1Char('\n');
}

QString DiagnosticLogger::fileName(const QDate &day)
{
    return QStringLiteral("vintrel-%1.log").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString DiagnosticLogger::pieceName(const QDate &day, int piece)
{
    return QStringLiteral("vintrel-%1.%2.log")
        .arg(day.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(piece);
}

namespace {
SharedInstance<DiagnosticLogger> &diagnosticLoggerSlot()
{
    static SharedInstance<DiagnosticLogger> instance(
        [] { return std::make_shared<DiagnosticLogger>(); });
    return instance;
}
} // namespace

DiagnosticLogger &DiagnosticLogger::shared()
{
    return diagnosticLoggerSlot().get();
}

void DiagnosticLogger::setSharedForTesting(std::shared_ptr<DiagnosticLogger> instance)
{
    diagnosticLoggerSlot().replace(std::move(instance));
}

} // namespace vintrel
