/*
 * Backs the static cache with one function-local Store, whose mutex guards every lookup, insert
 * and test helper.
 */
#include "Intelligence/Translation/TranslateCache.h"

#include <QHash>

#include <mutex>

namespace vintrel {

namespace {

struct Store {
    std::mutex mutex;
    QHash<QString, TranslateResult> entries;
};

Store &store()
{
    static Store instance;
    return instance;
}

} // namespace

std::optional<TranslateResult> TranslateCache::lookup(const QString &key)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    const auto found = s.entries.constFind(key);
    if (found == s.entries.constEnd())
        return std::nullopt;
    // The result is copied into the optional while the lock is held.
    return *found;
}

void TranslateCache::insert(const QString &key, const TranslateResult &result)
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    // The check runs before inserting. At 41 entries the store empties and then holds only the new
    // one, even when the key was already present.
    if (s.entries.size() > capacity)
        s.entries.clear();
    s.entries.insert(key, result);
}

qsizetype TranslateCache::sizeForTesting()
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    return s.entries.size();
}

void TranslateCache::clearForTesting()
{
    Store &s = store();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

} // namespace vintrel
