/*
 * Checks when LocalAIDiscovery searches for a model copy and how it publishes what a scan finds.
 * The fixture forces the hardware check on and hands the discovery a small catalog and a scan from
 * ScriptedScans, whose calls run on worker threads and block until the test releases them by start
 * index. Releasing scans in a chosen order shows that repeated requests share one scan, and that a
 * scan abandoned by restart leaves the result alone whether it ends before or after the new one.
 */
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Intelligence/Model/LocalAIHardware.h"

#include "ModelTestEnvironment.h"
#include "support/DrainEvents.h"
#include "support/QtPrinters.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// Scans that answer only when the test lets them, each with its own answer.
class ScriptedScans {
public:
    // Each call takes the next index in start order, records the folder it was given and wakes
    // waiters, then blocks until its own index or all scans are released. It records the cancel
    // flag it sees on return and answers what was scripted for its index, or nullopt when nothing
    // was.
    LocalAIDiscovery::Scan scan()
    {
        return [this](const QString &own, const std::atomic<bool> &cancelled) {
            std::unique_lock lock(m_mutex);
            const int index = m_started++;
            m_owns.push_back(own);
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_releasedAll || m_released.contains(index); });
            m_sawCancel.push_back(cancelled.load());
            return m_answers.value(index);
        };
    }
    // The answer is read only after release, so it may be scripted after the scan has started, but
    // it must come before the release.
    void answer(int index, std::optional<QString> folder)
    {
        std::lock_guard lock(m_mutex);
        m_answers.insert(index, folder);
    }
    void release(int index)
    {
        std::lock_guard lock(m_mutex);
        m_released.insert(index);
        m_changed.notify_all();
    }
    void releaseAll()
    {
        std::lock_guard lock(m_mutex);
        m_releasedAll = true;
        m_changed.notify_all();
    }
    // Every returning scan appends one cancel flag, so equal counts mean that no scan is still
    // blocked.
    bool allReturned()
    {
        std::lock_guard lock(m_mutex);
        return int(m_sawCancel.size()) == m_started;
    }
    int started()
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    std::vector<bool> sawCancel()
    {
        std::lock_guard lock(m_mutex);
        return m_sawCancel;
    }
    // Releases everything so that no worker stays blocked on this object after it is gone.
    ~ScriptedScans() { releaseAll(); }

private:
    // m_mutex guards every field below; m_changed is the one condition that blocked scans wait on
    // and that starts and releases signal.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
    QSet<int> m_released;
    bool m_releasedAll = false;
    QMap<int, std::optional<QString>> m_answers;
    std::vector<QString> m_owns;
    std::vector<bool> m_sawCancel;
};

class LocalAIDiscoveryTest : public ::testing::Test {
protected:
    LocalAIDiscoveryTest() { LocalAIHardware::setAppleSiliconForTesting(true); }
    ~LocalAIDiscoveryTest() override
    {
        // All scans are released before the wait, since a blocked scan would never return.
        m_scans.releaseAll();
        // The scans run on worker threads and reach into this fixture until they return.
        waitFor([&] { return m_scans.allReturned(); });
        LocalAIHardware::setAppleSiliconForTesting(std::nullopt);
    }

    // Members are built in this order, so m_discovery is created last from the catalog and scan
    // above it; the destructor body waits for the scans before any member is destroyed.
    ModelTestEnvironment m_environment;
    const LocalAICatalog m_catalog = smallCatalog();
    ScriptedScans m_scans;
    LocalAIDiscovery m_discovery{LocalAIDiscovery::Setup{m_catalog, m_scans.scan()}};
};

} // namespace

TEST_F(LocalAIDiscoveryTest, SearchesOnlyWhenTheModelCanRunAndIsMissing)
{
    // With the hardware check off, no search starts.
    LocalAIHardware::setAppleSiliconForTesting(false);
    m_discovery.searchIfMissing();
    EXPECT_FALSE(m_discovery.isSearching());
    LocalAIHardware::setAppleSiliconForTesting(true);

    // Two calls in a row start one scan; its answer is published when it ends.
    m_scans.answer(0, QStringLiteral("/copies/one"));
    m_discovery.searchIfMissing();
    m_discovery.searchIfMissing();
    EXPECT_TRUE(m_discovery.isSearching());
    ASSERT_TRUE(waitFor([&] { return m_scans.started() == 1; }));
    m_scans.release(0);
    ASSERT_TRUE(waitFor([&] { return !m_discovery.isSearching(); }));
    EXPECT_EQ(m_discovery.found(), QStringLiteral("/copies/one"));
    EXPECT_EQ(m_scans.started(), 1);

    // With the model installed, a search clears what was found and scans nothing.
    writeModel(m_catalog, m_catalog.installDirectory(m_environment.modelsFolder()));
    m_discovery.searchIfMissing();
    EXPECT_EQ(m_discovery.found(), std::nullopt);
    EXPECT_FALSE(m_discovery.isSearching());
    // Drains queued events so that any scan the call might have posted gets its chance to start
    // before the count is checked.
    drainEvents();
    EXPECT_EQ(m_scans.started(), 1);
}

TEST_F(LocalAIDiscoveryTest, AnAbandonedScanNeverPublishes)
{
    m_scans.answer(0, QStringLiteral("/copies/stale"));
    m_scans.answer(1, QStringLiteral("/copies/fresh"));
    m_discovery.searchIfMissing();
    ASSERT_TRUE(waitFor([&] { return m_scans.started() == 1; }));

    // restart abandons the blocked first scan, clears what was found and starts scan index 1 at
    // once.
    m_discovery.restart();
    EXPECT_TRUE(m_discovery.isSearching());
    EXPECT_EQ(m_discovery.found(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return m_scans.started() == 2; }));

    // The fresh scan ends first; the abandoned one ends later and must change nothing.
    m_scans.release(1);
    ASSERT_TRUE(waitFor([&] { return !m_discovery.isSearching(); }));
    m_scans.release(0);
    ASSERT_TRUE(waitFor([&] { return m_scans.sawCancel().size() == 2; }));
    drainEvents();
    EXPECT_EQ(m_discovery.found(), QStringLiteral("/copies/fresh"));
    // Flags are stored in return order: the fresh scan returned first with no cancel, and the
    // abandoned one saw its cancel flag set.
    EXPECT_EQ(m_scans.sawCancel(), (std::vector<bool>{false, true}));

    // clearFound empties the result without starting a new search.
    m_discovery.clearFound();
    EXPECT_EQ(m_discovery.found(), std::nullopt);
    EXPECT_FALSE(m_discovery.isSearching());
}

TEST_F(LocalAIDiscoveryTest, AnAbandonedScanEndingFirstLeavesTheNewOneSearching)
{
    m_discovery.searchIfMissing();
    ASSERT_TRUE(waitFor([&] { return m_scans.started() == 1; }));
    m_discovery.restart();
    ASSERT_TRUE(waitFor([&] { return m_scans.started() == 2; }));
    // Only the abandoned scan ends: the new one still runs and nothing is published.
    m_scans.answer(0, QStringLiteral("/copies/stale"));
    m_scans.release(0);
    // The test waits until the abandoned scan has returned, then drains events so that its answer
    // has every chance to arrive before the checks.
    ASSERT_TRUE(waitFor([&] { return m_scans.sawCancel().size() == 1; }));
    drainEvents();
    EXPECT_TRUE(m_discovery.isSearching());
    EXPECT_EQ(m_discovery.found(), std::nullopt);
}
