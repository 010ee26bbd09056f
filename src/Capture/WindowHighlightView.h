#pragma once

#include "Capture/DisplaySnapshot.h"
#include "Capture/WindowCandidates.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace vintrel {

// The content of one window-picker panel: the screen's frozen picture, dimmed, with the window
// under the pointer cut out of the dimming, ringed in the accent colour and labelled with its
// title. A press picks the window under it; the pick is reported when that button comes up,
// so the release never reaches the window beneath.
//
// Geometry is in view points, origin at the bottom-left corner of the screen, y up. Only the
// parts around the old and the new highlighted window are repainted when it changes. GUI
// thread only.
class WindowHighlightView : public QWidget {
public:
    using Candidate = WindowCandidate;

    // `candidates`: the windows that touch this screen, front to back.
    WindowHighlightView(DisplaySnapshot snapshot, std::vector<Candidate> candidates,
                        QWidget *parent = nullptr);

    std::function<void(const Candidate &)> onPick;
    std::function<void()> onCancel;
    std::function<void()> onBecameActive;
    std::function<void()> onPainted;

    // A candidate's frame in view points.
    Rect viewRect(const Candidate &candidate) const;
    // Highlights the frontmost candidate under a view point; false when that did not change.
    bool updateHover(Point p);
    const std::optional<Candidate> &hover() const { return m_hover; }
    const std::vector<Candidate> &candidates() const { return m_candidates; }

    // Where the title pill of a highlighted rectangle goes, for a text of the given size: above
    // the window, else inside its top edge; kept 6 points from either side of the screen.
    static Rect titleFrame(Size text, const Rect &highlighted, Size bounds);
    // The title as drawn: one line, elided to fit the screen.
    QString shownTitle(const Candidate &candidate) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<Candidate> candidateAt(Point p) const;
    // What a highlight covers in widget coordinates: the ring and the title pill.
    QRegion highlightArea(const Candidate &candidate) const;
    QRectF widgetRect(const Rect &viewRect) const;
    Point viewPoint(QPointF local) const;
    Rect titleRect(const Candidate &candidate) const;

    DisplaySnapshot m_snapshot;
    std::vector<Candidate> m_candidates;
    std::optional<Candidate> m_hover;
    std::optional<Candidate> m_pressed;
};

} // namespace vintrel
