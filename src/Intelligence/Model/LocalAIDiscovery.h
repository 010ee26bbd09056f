#pragma once

#include "Intelligence/Model/LocalAICatalog.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

// Tells the interface that a complete copy of the on-device model already lies elsewhere on
// this computer. When the model is not installed (and the computer can run it), it runs the
// scanner on a worker thread and publishes the folder it finds.
//
// Lives on the GUI thread; every member is called there and returns at once. A scan abandoned
// by `restart()` ends on its own and publishes nothing: only the scan this object still holds
// may set `found` and `isSearching`.
class LocalAIDiscovery : public QObject {
    Q_OBJECT
public:
    // The search itself: the own install folder to leave out, and a flag to poll.
    using Scan = std::function<std::optional<QString>(const QString &ownInstall,
                                                      const std::atomic<bool> &cancelled)>;

    struct Setup {
        // None: the shared catalogue at construction.
        std::optional<LocalAICatalog> catalog;
        // Empty: the scanner with its default options.
        Scan scan;
    };

    explicit LocalAIDiscovery(QObject *parent = nullptr);
    explicit LocalAIDiscovery(Setup setup, QObject *parent = nullptr);
    ~LocalAIDiscovery() override;

    static LocalAIDiscovery &shared();
    // Null brings back a default one, made on next use.
    static void setSharedForTesting(std::shared_ptr<LocalAIDiscovery> discovery);

    // The folder of a complete copy outside the own install folder.
    const std::optional<QString> &found() const { return m_found; }
    // True while a scan started by this object runs.
    bool isSearching() const { return m_isSearching; }

    // Starts a scan when the computer can run the model, the model is not installed and no
    // scan runs; clears `found` when the model is installed.
    void searchIfMissing();
    // Abandons a running scan, clears `found`, and searches again.
    void restart();
    void clearFound();

signals:
    // `found` or `isSearching` was set.
    void changed();

private:
    struct Task;

    void publish(const std::shared_ptr<Task> &task, std::optional<QString> found);
    void setState(std::optional<QString> found, bool searching);

    const LocalAICatalog m_catalog;
    const Scan m_scan;
    std::optional<QString> m_found;
    bool m_isSearching = false;
    std::shared_ptr<Task> m_task;
};

} // namespace vintrel
