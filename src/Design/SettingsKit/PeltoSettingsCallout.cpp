/*
 * Draws a tinted glass card of radius 16 with a symbol on the left and a bold title over a
 * wrapping detail beside it. The symbol widget keeps a pointer to its callout and asks it for the
 * image name and colour at every paint, so a tint function that reads the colour scheme is
 * followed without rebuilding the card.
 */
#include "Design/SettingsKit/PeltoSettingsCallout.h"

#include "Design/Controls/DesignText.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vintrel {

namespace {

// The symbol at 16 pt, one point down from the top of the texts.
class CalloutSymbol : public QWidget {
public:
    CalloutSymbol(const PeltoSettingsCallout *callout) : m_callout(callout)
    {
        // 19 tall for an 18-point symbol drawn one pixel down, so its bottom row still falls
        // inside the widget.
        setFixedSize(18, 19);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        peltoSymbols::paint(painter, m_callout->systemImage(), QRectF(0, 1, 18, 18),
                            m_callout->symbolColor());
    }

private:
    const PeltoSettingsCallout *m_callout;
};

} // namespace

PeltoSettingsCallout::PeltoSettingsCallout(const QString &title, const QString &detail,
                                           const QString &systemImage, Tint tint, QWidget *parent)
    : PeltoGlassSurface(16, true, parent), m_systemImage(systemImage), m_tint(std::move(tint))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    // Top alignment keeps the symbol beside the title when the detail wraps onto several lines.
    row->addWidget(new CalloutSymbol(this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        new DesignText(title, designFont::system(13, QFont::DemiBold), DesignText::Tone::primary));
    m_detail = new DesignText(detail, designFont::system(12), DesignText::Tone::secondary);
    m_detail->setWraps(true);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
}

void PeltoSettingsCallout::setDetail(const QString &detail)
{
    m_detail->setText(detail);
}

QColor PeltoSettingsCallout::symbolColor() const
{
    // Without a tint function the symbol is orange for this widget's scheme; a given function
    // receives the callout itself.
    return m_tint ? m_tint(this) : DesignColors::orange(designContext::scheme(this));
}

} // namespace vintrel
