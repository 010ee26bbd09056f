/*
 * Shows a bound colour as a rounded swatch and edits it through one QColorDialog at a time. A
 * click runs openDialog(), which either brings the open dialog forward or makes a new one wired to
 * pick(). pick() writes an opaque colour to the binding and repaints, and paintEvent() reads the
 * binding back.
 */
#include "Editor/ColorWell.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"

#include <QPainter>

namespace vintrel {

ColorWell::ColorWell(Binding<QColor> color, QWidget *parent)
    : QAbstractButton(parent), m_color(std::move(color))
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &ColorWell::openDialog);
}

ColorWell::~ColorWell()
{
    // The dialog has no parent, so destroying the well would not take it down. QPointer is null
    // once the dialog has closed and deleted itself.
    if (m_dialog)
        m_dialog->deleteLater();
}

void ColorWell::pick(const QColor &color)
{
    if (!color.isValid())
        return;
    QColor opaque = color;
    // Alpha is forced to 255, so a colour with any transparency is stored opaque.
    opaque.setAlpha(255);
    m_color.set(opaque);
    QWidget::update();
}

void ColorWell::openDialog()
{
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    const QColor original = m_color.get();
    // A top-level dialog, not a child: the panel may sit in a popover that hides.
    auto *dialog = new QColorDialog(original);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    dialog->setWindowTitle(tr("Colors"));
    connect(dialog, &QColorDialog::currentColorChanged, this, &ColorWell::pick);
    connect(dialog, &QColorDialog::colorSelected, this, &ColorWell::pick);
    connect(dialog, &QDialog::rejected, this, [this, original] { pick(original); });
    m_dialog = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void ColorWell::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(continuousCorners::roundedRect(bounds, 7), m_color.get());
    continuousCorners::strokeInside(painter, bounds, 7, isDown() ? 1.5 : 0.75,
                                    DesignColors::primary(scheme, 0.22));
}

} // namespace vintrel
