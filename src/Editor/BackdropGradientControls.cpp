/*
 * Builds the gradient editor: two colour chips side by side, with the preset swatches in a grid
 * under them. The chips and swatches read the style through the Setup functions and keep no copy.
 * Because of that, refresh() only has to refresh the chips and repaint the swatches. A swatch
 * press passes its preset to Setup::choose. swatch() indexes m_swatches by case position, which
 * matches because the constructor appends swatches in allCases order.
 */
#include "Editor/BackdropGradientControls.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Editor/BackdropColorChip.h"
#include "Foundation/EnumTable.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace vintrel {

namespace {

constexpr int swatchSide = 28;
// Swatches per grid row: index / perRow picks the row and index % perRow the column.
constexpr int perRow = 4;

class PresetSwatch : public QAbstractButton {
public:
    PresetSwatch(FrameGradientPreset preset, std::function<bool(FrameGradientPreset)> isSelected)
        : m_preset(preset), m_isSelected(std::move(isSelected))
    {
        setObjectName(rawText(preset));
        // The raw value is the object name, and its capitalised form is both the tooltip and the
        // accessible name.
        setToolTip(BackdropGradientControls::capitalized(rawText(preset)));
        setAccessibleName(toolTip());
        setCursor(Qt::PointingHandCursor);
        setFixedSize(swatchSide, swatchSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorPair pair = colors(m_preset);
        const QRectF bounds(rect());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
        gradient.setColorAt(0, pair.first);
        gradient.setColorAt(1, pair.second);
        painter.fillPath(continuousCorners::roundedRect(bounds, 8), gradient);
        // A selected swatch gets a 2-point accent ring drawn inside its bounds. Any other swatch
        // gets a 0.5-point hairline at 12% of the primary colour.
        if (m_isSelected(m_preset))
            continuousCorners::strokeInside(painter, bounds, 8, 2, designContext::accent(this));
        else
            continuousCorners::strokeInside(
                painter, bounds, 8, 0.5, DesignColors::primary(designContext::scheme(this), 0.12));
    }

private:
    const FrameGradientPreset m_preset;
    std::function<bool(FrameGradientPreset)> m_isSelected;
};

} // namespace

BackdropGradientControls::BackdropGradientControls(Setup setup, QWidget *parent)
    : QWidget(parent), m_start(new BackdropColorChip(std::move(setup.start), setup.startHex)),
      m_end(new BackdropColorChip(std::move(setup.end), setup.endHex))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Equal stretch, so the two chips split the row's width evenly.
    chips->addWidget(m_start, 1);
    chips->addWidget(m_end, 1);
    column->addLayout(chips);

    auto *presets = new QGridLayout;
    presets->setSpacing(8);
    int index = 0;
    for (const FrameGradientPreset preset : allCases<FrameGradientPreset>()) {
        auto *swatch = new PresetSwatch(preset, setup.isSelected);
        connect(swatch, &QAbstractButton::clicked, this,
                [choose = setup.choose, preset] { choose(preset); });
        m_swatches.push_back(swatch);
        // For example, the sixth preset (index 5) lands in row 1, column 1.
        presets->addWidget(swatch, index / perRow, index % perRow);
        ++index;
    }
    // An empty stretching column after the last swatch column takes the spare width. This keeps
    // the swatches packed to the left, 8 points apart.
    presets->setColumnStretch(perRow, 1);
    column->addLayout(presets);
}

void BackdropGradientControls::refresh()
{
    m_start->refresh();
    m_end->refresh();
    for (QAbstractButton *swatch : m_swatches)
        swatch->update();
}

QAbstractButton *BackdropGradientControls::swatch(FrameGradientPreset preset) const
{
    return m_swatches[caseIndex(preset)];
}

QString BackdropGradientControls::capitalized(const QString &raw)
{
    // Lower-cased first, so "DUSK" and "dusk" both become "Dusk".
    QString result = raw.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (wordStart && c.isLetter())
            c = c.toUpper();
        // Only whitespace starts a new word. For example, "deep-sea" becomes "Deep-sea", and "2nd"
        // stays "2nd" because its first character is not a letter.
        wordStart = c.isSpace();
    }
    return result;
}

} // namespace vintrel
