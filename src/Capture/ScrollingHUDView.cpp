/*
 * Builds the scrolling panel's contents in a fixed-size widget: a wrapping sentence above a row
 * that holds the Done button and the Escape hint, with equal stretches above and below so both
 * rows sit centred vertically. The Done button, Return or Enter, and a close request from the
 * window manager all end in the Done button's click, which calls the callback given at
 * construction. The panel never closes itself: closeEvent always ignores the event, so it stays
 * until its owner hides it.
 */
#include "Capture/ScrollingHUDView.h"

#include "Design/Controls/DesignText.h"
#include "Design/Tokens/DesignFont.h"
#include "Foundation/Brand.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vintrel {

namespace {
constexpr int padding = 14;
constexpr int rowSpacing = 8;
constexpr int calloutPoints = 12;
constexpr int captionPoints = 10;
} // namespace

ScrollingHUDView::ScrollingHUDView(std::function<void()> onDone, QWidget *parent)
    : QWidget(parent), m_onDone(std::move(onDone))
{
    // A fixed size also tells the window manager that the panel is neither resized nor
    // maximised.
    setFixedSize(panelWidth, panelHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(rowSpacing);
    // The rows keep their own heights, centred in the panel.
    column->addStretch(1);

    m_sentence =
        new DesignText(tr("Scroll the page. %1 stitches as you go.").arg(Brand::displayName()),
                       designFont::system(calloutPoints), DesignText::Tone::primary, this);
    m_sentence->setWraps(true);
    column->addWidget(m_sentence);

    auto *row = new QHBoxLayout;
    m_done = new QPushButton(tr("Done"), this);
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setDefault(true);
    // The callback may be empty, and then a click does nothing.
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_onDone)
            m_onDone();
    });
    row->addWidget(m_done);
    m_escapeHint = new DesignText(tr("Esc cancels"), designFont::system(captionPoints),
                                  DesignText::Tone::secondary, this);
    // Stretch factor 1 gives the hint all the row's width left beside the button.
    row->addWidget(m_escapeHint, 1);
    column->addLayout(row);
    column->addStretch(1);
}

QString ScrollingHUDView::sentence() const
{
    return m_sentence->text();
}

void ScrollingHUDView::setEscapeHintShown(bool shown)
{
    m_escapeHint->setVisible(shown);
}

bool ScrollingHUDView::escapeHintShown() const
{
    // isHidden reports the flag that setVisible sets, not whether the window is on screen, so the
    // answer holds before the panel is first shown.
    return !m_escapeHint->isHidden();
}

void ScrollingHUDView::keyPressEvent(QKeyEvent *event)
{
    // Keys reach the panel only once a click gave it the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_done->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScrollingHUDView::closeEvent(QCloseEvent *event)
{
    // Only a close from outside, such as the window manager's close button, counts as Done; a
    // close() from this program does nothing, and either way the event is ignored.
    if (event->spontaneous())
        m_done->click();
    event->ignore();
}

} // namespace vintrel
