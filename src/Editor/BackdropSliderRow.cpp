/*
 * A titled slider row bound to a double value through a Binding. The slider works in integers from
 * 0 to steps, and position() and value() map them linearly onto the row's minimum and maximum. A
 * user move runs moved(), which writes the binding and then refresh(). refresh() reads the binding
 * back and sets the slider under a signal blocker, so placing it never re-enters moved().
 * setRowEnabled dims percent rows through a graphics opacity effect and tertiary text tones.
 */
#include "Editor/BackdropSliderRow.h"

#include "Design/Controls/DesignText.h"
#include "Design/Tokens/DesignFont.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

// The whole row's opacity while disabled, applied through m_dimming.
constexpr qreal disabledOpacity = 0.55;

} // namespace

BackdropSliderRow::BackdropSliderRow(const QString &title, Binding<double> value, double minimum,
                                     double maximum, Kind kind, const QString &suffix,
                                     QWidget *parent)
    : QWidget(parent), m_value(std::move(value)), m_minimum(minimum), m_maximum(maximum),
      m_kind(kind), m_suffix(suffix),
      m_title(
          new DesignText(title, designFont::system(12, QFont::Medium), DesignText::Tone::primary)),
      m_slider(new QSlider(Qt::Horizontal)),
      m_valueLabel(new DesignText(QString(), designFont::system(12, QFont::DemiBold),
                                  DesignText::Tone::secondary)),
      m_dimming(new QGraphicsOpacityEffect(this))
{
    setObjectName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_title->setFixedWidth(64);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    m_slider->setRange(0, steps);
    m_slider->setAccessibleName(title);
    // A continuous slider: every step reaches the binding as it happens.
    m_slider->setTracking(true);
    row->addWidget(m_slider, 1, Qt::AlignVCenter);
    // Percent labels get 4 more points than value labels.
    m_valueLabel->setFixedWidth(kind == Kind::percent ? 40 : 36);
    m_valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_valueLabel, 0, Qt::AlignVCenter);

    m_dimming->setOpacity(disabledOpacity);
    m_dimming->setEnabled(false);
    setGraphicsEffect(m_dimming);

    connect(m_slider, &QSlider::valueChanged, this, &BackdropSliderRow::moved);
    refresh();
}

void BackdropSliderRow::setRowEnabled(bool enabled)
{
    // Only percent rows are ever dimmed.
    enabled = enabled || m_kind == Kind::value;
    // Unchanged state returns early, so repeated calls from the panel's refresh cost nothing.
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    m_slider->setEnabled(enabled);
    m_title->setTone(enabled ? DesignText::Tone::primary : DesignText::Tone::tertiary);
    m_valueLabel->setTone(enabled ? DesignText::Tone::secondary : DesignText::Tone::tertiary);
    m_dimming->setEnabled(!enabled);
}

void BackdropSliderRow::refresh()
{
    const double current = m_value.get();
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(position(current, m_minimum, m_maximum));
    }
    m_valueLabel->setText(m_kind == Kind::percent ? percentText(current)
                                                  : valueText(current, m_suffix));
}

QString BackdropSliderRow::valueText() const
{
    return m_valueLabel->text();
}

void BackdropSliderRow::moved(int position)
{
    m_value.set(value(position, m_minimum, m_maximum));
    // The owner may have held the value elsewhere (a padding floor): show what it kept.
    refresh();
}

int BackdropSliderRow::position(double value, double minimum, double maximum)
{
    // An empty or inverted range, or a NaN value, puts the slider at 0. Example: 0.3 on 0..1 gives
    // 300, and 1.2 is held to 1000.
    if (!(maximum > minimum) || std::isnan(value))
        return 0;
    const double fraction = std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
    return int(std::lround(fraction * steps));
}

double BackdropSliderRow::value(int position, double minimum, double maximum)
{
    // Example: position 250 on 0..80 gives 20. Positions outside 0..steps are held to the ends
    // first.
    return minimum + (maximum - minimum) * double(std::clamp(position, 0, steps)) / steps;
}

QString BackdropSliderRow::percentText(double value)
{
    // Adding 0.0 turns a rounded negative zero (say from -0.004) into positive zero, so the text
    // reads "0%", not "-0%".
    return QString::number(std::round(value * 100) + 0.0, 'f', 0) + QLatin1Char('%');
}

QString BackdropSliderRow::valueText(double value, const QString &suffix)
{
    // The same zero handling as percentText, so -0.2 reads "0", not "-0".
    return QString::number(std::round(value) + 0.0, 'f', 0) + suffix;
}

} // namespace vintrel
