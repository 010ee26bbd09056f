/*
 * Builds the custom-picture row: a glass PickButton above a ghost "Clear image" button. Both
 * depend on the picture name through the one shared imageName function. After the name changes,
 * refresh() brings them in line: it shows or hides the clear button, and it makes the pick button
 * re-measure and repaint, since the pick button's height grows by a line when a name is shown.
 * Presses go straight to the pick and clear functions. setBusy disables only the pick button.
 */
#include "Editor/BackdropImagePickerRow.h"

#include "Design/Controls/PeltoButton.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

namespace vintrel {

namespace {

constexpr int padding = 12;
constexpr int symbolSide = 18;

class PickButton : public QAbstractButton {
public:
    explicit PickButton(std::function<QString()> imageName) : m_imageName(std::move(imageName))
    {
        setObjectName(QStringLiteral("pickImage"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QString title() const
    {
        // An empty name means no picture is set, so the button offers to choose one rather than
        // replace it.
        return m_imageName().isEmpty() ? BackdropImagePickerRow::tr("Choose Image…")
                                       : BackdropImagePickerRow::tr("Replace Image…");
    }

    QSize sizeHint() const override
    {
        const QFontMetrics titleMetrics(titleFont());
        int height = titleMetrics.height();
        if (!m_imageName().isEmpty())
            height += 2 + QFontMetrics(nameFont()).height();
        // The height is the title line, plus 2 points and a name line when a picture is named,
        // never less than the 18-point symbol, plus 12 points of padding above and below. For
        // example, a 16-point title alone gives max(16, 18) + 24 = 42, and with a 13-point name
        // line it gives 16 + 2 + 13 + 24 = 55.
        return QSize(200, std::max(height, symbolSide) + 2 * padding);
    }
    // The width may shrink to 120 while the height stays at sizeHint's, so a narrow layout never
    // clips the name line.
    QSize minimumSizeHint() const override { return QSize(120, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme scheme = designContext::scheme(this);
        const qreal radius = 12;
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const PeltoGlassSurface::Look look =
            PeltoGlassSurface::Look::of(scheme, true, designContext::accent(this));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The whole button fades to 0.55 while disabled, which is while an import runs, and to 0.8
        // while pressed.
        painter.setOpacity(isEnabled() ? (isDown() ? 0.8 : 1) : 0.55);
        PeltoGlassSurface::paintBacking(painter, bounds, radius, look, scheme);
        PeltoGlassSurface::paintRim(painter, bounds, radius, look);

        const QRectF inner = bounds.adjusted(padding, padding, -padding, -padding);
        peltoSymbols::paint(
            painter, QStringLiteral("photo"),
            QRectF(inner.left(), inner.center().y() - symbolSide / 2.0, symbolSide, symbolSide),
            DesignColors::primary(scheme));
        // The text column starts 10 points after the symbol and takes the rest of the inner width.
        const qreal left = inner.left() + symbolSide + 10;
        const QRectF texts(left, inner.top(), inner.right() - left, inner.height());
        const QString name = m_imageName();
        const QFontMetrics titleMetrics(titleFont());
        const QFontMetrics nameMetrics(nameFont());
        const qreal textHeight =
            titleMetrics.height() + (name.isEmpty() ? 0 : 2 + nameMetrics.height());
        // The title and optional name are centred together as one block, using the same height sum
        // as sizeHint, so both stay inside the padded area.
        qreal y = texts.center().y() - textHeight / 2;
        painter.setFont(titleFont());
        painter.setPen(DesignColors::primary(scheme));
        painter.drawText(QRectF(texts.left(), y, texts.width(), titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, title());
        // Without a name only the title is drawn.
        if (name.isEmpty())
            return;
        y += titleMetrics.height() + 2;
        painter.setFont(nameFont());
        painter.setPen(DesignColors::secondary(scheme));
        // One line: a long name loses its middle, keeping the extension in view.
        painter.drawText(QRectF(texts.left(), y, texts.width(), nameMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         nameMetrics.elidedText(name, Qt::ElideMiddle, int(texts.width())));
    }

private:
    static QFont titleFont() { return designFont::system(13, QFont::DemiBold); }
    static QFont nameFont() { return designFont::system(11); }

    std::function<QString()> m_imageName;
};

} // namespace

BackdropImagePickerRow::BackdropImagePickerRow(std::function<QString()> imageName,
                                               std::function<void()> pick,
                                               std::function<void()> clear, QWidget *parent)
    : QWidget(parent), m_imageName(std::move(imageName)), m_pick(new PickButton(m_imageName)),
      m_clear(PeltoButton::make<PeltoGhostButtonStyle>(tr("Clear image")))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_pick);
    // The object names "pickImage" and "clearImage" let either button be looked up by name.
    m_clear->setObjectName(QStringLiteral("clearImage"));
    // Left-aligned, so the clear button keeps its own width instead of stretching across the row.
    column->addWidget(m_clear, 0, Qt::AlignLeft);
    // The lambdas drop the clicked signal's checked argument and call the stored functions as they
    // are.
    connect(m_pick, &QAbstractButton::clicked, this, [pick] { pick(); });
    connect(m_clear, &QAbstractButton::clicked, this, [clear] { clear(); });
    // Run once here so the clear button's visibility matches the current name from the start.
    refresh();
}

void BackdropImagePickerRow::refresh()
{
    const bool named = !m_imageName().isEmpty();
    m_clear->setVisible(named);
    // updateGeometry is needed because the button's height hint changes when the name line appears
    // or goes.
    m_pick->updateGeometry();
    m_pick->update();
}

void BackdropImagePickerRow::setBusy(bool busy)
{
    // Only the pick button is disabled, so "Clear image" stays usable during an import.
    m_pick->setEnabled(!busy);
}

QString BackdropImagePickerRow::title() const
{
    // The cast holds because the constructor always creates m_pick as a PickButton.
    return static_cast<const PickButton *>(m_pick)->title();
}

} // namespace vintrel
