/*
 * Keeps the preferences as typed QVariants in a map guarded by m_mutex, filled by load() in the
 * constructor. Every setter reaches store(), mostly through normalized(), which brings each
 * accepted type to one form: all integers become LongLong, a QStringList becomes a QVariantList.
 * store() checks the key and the size, replaces the entry under the lock, and schedules one
 * background save on m_queue. Getters read one value through object() and either convert it
 * leniently (Boolean and numbers) or answer only on an exact type match. announce() emits
 * `changed` on the store's own thread, queuing it there when the write came from elsewhere.
 */
#include "Foundation/PreferenceStore.h"

#include "Foundation/SharedInstance.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vintrel {

namespace {

// Brings a value to the one form the store keeps for its type, or returns an invalid
// QVariant when the store cannot keep it so that it reads back exactly.
QVariant normalized(const QVariant &value, int depth = 0)
{
    // Each list level passes depth + 1 to its elements, so an element at depth 33 makes the whole
    // value invalid, the same limit decode applies when reading the file.
    if (depth > PreferenceStore::maximumListDepth)
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        // A 32-bit int 5 and a qint64 5 both end up as LongLong 5, so setObject and setInteger
        // store the same thing and sameValue finds them equal.
        return QVariant::fromValue(value.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // 2^63 has no qint64 form, so it is refused rather than wrapped to a negative number.
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return {};
        return QVariant::fromValue(qint64(number));
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // A Float is widened to double; NaN and infinity are refused.
        return std::isfinite(number) ? QVariant(number) : QVariant();
    }
    case QMetaType::QString: {
        // An unpaired surrogate has no UTF-8 form; it would be written as "?".
        QString text = value.toString();
        return text.isValidUtf16() ? QVariant(std::move(text)) : QVariant();
    }
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString &text : value.toStringList())
            list.append(text);
        // The texts are rewrapped at the same depth, so the QVariantList branch checks each one
        // for surrogates and a QStringList stores exactly like an equal QVariantList.
        return normalized(list, depth);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant &element : value.toList()) {
            QVariant kept = normalized(element, depth + 1);
            // One refused element refuses the whole list, so a list is never stored in part.
            if (!kept.isValid())
                return {};
            list.append(std::move(kept));
        }
        return list;
    }
    default:
        // Every other type (a map, a date, an invalid QVariant) is refused.
        return {};
    }
}

// Two normalized values are the same when type and value agree; QVariant's own comparison
// would take true for 1.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType().id() != QMetaType::QVariantList)
        return a == b;
    const QVariantList first = a.toList();
    const QVariantList second = b.toList();
    // The four-iterator std::equal returns false for lists of different lengths, and recursing
    // through sameValue keeps a nested true apart from a nested 1.
    return std::equal(first.cbegin(), first.cend(), second.cbegin(), second.cend(), sameValue);
}

} // namespace

PreferenceStore::PreferenceStore(QString filePath)
    : m_filePath(std::move(filePath)), m_queue(QStringLiteral("app.vintrel.preferences"))
{
    // The first use may come from a worker thread; the announcements belong to the GUI thread.
    if (const QCoreApplication *app = QCoreApplication::instance();
        app && thread() != app->thread())
        moveToThread(app->thread());
    // load() inserts into m_values without the lock; it runs inside the constructor, before any
    // other thread can reach the object.
    load();
}

PreferenceStore::~PreferenceStore()
{
    // A queued save reads m_values, m_mutex and m_filePath, so it has to finish before they are
    // destroyed.
    m_queue.drain();
}

QVariant PreferenceStore::object(const QString &key) const
{
    // value() gives an invalid QVariant for a missing key, and the copy is taken while the lock is
    // held.
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

bool PreferenceStore::boolValue(const QString &key) const
{
    const QVariant value = object(key);
    // For example LongLong 0 gives false, Double 0.5 gives true, and the text " Yes " gives true
    // after trimming and lowering; bytes and lists give false.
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
        // Whole-number text is parsed as an integer first, so "9007199254740993" keeps digits a
        // double would round; only text like "-2.9" falls through to the double path and becomes
        // -2.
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
        // Text that parses to a non-finite number gives 0, the same as text that does not parse.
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
    // normalized stores every string list as a QVariantList, so that is the type checked; ["a", 1]
    // gives nothing, an empty list gives an empty QStringList.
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

bool PreferenceStore::setBool(const QString &key, bool value)
{
    // A bool, a qint64 and a QByteArray are already in stored form, so these setters skip
    // normalized.
    return store(key, value);
}

bool PreferenceStore::setInteger(const QString &key, qint64 value)
{
    return store(key, QVariant::fromValue(value));
}

bool PreferenceStore::setDouble(const QString &key, double value)
{
    // normalized here turns a non-finite double into an invalid value, which store refuses.
    return store(key, normalized(value));
}

bool PreferenceStore::setString(const QString &key, const QString &value)
{
    return store(key, normalized(value));
}

bool PreferenceStore::setData(const QString &key, const QByteArray &value)
{
    return store(key, value);
}

bool PreferenceStore::setStringArray(const QString &key, const QStringList &value)
{
    // The list is turned into a QVariantList and each text checked for unpaired surrogates.
    return store(key, normalized(value));
}

bool PreferenceStore::setObject(const QString &key, const QVariant &value)
{
    return store(key, normalized(value));
}

void PreferenceStore::remove(const QString &key)
{
    bool removed = false;
    {
        QMutexLocker lock(&m_mutex);
        removed = m_values.remove(key) > 0;
        scheduleSave();
    }
    // The signal is emitted only after the lock is released: m_mutex is not recursive, so a
    // directly connected slot that reads the store would otherwise block on it.
    if (removed)
        announce(key);
}

// Stores a normalized value; an invalid one (refused by normalized) stores nothing.
qint64 PreferenceStore::valueSize(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString().size();
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        // Each list counts eight for itself plus its elements, so ["ab", true] counts 8 + 2 + 8 =
        // 18; texts count UTF-16 code units.
        qint64 size = 8;
        for (const QVariant &element : value.toList())
            size += valueSize(element);
        return size;
    }
    default:
        return 8;
    }
}

bool PreferenceStore::store(const QString &key, QVariant value)
{
    // An invalid value is one normalized refused; a text of 1048577 characters is over
    // maximumValueSize and is refused too.
    if (!value.isValid() || !key.isValidUtf16() || valueSize(value) > maximumValueSize)
        return false;
    bool changed = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto existing = m_values.constFind(key);
        // Storing true over a stored true leaves changed false: the entry is still replaced and a
        // save scheduled, but nothing is announced.
        changed = existing == m_values.cend() || !sameValue(*existing, value);
        m_values.insert(key, std::move(value));
        scheduleSave();
    }
    if (changed)
        announce(key);
    return true;
}

void PreferenceStore::scheduleSave()
{
    // Writes that come in quick succession share one save of the latest values.
    if (m_savePending)
        return;
    // save() clears the flag under the lock before copying the map, so a write that lands after
    // the copy schedules a save of its own.
    m_savePending = true;
    // The lambda holds a raw this; the destructor drains the queue, so the save runs before the
    // object goes.
    m_queue.async([this] { save(); });
}

void PreferenceStore::announce(const QString &key)
{
    // The constructor moved the store to the application's thread when an application object
    // existed, so thread() is normally the GUI thread.
    if (QThread::currentThread() == thread())
        emit changed(key);
    else
        QMetaObject::invokeMethod(
            this, [this, key] { emit changed(key); }, Qt::QueuedConnection);
}

QMetaObject::Connection PreferenceStore::follow(const QString &key, const QObject *context,
                                                std::function<void()> callback)
{
    // Every follower receives every change and filters by key itself; with the default automatic
    // connection, the lambda runs in the thread of context.
    return connect(this, &PreferenceStore::changed, context,
                   [key, callback = std::move(callback)](const QString &changedKey) {
                       if (changedKey == key)
                           callback();
                   });
}

namespace {
SharedInstance<PreferenceStore> &preferenceStoreSlot()
{
    // The function-local static is built once, on the first call, with thread-safe initialisation.
    static SharedInstance<PreferenceStore> instance(
        [] { return std::make_shared<PreferenceStore>(PreferenceStore::defaultFilePath()); });
    return instance;
}
} // namespace

PreferenceStore &PreferenceStore::shared()
{
    return preferenceStoreSlot().get();
}

void PreferenceStore::setSharedForTesting(std::shared_ptr<PreferenceStore> instance)
{
    preferenceStoreSlot().replace(std::move(instance));
}

} // namespace vintrel
