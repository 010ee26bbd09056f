#pragma once

#include "Foundation/SerialQueue.h"

#include <QByteArray>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

// The user's preferences: a JSON file that keeps each value's type, so a stored Boolean
// stays apart from a stored number or text. Values are Boolean, integer (64-bit), floating
// (finite double), text, bytes, or a list of such values nested at most maximumListDepth deep.
//
// Safe to use from any thread. A write is seen by the next read at once; the file follows on
// a background queue, written atomically. The file is read without ever waiting (see
// files::readRegular). Something that is not a regular file, or a file over 16 MiB, reads as
// empty and is moved aside whole as `preferences.json.corrupt-<UTC time>`. A file that cannot
// be understood (not JSON, a raw NUL byte) reads as empty; a file with malformed entries (a
// list nested too deep among them) keeps the others. Either is copied beside itself first, so
// nothing is lost, and then replaced at once by what was read, so the next start finds a
// sound file and makes no second copy. Each of these is reported through fileNotices.
//
// Only what reads back exactly is stored: a setter refuses, storing nothing and returning
// false, a key or text that is not valid UTF-16 (an unpaired surrogate), a floating number
// that is not finite, a list nested deeper than the loader reads, and a value over
// maximumValueSize. Texts and keys keep a
// leading U+FEFF.
//
// Changes are announced per key by `changed`, always on the thread of the application object
// (the GUI thread): a write made on another thread is announced there later, queued.
class PreferenceStore : public QObject {
    Q_OBJECT

public:
    explicit PreferenceStore(QString filePath);
    ~PreferenceStore() override;
    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    const QString &filePath() const { return m_filePath; }

    // The stored value with its type (Bool, LongLong, Double, QString, QByteArray or
    // QVariantList), or an invalid QVariant.
    QVariant object(const QString &key) const;
    bool contains(const QString &key) const { return object(key).isValid(); }
    // False when missing. Numbers are true unless 0; texts "true", "yes" and "1" are true.
    bool boolValue(const QString &key) const;
    // 0 when missing or not convertible. Fractions are cut toward zero.
    qint64 integerValue(const QString &key) const;
    // 0 when missing or not convertible.
    double doubleValue(const QString &key) const;
    // Only a stored text; nothing for a missing value or another type.
    std::optional<QString> string(const QString &key) const;
    // Only stored bytes.
    std::optional<QByteArray> data(const QString &key) const;
    // Only a stored list whose every element is text.
    std::optional<QStringList> stringArray(const QString &key) const;

    // Each setter returns whether the value was stored; see the class comment for what is
    // refused. A refused write leaves the key as it was.
    bool setBool(const QString &key, bool value);
    bool setInteger(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setString(const QString &key, const QString &value);
    bool setData(const QString &key, const QByteArray &value);
    bool setStringArray(const QString &key, const QStringList &value);
    // Stores any value of the supported types (QStringList and 32-bit numbers included);
    // false, storing nothing, for any other type.
    bool setObject(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Waits until every write so far has reached the file.
    void flush() { m_queue.drain(); }

    // Calls `callback` on the GUI thread after each change of `key`, until `context` or the
    // store is destroyed. The callback reads the store for the value. Disconnect the returned
    // connection to stop earlier.
    QMetaObject::Connection follow(const QString &key, const QObject *context,
                                   std::function<void()> callback);

    // `$XDG_CONFIG_HOME/Vintrel/preferences.json`.
    static QString defaultFilePath();
    static PreferenceStore &shared();
    // Replaces the shared store (tests point it at a temporary file); null restores the
    // default file.
    static void setSharedForTesting(std::shared_ptr<PreferenceStore> store);

    // How deep lists may nest: the loader reads no deeper, so the setters store no deeper.
    static constexpr int maximumListDepth = 32;
    // How large one value may be: its texts' characters, its bytes, and eight for each number,
    // Boolean and list entry, together. Settings are small; a larger value is refused by the
    // setters and dropped by the loader like any malformed entry, so no one key can make
    // every save slow.
    static constexpr qint64 maximumValueSize = qint64(1) << 20;
    // The size of a value as maximumValueSize counts it.
    static qint64 valueSize(const QVariant &value);

signals:
    // A write changed the value under `key` (its type or its value), or `remove` took it
    // away; the new value is visible to reads when this is emitted. Writes that store what
    // was already there announce nothing.
    void changed(const QString &key);

private:
    void load();
    bool store(const QString &key, QVariant value);
    // Call with m_mutex held.
    void scheduleSave();
    void announce(const QString &key);
    void save();

    const QString m_filePath;
    mutable QMutex m_mutex;
    QVariantMap m_values;
    bool m_savePending = false;
    // Declared last so that it drains, running any pending save, before the rest goes.
    SerialQueue m_queue;
};

} // namespace vintrel
