#pragma once

#include "Foundation/Binding.h"

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>

namespace vintrel {

// A 28-point square colour swatch bound to a colour. Clicking it opens the colour dialog
// without opacity; each colour the user moves to there is written to the binding as it is
// chosen, and cancelling the dialog writes back the colour the well had when it opened. The
// well keeps no colour of its own and repaints from the binding. GUI thread only.
class ColorWell : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 28;

    explicit ColorWell(Binding<QColor> color, QWidget *parent = nullptr);
    ~ColorWell() override;

    QColor color() const { return m_color.get(); }
    // Writes a colour as if it were chosen in the dialog.
    void pick(const QColor &color);
    // The dialog while it is open.
    QColorDialog *dialog() const { return m_dialog; }

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openDialog();

    Binding<QColor> m_color;
    QPointer<QColorDialog> m_dialog;
};

} // namespace vintrel
