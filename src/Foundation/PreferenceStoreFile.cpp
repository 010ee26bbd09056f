#include "Foundation/PreferenceStore.h"

#include "Foundation/AppSupport.h"
#include "Foundation/FileNotices.h"
#include "Foundation/Files.h"
#include "Foundation/Json.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <limits>

// The preferences file: one JSON object whose members are typed entries
// `{"type": …, "value": …}`, read once when the store opens and written whole after writes.
namespace vintrel {

namespace {

using Json = nlohmann::json;

// A preferences file is small; anything far larger is not one of ours.
constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

// The deepest file the store writes: the document, then for each list level an entry object
// and its value array, the innermost list (at maximumListDepth) empty. Anything deeper is a
// malformed entry, dropped alone.
constexpr int maximumFileDepth = 3 + 2 * PreferenceStore::maximumListDepth;

// UTF-8 to text as it stands: QString::fromUtf8 would drop a leading U+FEFF, and then a key
// or text would not read back as it was written.
QString textFromUtf8(const std::string &utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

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
    if (!entry.is_object() || depth > PreferenceStore::maximumListDepth)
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
        return textFromUtf8(value->get_ref<const std::string &>());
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

// Keeps the bad file beside the original, under a name no earlier copy has taken; false when
// no copy could be made.
bool keepCopyOfBadFile(const QString &path, const QByteArray &content)
{
    const QFileInfo info(path);
    const QString copyPath = info.dir().filePath(
        QStringLiteral("%1.corrupt-%2")
            .arg(info.fileName(), QDateTime::currentDateTimeUtc().toString(
                                      QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"))));
    auto copy = files::createExclusive(copyPath);
    if (!copy || (*copy)->write(content) != content.size() || !(*copy)->flush()) {
        fileNotices::report(path, QCoreApplication::translate("PreferenceStore",
                                                              "The settings file “%1” could not "
                                                              "be read in full, and no copy of "
                                                              "it could be kept.")
                                      .arg(path));
        return false;
    }
    fileNotices::report(copyPath,
                        QCoreApplication::translate("PreferenceStore",
                                                    "The settings file “%1” could not be read in "
                                                    "full; a copy was kept as “%2”.")
                            .arg(path, copyPath));
    return true;
}

// Moves a file that cannot be read at all (too large, or not a file) aside whole, so the next
// write finds the path free and nothing of it is lost.
void moveBadFileAside(const QString &path, const FileError &why)
{
    const auto aside = files::moveAside(path);
    if (!aside) {
        fileNotices::report(path, QCoreApplication::translate(
                                      "PreferenceStore",
                                      "The settings file could not be read (%1), and it could "
                                      "not be moved aside: %2")
                                      .arg(why.message(), aside.error().message()));
        return;
    }
    fileNotices::report(*aside, QCoreApplication::translate(
                                    "PreferenceStore",
                                    "The settings file could not be read (%1); it was kept as "
                                    "“%2”.")
                                    .arg(why.message(), *aside));
}

} // namespace

void PreferenceStore::load()
{
    auto read = files::readRegular(m_filePath, maximumFileSize);
    if (!read) {
        const FileError &error = read.error();
        if (error.kind == FileError::Kind::notRegular || error.kind == FileError::Kind::tooLarge)
            moveBadFileAside(m_filePath, error);
        else if (error.kind != FileError::Kind::missing)
            fileNotices::report(m_filePath, error.message());
        return;
    }
    const QByteArray content = std::move(read).value();
    // A NUL byte, text that is not JSON or not UTF-8 reads as nothing; a value nested too deep
    // is dropped like any other malformed entry.
    const auto document = json::parseDroppingDeep(content, maximumFileDepth);
    bool complete = document && document->is_object();
    if (complete) {
        for (const auto &[key, entry] : document->items()) {
            QVariant value = decode(entry);
            if (value.isValid() && valueSize(value) <= maximumValueSize)
                m_values.insert(textFromUtf8(key), std::move(value));
            else
                complete = false;
        }
    }
    if (complete)
        return;
    // The bad file is copied aside once, and what could be read replaces it at once, so the
    // next start finds a sound file. Without a copy the file stays as it is: nothing is lost.
    if (keepCopyOfBadFile(m_filePath, content))
        save();
}

void PreferenceStore::save()
{
    QVariantMap values;
    {
        // Only the copy is taken under the lock (it shares the data), so reads and writes on
        // other threads never wait for the encoding.
        QMutexLocker lock(&m_mutex);
        m_savePending = false;
        values = m_values;
    }
    Json document = Json::object();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        document[it.key().toStdString()] = encode(it.value());
    const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    const auto written = files::writeAtomically(m_filePath, QByteArray::fromStdString(text));
    if (!written)
        fileNotices::report(m_filePath, QCoreApplication::translate("PreferenceStore",
                                                                    "Settings were not saved: %1")
                                            .arg(written.error().message()));
}

QString PreferenceStore::defaultFilePath()
{
    return QDir(AppSupport::config()).filePath(QStringLiteral("preferences.json"));
}

} // namespace vintrel
