/*
 * Shows a glass panel that offers to copy a model copy found elsewhere: a drive symbol, a title,
 * an explanation naming the catalogue's download size, the shortened source path and a copy
 * button. The path widget works out its own line breaks and reports a height for each width, so
 * the layout grows it to two lines when the panel narrows. `setBusy` enables or disables the
 * button, and a click calls `onCopy` only while the button is enabled. `setSource` replaces the
 * path shown.
 */
#include "Intelligence/Model/LocalAIFoundCopyBanner.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Intelligence/Model/LocalAICatalog.h"
#include "Intelligence/Model/LocalAIPreferences.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace vintrel {

// The found folder on at most two lines; a path too long for them keeps its beginning and its
// end and loses its middle.
class LocationText : public QWidget {
public:
    LocationText()
    {
        // Setting the font here makes every measurement below use 11-point text.
        setAttribute(Qt::WA_TranslucentBackground);
        setFont(designFont::system(11));
        // An Ignored horizontal policy lets the layout give any width, and height-for-width makes
        // the layout ask for the matching number of lines.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setText(const QString &text)
    {
        m_text = text;
        // The line count may change with the text, so the layout must ask for the height again.
        updateGeometry();
        update();
    }
    const QString &text() const { return m_text; }

    // The lines as drawn at `width`.
    QStringList lines(int width) const
    {
        const QFontMetrics metrics(font());
        // Before layout the width may be 0; a single unbroken line is returned then.
        if (width <= 0 || metrics.horizontalAdvance(m_text) <= width)
            return {m_text};
        // The first line takes what fits; the second holds the rest, elided in its middle.
        int split = 1;
        // The first line grows one character at a time while it fits. Since `split` starts at 1,
        // the first line keeps at least one character even when it does not fit.
        while (split < m_text.size() && metrics.horizontalAdvance(m_text.left(split + 1)) <= width)
            ++split;
        return {m_text.left(split), metrics.elidedText(m_text.mid(split), Qt::ElideMiddle, width)};
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // One or two lines times the line spacing, e.g. two lines at 14 px spacing give 28.
        return int(lines(width).size()) * QFontMetrics(font()).lineSpacing();
    }
    // The preferred size assumes 200 px of width.
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    // At least one line high, and narrow enough that the path never holds the row wide.
    QSize minimumSizeHint() const override { return {40, QFontMetrics(font()).lineSpacing()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(DesignColors::tertiary(designContext::scheme(this)));
        const QFontMetrics metrics(font());
        // The first baseline sits one ascent below the top, so the tops of the glyphs touch the
        // widget's top edge.
        int y = metrics.ascent();
        for (const QString &line : lines(width())) {
            painter.drawText(0, y, line);
            y += metrics.lineSpacing();
        }
    }

private:
    QString m_text;
};

namespace {

class DriveSymbol : public QWidget {
public:
    DriveSymbol()
    {
        // One pixel taller than the symbol, which is drawn one pixel down so it lines up with the
        // title text.
        setFixedSize(20, 21);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        peltoSymbols::paint(painter, QStringLiteral("internaldrive"), QRectF(0, 1, 20, 20),
                            designContext::accent(this));
    }
};

} // namespace

// The download size comes from the shared catalogue at construction and is not updated afterwards.
LocalAIFoundCopyBanner::LocalAIFoundCopyBanner(const QString &source, bool busy,
                                               std::function<void()> onCopy, QWidget *parent)
    : PeltoGlassSurface(16, true, parent), m_source(source), m_onCopy(std::move(onCopy)),
      m_location(new LocationText),
      m_copy(PeltoButton::make<PeltoPrimaryButtonStyle>(tr("Copy into Vintrel")))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new DriveSymbol, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new DesignText(tr("Already on this computer"),
                                    designFont::system(13, QFont::DemiBold),
                                    DesignText::Tone::primary));
    auto *explanation = new DesignText(
        tr("Vintrel found a copy of this model. Copy it into Vintrel’s folder instead of "
           "downloading %1 again.")
            .arg(LocalAICatalog::shared().displaySize),
        designFont::system(12), DesignText::Tone::secondary);
    explanation->setWraps(true);
    texts->addWidget(explanation);
    texts->addWidget(m_location);
    row->addLayout(texts, 1);
    column->addLayout(row);
    column->addWidget(m_copy, 0, Qt::AlignLeft);

    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        // Calls the callback only while the button is enabled and a callback was given.
        if (m_copy->isEnabled() && m_onCopy)
            m_onCopy();
    });
    // The initial state is set after the layout is built, so the button and path widget exist.
    setBusy(busy);
    updateLocation();
}

void LocalAIFoundCopyBanner::setSource(const QString &source)
{
    m_source = source;
    updateLocation();
}

void LocalAIFoundCopyBanner::setBusy(bool busy)
{
    m_copy->setEnabled(!busy);
}

QString LocalAIFoundCopyBanner::shownLocation() const
{
    // The drawn lines are joined without a separator, giving the text as shown, elision included,
    // as one string.
    return m_location->lines(m_location->width()).join(QString());
}

void LocalAIFoundCopyBanner::resizeEvent(QResizeEvent *event)
{
    PeltoGlassSurface::resizeEvent(event);
    // A new width can change the path's line count, so its height is asked for again.
    m_location->updateGeometry();
}

void LocalAIFoundCopyBanner::updateLocation()
{
    // The path is shown in the shortened form that LocalAIPreferences gives.
    m_location->setText(LocalAIPreferences::shortened(m_source));
}

} // namespace vintrel
