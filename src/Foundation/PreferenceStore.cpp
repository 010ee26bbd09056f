#include "Foundation/PreferenceStore.h"

#include "Foundation/SharedInstance.h"

#include "Foundation/AppSupport.h"
#include "Foundation/Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace vintrel {

namespace {

using Json = nlohmann::json;

// A preferences file is small; anything far larger is not one of ours.
constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

const char *typeName(QMetaType::Type type)
{
    switch (type) {
    case QMetaType::Bool:
        return "boolean";
    case QMetaType::LongLong:
        return "integer";
    case QMetaType::Double:
        return "floating";
    case QMetaType::QString:
        return "text";
    case QMetaType::QByteArray:
        return "bytes";
    default:
        return "list";
    }
}

// Brings a value to the one form the store keeps for its type, or returns an invalid
// QVariant when the store cannot keep it.
QVariant normalized(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QVariant::fromValue(value.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return {};
        return QVariant::fromValue(qint64(number));
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        return std::isfinite(number) ? QVariant(number) : QVariant();
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString &text : value.toStringList())
            list.append(text);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant &element : value.toList()) {
            QVariant kept = normalized(element);
            if (!kept.isValid())
                return {};
            list.append(std::move(kept));
        }
        return list;
    }
    default:
        return {};
    }
}

Json encode(const QVariant &value)
{
    Json entry;
    const auto type = QMetaType::Type(value.metaType().id());
    entry["type"] = typeName(type);
    switch (type) {
    case QMetaType::Bool:
        entry["value"] = value.toBool();
        break;
    case QMetaType::LongLong:
        entry["value"] = std::int64_t(value.toLongLong());
        break;
    case QMetaType::Double:
        entry["value"] = value.toDouble();
        break;
    case QMetaType::QString:
        entry["value"] = value.toString().toStdString();
        break;
    case QMetaType::QByteArray:
        entry["value"] = value.toByteArray().toBase64().toStdString();
        break;
    default: {
        Json list = Json::array();
        for (const QVariant &element : value.toList())
            list.push_back(encode(element));
        entry["value"] = std::move(list);
    }
    }
    return entry;
}

// One typed entry back to a value; invalid when the entry is malformed.
QVariant decode(const Json &entry, int depth = 0)
{
    if (!entry.is_object() || depth > 32)
        return {};
    const auto type = entry.find("type");
    const auto value = entry.find("value");
    if (type == entry.end() || value == entry.end() || !type->is_string())
        return {};
    const std::string &name = type->get_ref<const std::string &>();
    if (name == "boolean" && value->is_boolean())
        return value->get<bool>();
    if (name == "integer" && value->is_number_integer()) {
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            return {};
        return QVariant::fromValue(qint64(value->get<std::int64_t>()));
    }
    if (name == "floating" && value->is_number())
        return value->get<double>();
    if (name == "text" && value->is_string())
        return QString::fromStdString(value->get_ref<const std::string &>());
    if (name == "bytes" && value->is_string()) {
        const auto decoded =
            QByteArray::fromBase64Encoding(QByteArray::fromStdString(value->get<std::string>()),
                                           QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? QVariant(*decoded) : QVariant();
    }
    if (name == "list" && value->is_array()) {
        QVariantList list;
        for (const Json &element : *value) {
            QVariant kept = decode(element, depth + 1);
            if (!kept.isValid())
                return {};
            list.append(std::move(kept));
        }
        return list;
    }
    return {};
}

// Keeps the bad file beside the original, under a name no earlier copy has taken.
void keepCopyOfBadFile(const QString &path, const QByteArray &content)
{
    const QFileInfo info(path);
    const QString copyPath = info.dir().filePath(
        QStringLiteral("%1.corrupt-%2")
            .arg(info.fileName(),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    auto copy = Files::createExclusive(copyPath);
    if (copy)
        (*copy)->write(content);
    qWarning().noquote() << "The preferences file" << path
                         << "could not be read in full; a copy was kept as" << copyPath;
}

} // namespace

PreferenceStore::PreferenceStore(QString filePath)
    : m_filePath(std::move(filePath)), m_queue(QStringLiteral("app.vintrel.preferences"))
{
    load();
}

PreferenceStore::~PreferenceStore()
{
    m_queue.drain();
}

void PreferenceStore::load()
{
    QFile file(m_filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    if (file.size() > maximumFileSize) {
        keepCopyOfBadFile(m_filePath, file.read(maximumFileSize));
        return;
    }
    const QByteArray content = file.readAll();
    const Json document =
        Json::parse(content.constData(), content.constData() + content.size(), nullptr, false);
    if (!document.is_object()) {
        keepCopyOfBadFile(m_filePath, content);
        return;
    }
    bool complete = true;
    for (const auto &[key, entry] : document.items()) {
        QVariant value = decode(entry);
        if (value.isValid())
            m_values.insert(QString::fromStdString(key), std::move(value));
        else
            complete = false;
    }
    // The good entries are kept; the next write drops the bad ones, so keep them aside.
    if (!complete)
        keepCopyOfBadFile(m_filePath, content);
}

QVariant PreferenceStore::object(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

bool PreferenceStore::boolValue(const QString &key) const
{
    const QVariant value = object(key);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        return text == u"true" || text == u"yes" || text == u"1";
    }
    default:
        return false;
    }
}

qint64 PreferenceStore::integerValue(const QString &key) const
{
    const QVariant value = object(key);
    double number = 0;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        number = value.toDouble();
        break;
    case QMetaType::QString: {
        bool ok = false;
        const qint64 whole = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return whole;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
        break;
    }
    default:
        return 0;
    }
    // Outside the 64-bit range nothing converts.
    if (!std::isfinite(number) || std::abs(number) >= 9.2e18)
        return 0;
    return qint64(number);
}

double PreferenceStore::doubleValue(const QString &key) const
{
    const QVariant value = object(key);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? number : 0;
    }
    default:
        return 0;
    }
}

std::optional<QString> PreferenceStore::string(const QString &key) const
{
    const QVariant value = object(key);
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QByteArray> PreferenceStore::data(const QString &key) const
{
    const QVariant value = object(key);
    if (value.metaType().id() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QStringList> PreferenceStore::stringArray(const QString &key) const
{
    const QVariant value = object(key);
    if (value.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant &element : value.toList()) {
        if (element.metaType().id() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

void PreferenceStore::setBool(const QString &key, bool value)
{
    store(key, value);
}

void PreferenceStore::setInteger(const QString &key, qint64 value)
{
    store(key, QVariant::fromValue(value));
}

void PreferenceStore::setDouble(const QString &key, double value)
{
    if (std::isfinite(value))
        store(key, value);
}

void PreferenceStore::setString(const QString &key, const QString &value)
{
    store(key, value);
}

void PreferenceStore::setData(const QString &key, const QByteArray &value)
{
    store(key, value);
}

void PreferenceStore::setStringArray(const QString &key, const QStringList &value)
{
    store(key, normalized(value));
}

bool PreferenceStore::setObject(const QString &key, const QVariant &value)
{
    QVariant kept = normalized(value);
    if (!kept.isValid())
        return false;
    store(key, std::move(kept));
    return true;
}

void PreferenceStore::remove(const QString &key)
{
    store(key, QVariant());
}

void PreferenceStore::store(const QString &key, QVariant value)
{
    QMutexLocker lock(&m_mutex);
    if (value.isValid())
        m_values.insert(key, std::move(value));
    else
        m_values.remove(key);
    // Writes that come in quick succession share one save of the latest values.
    if (m_savePending)
        return;
    m_savePending = true;
    m_queue.async([this] { save(); });
}

void PreferenceStore::save()
{
    Json document = Json::object();
    {
        QMutexLocker lock(&m_mutex);
        m_savePending = false;
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            document[it.key().toStdString()] = encode(it.value());
    }
    const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    const auto written = Files::writeAtomically(m_filePath, QByteArray::fromStdString(text));
    if (!written)
        qWarning().noquote() << "Preferences were not saved:" << written.error().message;
}

QString PreferenceStore::defaultFilePath()
{
    return QDir(AppSupport::config()).filePath(QStringLiteral("preferences.json"));
}

namespace {
SharedInstance<PreferenceStore> &sharedInstance()
{
    static SharedInstance<PreferenceStore> instance(
        [] { return std::make_shared<PreferenceStore>(PreferenceStore::defaultFilePath()); });
    return instance;
}
} // namespace

PreferenceStore &PreferenceStore::shared()
{
    return sharedInstance().get();
}

void PreferenceStore::setSharedForTesting(std::shared_ptr<PreferenceStore> instance)
{
    sharedInstance().replace(std::move(instance));
}

} // namespace vintrel
