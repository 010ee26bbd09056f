#pragma once

#include "Foundation/Scheduler.h"
#include "Platform/DisplayServer.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

namespace vintrel {

// The panels of one pick, one per screen, in screen order, owned by a picker's controller.
// Closing hides them on the owner's behalf (PickerPanel::dismiss drops their content and
// pixels) and keeps them a while as spares: a pick soon after on the same screens reuses them,
// and with them their windows' backing stores, which are costly to make afresh. Spares that
// no pick wants within `spareLifetime` are deleted. GUI thread only.
template <typename Panel> class PanelSet {
public:
    static constexpr double spareLifetime = 30; // seconds

    PanelSet() : m_context(std::make_unique<QObject>()) {}
    ~PanelSet()
    {
        // Panels left when the application is gone were taken down with it.
        if (!QCoreApplication::instance())
            return;
        for (const QPointer<Panel> &panel : m_panels)
            delete panel.data();
        for (const QPointer<Panel> &panel : m_spares)
            delete panel.data();
    }
    PanelSet(const PanelSet &) = delete;
    PanelSet &operator=(const PanelSet &) = delete;

    // A spare made for this screen, readied for a new pick; null when there is none.
    Panel *reuse(const ScreenInfo &screen, bool translucent)
    {
        for (auto it = m_spares.begin(); it != m_spares.end(); ++it) {
            Panel *panel = it->data();
            if (panel && panel->fits(screen, translucent)) {
                m_spares.erase(it);
                panel->rearm();
                return panel;
            }
        }
        return nullptr;
    }
    void add(Panel *panel) { m_panels.emplace_back(panel); }
    bool isEmpty() const { return m_panels.empty(); }
    int size() const { return int(m_panels.size()); }
    Panel *front() const { return m_panels.empty() ? nullptr : m_panels.front().data(); }

    // The panels of the pick, still alive.
    std::vector<Panel *> live() const
    {
        std::vector<Panel *> panels;
        for (const QPointer<Panel> &panel : m_panels) {
            if (panel)
                panels.push_back(panel);
        }
        return panels;
    }
    void showAll() const
    {
        for (Panel *panel : live())
            panel->show();
    }
    // Hides every panel and keeps it as a spare; returns their X windows, to wait until they
    // are gone from the screen.
    std::vector<uint32_t> closeAll()
    {
        std::vector<uint32_t> ids;
        for (Panel *panel : live()) {
            ids.push_back(panel->xWindow());
            panel->dismiss();
            m_spares.emplace_back(panel);
        }
        m_panels.clear();
        m_release =
            Scheduler::shared().after(spareLifetime, m_context.get(), [this] { releaseSpares(); });
        return ids;
    }
    // Deletes the spares, as when the screens changed.
    void releaseSpares()
    {
        m_release.cancel();
        for (const QPointer<Panel> &panel : m_spares) {
            if (panel)
                panel->deleteLater();
        }
        m_spares.clear();
    }
    int spareCount() const { return int(m_spares.size()); }

private:
    std::vector<QPointer<Panel>> m_panels;
    std::vector<QPointer<Panel>> m_spares;
    std::unique_ptr<QObject> m_context; // ends the release with the set
    ScopedTask m_release;
};

} // namespace vintrel
