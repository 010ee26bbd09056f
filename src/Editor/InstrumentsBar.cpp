/*
 * Builds the editor's tool row and paints its shared selection pill. The constructor lays out one
 * InstrumentButton per tool from toolGroups(), a divider before every group but the first and
 * another before the More menu, with stretches at both ends to centre the whole row. Buttons draw
 * only their glyph; the bar paints the pill behind them, after PeltoChromeBar's own painting.
 * refresh() copies the view's current tool and backdrop state into the buttons' flags.
 * slidePillTo() records where the pill is now and restarts m_slide, and pillRect() blends that
 * record towards the current tool's button as m_slide runs from 0 to 1.
 */
#include "Editor/InstrumentsBar.h"

#include "App/AppModel.h"
#include "Design/Controls/PeltoSelectedPill.h"
#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoMotion.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Editor/EditorMenuButton.h"
#include "Editor/EditorView.h"
#include "Editor/InstrumentDivider.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace vintrel {

namespace {

// Side of each symbol's square. MoreFace centres it at (15, 13), the middle of its 30 x 26 face.
constexpr qreal glyphSide = 15;
// Shared by hit testing, the Backdrop button's own pill and the bar's pill, so the clickable shape
// matches the highlight.
constexpr qreal pillRadius = 7;

// Backdrop has its own fixed text. Any other tool shows its label, plus its shortcut letter in
// upper case when shortcut() gives one: a letter 'a' yields "Label (A)".
QString tooltipOf(EditorTool tool)
{
    if (tool == EditorTool::backdrop)
        return QStringLiteral("Backdrop (K)");
    const std::optional<QChar> letter = shortcut(tool);
    if (!letter)
        return enumLabel(tool);
    return enumLabel(tool) + QStringLiteral(" (") + letter->toUpper() + QLatin1Char(')');
}

// The "ellipsis" face of the More menu.
class MoreFace : public QWidget {
public:
    // The same size as an InstrumentButton, so the More face lines up with the tool buttons.
    QSize sizeHint() const override { return {30, 26}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        peltoSymbols::paint(
            painter, QStringLiteral("ellipsis"),
            QRectF(QPointF(15 - glyphSide / 2, 13 - glyphSide / 2), QSizeF(glyphSide, glyphSide)),
            DesignColors::primary(designContext::scheme(this), 0.82));
    }
};

} // namespace

// ---- A tool's button ----

InstrumentButton::InstrumentButton(EditorTool tool, QWidget *parent)
    : QAbstractButton(parent), m_tool(tool)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    // Pinned to the hint, so the layout never stretches a button.
    setFixedSize(sizeHint());
    setObjectName(rawText(tool));
    setToolTip(tooltipOf(tool));
    setAccessibleName(enumLabel(tool));
}

// Repaints only on a real change.
void InstrumentButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void InstrumentButton::setOwnPill(bool on)
{
    if (on == m_ownPill)
        return;
    m_ownPill = on;
    update();
}

// Shifting by half a pixel tests the clicked pixel's centre, so the rounded corners outside the
// radius do not answer.
bool InstrumentButton::hitButton(const QPoint &pos) const
{
    // The whole rounded area, not only the symbol's pixels.
    return continuousCorners::roundedRect(QRectF(rect()), pillRadius)
        .contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void InstrumentButton::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    const QColor accent = designContext::accent(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Only refresh() turns this on, and only for Backdrop. Other tools rely on the bar's sliding
    // pill.
    if (m_ownPill)
        PeltoSelectedPill::paint(painter, bounds, pillRadius, scheme, accent);
    const QString symbol = enumSymbol(m_tool);
    // A pressed button shrinks its glyph: 15 × 0.94 = 14.1 points, still centred on the button.
    const qreal press = isDown() ? 0.94 : 1;
    const qreal side = glyphSide * press;
    // A selected glyph switches to its filled variant, coloured by markOn against the chrome bar's
    // fill.
    peltoSymbols::paint(
        painter, m_selected ? peltoSymbols::filledVariant(symbol) : symbol,
        QRectF(bounds.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
        m_selected ? PeltoSelectedPill::markOn(PeltoChromeBar::fill(scheme), scheme, accent)
                   : DesignColors::primary(scheme, 0.82));
}

// ---- The bar ----

InstrumentsBar::InstrumentsBar(EditorView &view)
    : m_view(view), m_slide(new AnimatedValue(1, this, [this] { update(); }))
{
    setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addSpacing(8);
    const auto &groups = toolGroups();
    for (std::size_t index = 0; index < groups.size(); ++index) {
        if (index > 0)
            row->addWidget(new InstrumentDivider);
        auto *group = new QHBoxLayout;
        group->setSpacing(buttonSpacing);
        for (const EditorTool tool : groups[index]) {
            auto *button = new InstrumentButton(tool);
            m_buttons[tool] = button;
            group->addWidget(button);
            // Backdrop opens its popover instead of becoming the current tool.
            if (tool == EditorTool::backdrop)
                connect(button, &QAbstractButton::clicked, this, [this] { m_view.openBackdrop(); });
            else
                connect(button, &QAbstractButton::clicked, this,
                        [this, tool] { m_view.chooseTool(tool); });
        }
        row->addLayout(group);
    }
    row->addWidget(new InstrumentDivider);
    // The populate callback reads the view's state each time it fills the menu. Each connection
    // uses the menu as its context, so it ends with the menu.
    m_more = new EditorMenuButton(new MoreFace, [this](QMenu &menu) {
        QAction *paste = menu.addAction(tr("New from Clipboard"));
        connect(paste, &QAction::triggered, &menu, [this] { m_view.model().loadFromClipboard(); });
        QAction *text = menu.addAction(tr("Copy Text (OCR)"));
        // Copy Text is greyed out while recognition is already running.
        text->setEnabled(!m_view.ocrBusy());
        connect(text, &QAction::triggered, &menu, [this] { m_view.runOCR(); });
    });
    m_more->setObjectName(QStringLiteral("more"));
    m_more->setToolTip(tr("More"));
    m_more->setAccessibleName(tr("More"));
    row->addWidget(m_more);
    row->addSpacing(8);
    row->addStretch(1);
    // Sets the initial selection flags before the first paint.
    refresh();
}

InstrumentButton *InstrumentsBar::button(EditorTool tool) const
{
    const auto found = m_buttons.find(tool);
    // nullptr for a tool that has no button.
    return found == m_buttons.end() ? nullptr : found->second;
}

void InstrumentsBar::refresh()
{
    for (const auto &[tool, button] : m_buttons) {
        if (tool == EditorTool::backdrop) {
            // Selected exactly while its popover is open; the current tool keeps its look.
            button->setSelected(m_view.showBackdrop());
            button->setOwnPill(m_view.showBackdrop());
        } else {
            // Exactly one tool button is selected: the one matching the view's current tool.
            button->setSelected(tool == m_view.tool());
        }
    }
    // Refills the More menu, so the OCR entry's enabled state follows ocrBusy().
    m_more->refill();
    // Repaints the bar, because the pill may now belong to another button.
    update();
}

QRectF InstrumentsBar::buttonRect(EditorTool tool) const
{
    const InstrumentButton *target = button(tool);
    // Button geometry is in the bar's coordinates, because the layout parents every button to the
    // bar.
    return target ? QRectF(target->geometry()) : QRectF();
}

void InstrumentsBar::slidePillTo(EditorTool tool)
{
    // Backdrop never takes the pill; its button draws its own instead.
    if (tool == EditorTool::backdrop)
        return;
    // Snapshotting the pill as drawn now, even mid-slide, lets a new slide start from there
    // without a jump.
    m_pillFrom = pillRect();
    m_slide->jumpTo(0);
    m_slide->animateTo(1, PeltoMotion::selection(m_view.reduceMotion()));
}

bool InstrumentsBar::isSliding() const
{
    return m_slide->isRunning();
}

// The destination is re-read from the view on each call, so a tool change mid-slide redirects the
// pill. The rectangle is blended linearly: at t = 0.5, going from x = 10 to x = 50 with equal
// widths, it gives x = 30.
QRectF InstrumentsBar::pillRect() const
{
    const QRectF to = buttonRect(m_view.tool());
    const qreal t = m_slide->value();
    // Before any slide m_pillFrom is null, so the pill simply sits on the current tool's button.
    if (t >= 1 || m_pillFrom.isNull())
        return to;
    return QRectF(m_pillFrom.topLeft() + (to.topLeft() - m_pillFrom.topLeft()) * t,
                  m_pillFrom.size() + (to.size() - m_pillFrom.size()) * t);
}

void InstrumentsBar::paintEvent(QPaintEvent *event)
{
    // The bar's surface comes first, then the pill. The buttons are child widgets and so paint
    // their glyphs on top.
    PeltoChromeBar::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PeltoSelectedPill::paint(painter, pillRect(), pillRadius, designContext::scheme(this),
                             designContext::accent(this));
}

} // namespace vintrel
