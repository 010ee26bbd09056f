#include "Editor/InstrumentDivider.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"

#include <QPainter>

namespace vintrel {

InstrumentDivider::InstrumentDivider(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("divider"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InstrumentDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // One device pixel: the half-point hairline of a denser screen.
    painter.fillRect(QRectF(6, 0, 1, 18), DesignColors::primary(designContext::scheme(this), 0.12));
}

} // namespace vintrel
