#pragma once

#include "Foundation/SerialQueue.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace vintrel {

// The user's preferences: a JSON file that keeps each value's type, so a stored Boolean
// stays apart from a stored number or text. Values are Boolean, integer (64-bit), floating
// (finite double), text, bytes, or a list of such values.
//
// Safe to use from any thread. A write is seen by the next read at once; the file follows on
// a background queue, written atomically. A file that cannot be understood reads as empty,
// stays as it is until the next write, and is copied beside itself first so nothing is lost.
class PreferenceStore {
public:
    explicit PreferenceStore(QString filePath);
    ~PreferenceStore();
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

    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    // A value that is not finite cannot be stored and leaves the key as it was.
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setData(const QString &key, const QByteArray &value);
    void setStringArray(const QString &key, const QStringList &value);
    // Stores any value of the supported types (QStringList and 32-bit numbers included);
    // false, storing nothing, for any other type.
    bool setObject(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Waits until every write so far has reached the file.
    void flush() { m_queue.drain(); }

    // `$XDG_CONFIG_HOME/Vintrel/preferences.json`.
    static QString defaultFilePath();
    static PreferenceStore &shared();
    // Replaces the shared store (tests point it at a temporary file); null restores the
    // default file.
    static void setSharedForTesting(std::shared_ptr<PreferenceStore> store);

private:
    void load();
    void store(const QString &key, QVariant value);
    void save();

    const QString m_filePath;
    mutable QMutex m_mutex;
    QVariantMap m_values;
    bool m_savePending = false;
    // Declared last so that it drains, running any pending save, before the rest goes.
    SerialQueue m_queue;
};

} // namespace vintrel
