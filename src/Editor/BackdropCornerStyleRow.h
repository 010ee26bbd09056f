#pragma once

#include "Rendering/BackdropPresets.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

namespace vintrel {

// The four corner styles as tiles sharing one row, 6 points apart, each at least 32 points
// high and showing the style's symbol, with the style's label as its tooltip. The selected
// style's tile is tinted with the accent. Pressing a tile reports its style. GUI thread only.
class BackdropCornerStyleRow : public QWidget {
    Q_OBJECT
public:
    BackdropCornerStyleRow(std::function<FrameCornerStyle()> selected,
                           std::function<void(FrameCornerStyle)> choose, QWidget *parent = nullptr);

    void refresh();
    // The tile of a style; its object name is the style's label.
    QAbstractButton *tile(FrameCornerStyle style) const;

private:
    std::vector<QAbstractButton *> m_tiles;
};

} // namespace vintrel
