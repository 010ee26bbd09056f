#pragma once

#include "Foundation/PreferenceRules.h"
#include "Foundation/PreferenceStore.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <string_view>
#include <utility>

namespace vintrel {

// One preference key with its rule, declared once in a table of keys and read, written and
// followed through it, so no key is spelled twice:
//
//     namespace historyPreferenceKeys {
//     inline constexpr Preference<preference::Flag> enabled{"historyEnabled", {.fallback = true}};
//     }
//     historyPreferenceKeys::enabled.value();   // the shared store
//     historyPreferenceKeys::enabled.follow(this, [this](bool on) { ... });
//
// The key is ASCII. Every member is safe from any thread, as the store is; the overloads
// without a store use PreferenceStore::shared() at the time of the call.
template <preference::Rule R> class Preference {
public:
    using Rule = R;
    using Value = typename R::Value;

    constexpr Preference(std::string_view key, R rule) : m_key(key), m_rule(rule) {}

    QString key() const { return QString::fromLatin1(m_key.data(), qsizetype(m_key.size())); }
    const R &rule() const { return m_rule; }

    // Never fails: the rule turns anything unreadable into the default.
    Value value() const { return value(PreferenceStore::shared()); }
    Value value(const PreferenceStore &store) const { return m_rule.read(store, key()); }

    // False, storing nothing, when the rule or the store refuses the value.
    bool set(const Value &value) const { return set(PreferenceStore::shared(), value); }
    bool set(PreferenceStore &store, const Value &value) const
    {
        return m_rule.write(store, key(), value);
    }

    // Back to the default: the key is no longer stored.
    void remove() const { remove(PreferenceStore::shared()); }
    void remove(PreferenceStore &store) const { store.remove(key()); }

    // Calls `callback` with the value read through the rule, on the GUI thread after each
    // change of the key, until `context` or the store is destroyed (PreferenceStore::follow).
    QMetaObject::Connection follow(const QObject *context,
                                   std::function<void(const Value &)> callback) const
    {
        return follow(PreferenceStore::shared(), context, std::move(callback));
    }
    QMetaObject::Connection follow(PreferenceStore &store, const QObject *context,
                                   std::function<void(const Value &)> callback) const
    {
        // The store outlives the connection it owns, so the reference stays good.
        return store.follow(key(), context, [&store, self = *this, callback = std::move(callback)] {
            callback(self.value(store));
        });
    }

private:
    std::string_view m_key;
    R m_rule;
};

// Keys that share a prefix and a rule, one per member name (a hotkey per command, say):
// the key of member "region" in the family "hotkey_" is "hotkey_region".
template <preference::Rule R> class PreferenceFamily {
public:
    using Rule = R;
    using Value = typename R::Value;

    constexpr PreferenceFamily(std::string_view prefix, R rule) : m_prefix(prefix), m_rule(rule) {}

    QString key(const QString &member) const { return prefix() + member; }
    // Whether a key (as PreferenceStore::changed carries it) belongs to the family.
    bool owns(const QString &key) const { return key.startsWith(prefix()); }

    Value value(const QString &member) const
    {
        return m_rule.read(PreferenceStore::shared(), key(member));
    }
    bool set(const QString &member, const Value &value) const
    {
        return m_rule.write(PreferenceStore::shared(), key(member), value);
    }
    void remove(const QString &member) const { PreferenceStore::shared().remove(key(member)); }

private:
    QString prefix() const
    {
        return QString::fromLatin1(m_prefix.data(), qsizetype(m_prefix.size()));
    }

    std::string_view m_prefix;
    R m_rule;
};

} // namespace vintrel
