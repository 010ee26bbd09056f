#pragma once

#include <QCoreApplication>
#include <QPointer>

#include <cstdint>
#include <vector>

namespace vintrel {

// The panels of one pick, one per screen, in screen order. A controller owns them through
// this set: closing hides them on the owner's behalf and lets Qt delete them once the event
// that closed them is done. GUI thread only.
template <typename Panel> class PanelSet {
public:
    PanelSet() = default;
    ~PanelSet()
    {
        // Panels left when the application is gone were taken down with it.
        if (!QCoreApplication::instance())
            return;
        for (const QPointer<Panel> &panel : m_panels)
            delete panel.data();
    }
    PanelSet(const PanelSet &) = delete;
    PanelSet &operator=(const PanelSet &) = delete;

    void add(Panel *panel) { m_panels.emplace_back(panel); }
    bool isEmpty() const { return m_panels.empty(); }
    int size() const { return int(m_panels.size()); }
    Panel *front() const { return m_panels.empty() ? nullptr : m_panels.front().data(); }

    // The panels still alive.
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
    // Hides and drops every panel; returns their X windows, to wait until they are gone.
    std::vector<uint32_t> closeAll()
    {
        std::vector<uint32_t> ids;
        for (Panel *panel : live()) {
            ids.push_back(panel->xWindow());
            panel->dismiss();
            panel->deleteLater();
        }
        m_panels.clear();
        return ids;
    }

private:
    std::vector<QPointer<Panel>> m_panels;
};

} // namespace vintrel
