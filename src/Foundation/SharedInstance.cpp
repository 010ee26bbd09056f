#include "Foundation/SharedInstance.h"

#include <QCoreApplication>

#include <optional>
#include <vector>

namespace vintrel::sharedInstances {

namespace {

struct Made {
    std::function<void()> drop;
    bool tiedToApplication = false;
};

// The defaults in the order they were made.
struct Registry {
    std::mutex mutex;
    std::vector<Made> made;
    bool watchingApplication = false;

    // The last one made, or nothing; taken out, so its drop runs outside the lock.
    std::optional<Made> takeLast(bool tiedOnly)
    {
        std::lock_guard lock(mutex);
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            if (tiedOnly && !it->tiedToApplication)
                continue;
            Made last = std::move(*it);
            made.erase(std::next(it).base());
            return last;
        }
        return std::nullopt;
    }
    void dropEach(bool tiedOnly)
    {
        // A destructor may make another default, which is then dropped in turn.
        while (auto last = takeLast(tiedOnly))
            last->drop();
    }
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// Drops what belongs to the application, from its destructor while it still stands: its event
// dispatcher still runs, so an object that ends work on another thread (a network manager
// with a request under way) can still end it.
void dropTiedToApplication()
{
    registry().dropEach(true);
    std::lock_guard lock(registry().mutex);
    registry().watchingApplication = false;
}

} // namespace

void dropAll()
{
    registry().dropEach(false);
}

namespace detail {

void remember(std::function<void()> drop, bool tiedToApplication)
{
    Registry &r = registry();
    bool watch = false;
    {
        std::lock_guard lock(r.mutex);
        r.made.push_back({std::move(drop), tiedToApplication});
        watch = tiedToApplication && !r.watchingApplication;
        if (watch)
            r.watchingApplication = true;
    }
    // Without a quit (a test's application simply goes), what belongs to the application goes
    // with it.
    if (watch && QCoreApplication::instance()) {
        qAddPostRoutine(&dropTiedToApplication);
    } else if (watch) {
        std::lock_guard lock(r.mutex);
        r.watchingApplication = false;
    }
}

} // namespace detail

} // namespace vintrel::sharedInstances
