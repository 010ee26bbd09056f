/*
 * Builds the two cards the coach panel shows and the close button they share. The guide card is
 * laid out by hand at fixed pixel positions: the close button pinned in the top-right corner, the
 * instruction text wrapping in the width left of it, and the drag row under the text but never
 * past the bottom margin. The success card uses box layouts and keeps its labels at zero opacity
 * until showEvent() fades them in 220 ms after it appears; seek() computes the same fade for any
 * given moment. Both cards paint a nearly opaque rounded base first and then a material tint on
 * top, with the scheme read at paint time.
 */
#include "Preferences/PermissionCoachCards.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoAnimatedGrantMark.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoAppIcon.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Foundation/Brand.h"
#include "Platform/DesktopEntry.h"
#include "Preferences/AppDragSourceView.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace vintrel {

namespace {
// Both cards and PermissionCoachPanel::fitShape() use this one radius, so the painted corners line
// up with the rounded shape given to the panel's window.
constexpr qreal cardRadius = coachCards::cornerRadius;

// Nothing behind the card is blurred here, so the material stands on a nearly opaque base
// that keeps the text readable over any window.
QColor cardBase(ColorScheme scheme)
{
    // An alpha of 248 out of 255 lets only a faint trace of the window behind show through the
    // card.
    return scheme == ColorScheme::dark ? QColor(38, 38, 40, 248) : QColor(247, 247, 249, 248);
}

// Paints its own glyph instead of text, so the button has no label of its own; its tooltip and
// accessible name carry the word instead.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("coachClose"));
        setAccessibleName(QObject::tr("Dismiss"));
        setToolTip(QObject::tr("Dismiss"));
        setFixedSize(20, 20);
        // A click on the button does not move keyboard focus into the card. The panel never takes
        // focus either, so the settings window stays active.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 10 × 10 glyph sits centred in the 20 × 20 button, 5 pixels in on every side. Its
        // colour is looked up on each paint, so a scheme change shows on the next repaint.
        peltoSymbols::paint(painter, QStringLiteral("xmark"), QRectF(5, 5, 10, 10),
                            DesignColors::secondary(designContext::scheme(this)));
    }
};
} // namespace

QWidget *coachCards::makeCloseButton(std::function<void()> onClose, QWidget *parent)
{
    auto *button = new CloseButton(parent);
    // The button is the connection's context object, so the handler goes away with the button. A
    // default-constructed onClose makes the click do nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    return button;
}

PermissionCoachContentView::PermissionCoachContentView(PermissionKind kind,
                                                       std::function<void()> onClose,
                                                       std::function<void()> onDropSucceeded,
                                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("coachGuideCard"));
    // The same 360 × 118 as PermissionCoachOverlayController::guideSize, which place() uses to
    // size the panel.
    setFixedSize(360, 118);
    // A guide asked for while the permission holds (from "Show guide…") says so.
    const QString text = permissionKinds::isGranted(kind) ? permissionKinds::grantedSentence(kind)
                                                          : permissionKinds::instruction(kind);
    auto *label = new DesignText(text, designFont::system(13, QFont::Medium),
                                 DesignText::Tone::primary, this);
    label->setObjectName(QStringLiteral("coachInstruction"));
    label->setWraps(true);
    QWidget *close = coachCards::makeCloseButton(std::move(onClose), this);
    // Puts the button 10 pixels in from the top and right edges: x = 360 − 10 − 20 = 330.
    close->move(width() - 10 - 20, 10);
    // The text starts 14 pixels in and stops 8 pixels short of the close button: 330 − 8 − 14 =
    // 308 pixels wide.
    const int labelWidth = close->x() - 8 - 14;
    // heightForWidth() gives the height of the wrapped text, so the label is exactly as tall as
    // its lines.
    label->setGeometry(14, 12, labelWidth, label->heightForWidth(labelWidth));
    auto *row = new AppDragSourceView(Brand::displayName(), PeltoAppIcon::image(),
                                      desktopEntry::applicationsEntryPath(),
                                      std::move(onDropSucceeded), this);
    // The row keeps its 40 points at the bottom when the text runs long.
    const int rowTop = std::min(label->geometry().bottom() + 1 + 10, height() - 40 - 8);
    // rowTop is the label's bottom edge plus a 10-pixel gap, capped at 118 − 40 − 8 = 70. A
    // 34-pixel label ends at 46 and gives 56. A 60-pixel label would give 82, which is held at 70
    // so the row keeps its 8-pixel bottom margin.
    row->setGeometry(14, rowTop, width() - 28, 40);
}

void PermissionCoachContentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = designContext::scheme(this);
    // Inset by half the 0.5-pixel border, so the stroke falls wholly inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setBrush(cardBase(scheme));
    painter.drawRoundedRect(bounds, cardRadius, cardRadius);
    // The second fill lays the thin material over the base and strokes the faint border in the
    // same pass.
    painter.setBrush(DesignColors::material(DesignColors::Material::thin, scheme));
    QColor border = DesignColors::separator(scheme);
    border.setAlphaF(0.2f);
    painter.setPen(QPen(border, 0.5));
    painter.drawRoundedRect(bounds, cardRadius, cardRadius);
}

// The mark is created without a parent. It becomes a child of this widget when the column layout
// adds it.
PermissionCoachSuccessView::PermissionCoachSuccessView(bool needsRelaunch,
                                                       std::function<void()> onClose,
                                                       QWidget *parent)
    : QWidget(parent), m_mark(new PeltoAnimatedGrantMark(PeltoAnimatedGrantMark::Size::large)),
      m_labelOpacity(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("coachSuccessCard"));
    setFixedSize(360, 124);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(10);

    // The stretch pushes the close button to the right end of its row.
    auto *closeRow = new QHBoxLayout;
    closeRow->setContentsMargins(10, 6, 10, 0);
    closeRow->addStretch(1);
    closeRow->addWidget(coachCards::makeCloseButton(std::move(onClose), this));
    column->addLayout(closeRow);
    column->addWidget(m_mark, 0, Qt::AlignHCenter);

    // Both text lines sit in one container, so a single opacity effect fades them together. The
    // container is reparented when the column adds it.
    auto *labels = new QWidget;
    auto *labelColumn = new QVBoxLayout(labels);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(4);
    auto *granted = new DesignText(tr("Access granted"), designFont::system(14, QFont::DemiBold),
                                   DesignText::Tone::primary);
    granted->setObjectName(QStringLiteral("coachGranted"));
    granted->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    labelColumn->addWidget(granted);
    if (needsRelaunch) {
        auto *reopen = new DesignText(tr("Quit and reopen %1 to finish.").arg(Brand::displayName()),
                                      designFont::system(11), DesignText::Tone::secondary);
        reopen->setObjectName(QStringLiteral("coachReopen"));
        reopen->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        labelColumn->addWidget(reopen);
    }
    // The labels start invisible, so nothing shows before the fade begins.
    m_labelOpacity->setOpacity(0);
    labels->setGraphicsEffect(m_labelOpacity);
    column->addWidget(labels);
    column->addStretch(1);
}

void PermissionCoachSuccessView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reset on every show, so a card that is shown again fades its words in again.
    m_labelOpacity->setOpacity(0);
    // The words fade in while the mark draws itself.
    QTimer::singleShot(220, this, [this] {
        // The timer uses this card as its context, so it is dropped if the card is deleted before
        // 220 ms. The animation is owned by the card and deletes itself when it stops.
        auto *fade = new QPropertyAnimation(m_labelOpacity, "opacity", this);
        fade->setDuration(280);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void PermissionCoachSuccessView::seek(double seconds)
{
    m_mark->seek(seconds);
    // Reproduces showEvent()'s 220 ms delay and 280 ms fade: 0.22 s maps to t = 0 and 0.50 s to t
    // = 1. At 0.36 s, t = 0.5, and OutCubic (1 − (1 − t)³) gives an opacity of 0.875.
    const double t = std::clamp((seconds - 0.22) / 0.28, 0.0, 1.0);
    m_labelOpacity->setOpacity(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
}

void PermissionCoachSuccessView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = designContext::scheme(this);
    // Inset by half the 0.75-pixel edge, so the green stroke stays inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.375, 0.375, -0.375, -0.375);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardBase(scheme));
    painter.drawRoundedRect(bounds, cardRadius, cardRadius);
    // The layers go from bottom to top: the opaque base, then the ultra-thin material, then a 6 %
    // green wash, then a 22 % green edge with no fill.
    painter.setBrush(DesignColors::material(DesignColors::Material::ultraThin, scheme));
    painter.drawRoundedRect(bounds, cardRadius, cardRadius);
    QColor wash = PeltoSuccessGreen::color(scheme);
    wash.setAlphaF(0.06f);
    painter.setBrush(wash);
    painter.drawRoundedRect(bounds, cardRadius, cardRadius);
    QColor edge = PeltoSuccessGreen::color(scheme);
    edge.setAlphaF(0.22f);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(edge, 0.75));
    painter.drawRoundedRect(bounds, cardRadius, cardRadius);
}

} // namespace vintrel
