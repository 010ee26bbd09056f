#pragma once

#include "Foundation/Binding.h"

#include <QWidget>

class QSlider;
class QGraphicsOpacityEffect;

namespace vintrel {

class DesignText;

// One slider row of the backdrop panel: a title 64 points wide, a slider over the row's range
// and the value as text. The slider has `steps` positions mapped evenly onto the range; moving
// it writes the binding at once, with no begin or end of editing. The row keeps no value of its
// own: refresh() reads the binding and places the slider and the text, so a value the owner
// adjusted (or one beyond the range) shows as stored. GUI thread only.
class BackdropSliderRow : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        percent, // the value times 100, rounded, and "%"; dims when disabled
        value,   // the value rounded and the suffix; never disabled
    };

    static constexpr int steps = 1000;

    BackdropSliderRow(const QString &title, Binding<double> value, double minimum, double maximum,
                      Kind kind, const QString &suffix = {}, QWidget *parent = nullptr);

    // A disabled percent row keeps showing its value, in the tertiary style, at 55 % opacity.
    void setRowEnabled(bool enabled);
    bool isRowEnabled() const { return m_enabled; }
    void refresh();

    QSlider *slider() const { return m_slider; }
    QString valueText() const;

    // The slider position of a value, held to the ends of the range.
    static int position(double value, double minimum, double maximum);
    static double value(int position, double minimum, double maximum);
    // "30%" for 0.3, "13%" for 0.125: halves round away from zero.
    static QString percentText(double value);
    // "16" for 15.5, then the suffix.
    static QString valueText(double value, const QString &suffix);

private:
    void moved(int position);

    Binding<double> m_value;
    const double m_minimum;
    const double m_maximum;
    const Kind m_kind;
    const QString m_suffix;
    bool m_enabled = true;
    DesignText *m_title;
    QSlider *m_slider;
    DesignText *m_valueLabel;
    QGraphicsOpacityEffect *m_dimming;
};

} // namespace vintrel
