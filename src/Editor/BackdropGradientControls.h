#pragma once

#include "Foundation/Binding.h"
#include "Rendering/BackdropPresets.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

namespace vintrel {

class BackdropColorChip;

// The gradient's two colours as chips side by side, and under them the eight preset swatches,
// two rows of four (one row of eight would not fit the panel), 8 points apart. A swatch shows
// the preset's two colours corner to corner, is ringed with the accent while it matches the
// gradient, and has the preset's capitalised name as its tooltip; pressing it reports the
// preset. GUI thread only.
class BackdropGradientControls : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        Binding<QColor> start;
        std::function<QString()> startHex;
        Binding<QColor> end;
        std::function<QString()> endHex;
        std::function<bool(FrameGradientPreset)> isSelected;
        std::function<void(FrameGradientPreset)> choose;
    };

    explicit BackdropGradientControls(Setup setup, QWidget *parent = nullptr);

    void refresh();
    BackdropColorChip *startChip() const { return m_start; }
    BackdropColorChip *endChip() const { return m_end; }
    // The swatch of a preset; its object name is the preset's raw value.
    QAbstractButton *swatch(FrameGradientPreset preset) const;

    // "Dusk" for dusk: the first letter of each word upper case, the rest lower case.
    static QString capitalized(const QString &raw);

private:
    BackdropColorChip *m_start;
    BackdropColorChip *m_end;
    std::vector<QAbstractButton *> m_swatches;
};

} // namespace vintrel
