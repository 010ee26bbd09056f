#include "Foundation/DiagnosticLogger.h"

#include "Foundation/Files.h"

#include "Foundation/SharedInstance.h"

#include "Foundation/AppSupport.h"
#include "Foundation/PreferenceStore.h"

#include <QDir>
#include <QFile>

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

void DiagnosticLogger::write(const QString &message)
{
    if (!isEnabled())
        return;
    // The timestamp is the moment of the call, not of the write.
    m_queue.async([this, line = formatLine(m_setup.clock(), message)] { append(line); });
}

void DiagnosticLogger::append(const QString &line)
{
    const QString folder = m_setup.folder();
    QDir().mkpath(folder);
    // The day is taken now, at write time, in local time.
    const QString path = QDir(folder).filePath(fileName(m_setup.clock().toLocalTime().date()));
    // File errors cost only this line; there is nowhere better to report them. Whatever is
    // not a regular file there (a FIFO, say) is refused at once rather than waited on.
    static_cast<void>(files::appendRegular(path, line.toUtf8()));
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
        case u'\v':
        case u'\f':
        case 0x85:
        case 0x2028:
        case 0x2029:
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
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
