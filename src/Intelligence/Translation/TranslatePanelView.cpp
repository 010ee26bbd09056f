/*
 * Builds the content of the translate panel and keeps it in step with the session state. The
 * layout is a header with title, subtitle, copied hint and close button, then a stack of progress,
 * error and done pages, then a footer with a Copy button and an Esc key cap. Every changed signal
 * of the state runs sync, which rewrites the texts, picks the page from the phase kind and enables
 * Copy only when done. syncAppleHost keeps at most one system translation host alive, tied to the
 * state's current request ID and generation while translating with the apple engine, and passes
 * its result on through onAppleResult. Close and Open Settings go through the Actions that the
 * owner supplies.
 */
#include "Intelligence/Translation/TranslatePanelView.h"

#include "Design/Controls/DesignText.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Intelligence/Translation/ActivityIndicator.h"
#include "Intelligence/Translation/AppleTranslateSessionView.h"
#include "Intelligence/Translation/LanguageDetector.h"
#include "Intelligence/Translation/TranslateSessionState.h"
#include "Intelligence/Translation/TranslationTextView.h"
#include "Intelligence/Translation/VisualEffectBackground.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

#include <algorithm>

namespace vintrel {

namespace {

using Kind = TranslateSessionState::Phase::Kind;

// Joined between subtitle parts, as in "source → target · engine".
const QString arrow = QStringLiteral(" \u2192 ");
const QString separator = QStringLiteral(" \u00B7 ");

// The view's text styles: 13-point semibold headline, 10-point caption of a chosen weight, and
// 12-point callout.
QFont headline()
{
    return designFont::system(13, QFont::DemiBold);
}
QFont caption(QFont::Weight weight = QFont::Normal)
{
    return designFont::system(10, weight);
}
QFont callout()
{
    return designFont::system(12);
}

// Plain text, so recognised or error text is never read as rich text, and the label cannot be
// selected.
QLabel *plainLabel(const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFont(font);
    return label;
}

// One line of plain text, cut with an ellipsis to the width it is given.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::NoTextInteraction);
        // The room there is, rather than the panel widened for the text.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString &text)
    {
        m_full = text;
        elide();
    }
    const QString &fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        // A zero width before layout counts as 1, so elidedText always gets a positive width.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(1, width())));
    }
    QString m_full;
};

// The round close button: an x on a filled circle, in the secondary colour.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget *parent) : QAbstractButton(parent)
    {
        // A fixed 18-pixel button that never takes the keyboard focus, by click or by Tab.
        setFixedSize(18, 18);
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = DesignColors::secondary(designContext::scheme(this));
        // Inset by 1 pixel so the anti-aliased edge of the disc is not clipped.
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        // Hierarchical: the disc faint, the mark at full strength.
        painter.setPen(Qt::NoPen);
        // The disc darkens from 0.3 to 0.45 opacity while the button is pressed.
        painter.setBrush(DesignColors::withOpacity(tint, isDown() ? 0.45 : 0.3));
        painter.drawEllipse(circle);
        painter.setPen(QPen(tint, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = circle.center();
        // The circle is 16 pixels across, so each arm is 2.88 pixels and each stroke of the x
        // spans about 5.8 pixels.
        const qreal arm = circle.width() * 0.18;
        painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
        painter.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
    }
};

// The "Esc" key cap of the footer: a label in a thin rounded outline.
class KeyCap : public QWidget {
public:
    KeyCap(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        setFont(caption(QFont::Medium));
        const QFontMetrics metrics(font());
        // Six pixels of padding on each side of the text and two above and below it.
        setFixedSize(metrics.horizontalAdvance(m_text) + 12, metrics.height() + 4);
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tertiary = DesignColors::tertiary(designContext::scheme(this));
        // The outline is 60 % of the tertiary colour's own alpha, so an alpha of 0.5 gives 0.3.
        painter.setPen(QPen(DesignColors::withOpacity(tertiary, 0.6 * tertiary.alphaF()), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset puts the 1-pixel pen on pixel centres, so the outline stays crisp.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setPen(tertiary);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// A rounded box in the window colour at 55 %, behind one of the texts of the done page.
class TextBox : public QWidget {
public:
    explicit TextBox(QWidget *content, QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        // Ten pixels of padding between the rounded box and its text.
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Uses the palette's window colour, so the box follows whatever palette the panel
        // inherits.
        painter.setBrush(DesignColors::withOpacity(palette().color(QPalette::Window), 0.55));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    // The colour is set again on each scheme change: the separator colour at 50 %.
    designContext::followScheme(line, [line](ColorScheme scheme) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window,
                         DesignColors::withOpacity(DesignColors::separator(scheme), 0.5));
        line->setPalette(palette);
    });
    return line;
}

} // namespace

TranslatePanelView::TranslatePanelView(TranslateSessionState &state, Actions actions,
                                       QWidget *parent)
    : QWidget(parent), m_state(state), m_actions(std::move(actions))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new VisualEffectBackground(16, this);
    outer->addWidget(background);

    auto *column = new QVBoxLayout(background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(divider(background));
    m_pages = new QStackedWidget(background);
    // The pages are added in the order that sync selects them by index: 0 progress, 1 error, 2
    // done.
    m_pages->addWidget(makeProgressPage());
    m_pages->addWidget(makeErrorPage());
    m_pages->addWidget(makeDonePage());
    // Stretch 1 lets the pages take all the height the header and footer leave.
    column->addWidget(m_pages, 1);
    column->addWidget(divider(background));
    column->addWidget(makeFooter());

    // Every state change resyncs the view, and sync runs once now so the first state shows before
    // any signal.
    m_followed += connect(&m_state, &TranslateSessionState::changed, this, [this] { sync(); });
    sync();
}

TranslatePanelView::~TranslatePanelView()
{
    // The live host is deleted before the view's other children. A retired host is no longer
    // tracked here and is left to its deleteLater.
    delete m_appleHost.data();
}

AppleTranslateSessionView *TranslatePanelView::appleSessionHost() const
{
    return m_appleHost;
}

QWidget *TranslatePanelView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 18, 16, 12);
    row->setSpacing(10);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new DesignText(QString(), headline(), DesignText::Tone::primary, header);
    m_title->setObjectName(QStringLiteral("title"));
    auto *subtitle = new ElidingLabel(header);
    subtitle->setFont(caption());
    subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle = subtitle;
    // The subtitle's text colour follows the scheme's secondary colour.
    designContext::followTextColour(
        m_subtitle, [](ColorScheme scheme) { return DesignColors::secondary(scheme); });
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);

    // Stays hidden until the state has a copied hint.
    m_hint = new DesignText(QString(), caption(QFont::Medium), DesignText::Tone::secondary, header);
    m_hint->setObjectName(QStringLiteral("copiedHint"));
    row->addWidget(m_hint);

    auto *close = new CloseButton(header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setToolTip(tr("Close (Esc)"));
    // Close does nothing unless the owner supplied onClose.
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
    row->addWidget(close);
    return header;
}

QWidget *TranslatePanelView::makeProgressPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    // The stretches above and below centre the spinner and status vertically.
    column->addStretch(1);
    auto *spinner = new ActivityIndicator(16, page);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    m_progressStatus = new DesignText(QString(), callout(), DesignText::Tone::secondary, page);
    m_progressStatus->setObjectName(QStringLiteral("progressStatus"));
    m_progressStatus->setAlignment(Qt::AlignCenter);
    column->addWidget(m_progressStatus, 0, Qt::AlignHCenter);
    m_preview = plainLabel(caption(), page);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setWordWrap(true);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ignored horizontally, so long text wraps to the page width instead of widening the panel.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // At most four lines; the rest is cut off.
    m_preview->setMaximumHeight(QFontMetrics(m_preview->font()).lineSpacing() * 4);
    designContext::followTextColour(
        m_preview, [](ColorScheme scheme) { return DesignColors::tertiary(scheme); });
    column->addWidget(m_preview);
    column->addStretch(1);
    return page;
}

QWidget *TranslatePanelView::makeErrorPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    m_errorMessage = plainLabel(callout(), page);
    m_errorMessage->setObjectName(QStringLiteral("errorMessage"));
    m_errorMessage->setWordWrap(true);
    m_errorMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    designContext::followTextColour(
        m_errorMessage, [](ColorScheme scheme) { return DesignColors::primary(scheme); });
    column->addWidget(m_errorMessage);
    // The button goes through openSettings, which closes the panel before opening Settings.
    auto *settings = new QPushButton(tr("Open Settings…"), page);
    settings->setObjectName(QStringLiteral("openSettings"));
    connect(settings, &QPushButton::clicked, this, [this] { openSettings(); });
    column->addWidget(settings, 0, Qt::AlignLeft);
    column->addStretch(1);
    return page;
}

QWidget *TranslatePanelView::makeDonePage()
{
    m_donePage = new QWidget(this);
    auto *column = new QVBoxLayout(m_donePage);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    // Makes a semibold caption heading in the secondary tone for each section of the done page.
    auto sectionLabel = [this](const QString &text) {
        auto *label =
            new DesignText(text, caption(QFont::DemiBold), DesignText::Tone::secondary, m_donePage);
        return label;
    };
    column->addWidget(sectionLabel(tr("Original")));
    m_original = new QTextEdit(m_donePage);
    m_original->setObjectName(QStringLiteral("originalText"));
    m_original->setReadOnly(true);
    // Together with setPlainText, this keeps the recognised text as plain characters.
    m_original->setAcceptRichText(false);
    m_original->setFrameShape(QFrame::NoFrame);
    m_original->setFont(designFont::system(13));
    m_original->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The viewport is not filled, so the TextBox's rounded fill shows behind the text.
    m_original->viewport()->setAutoFillBackground(false);
    m_originalBox = new TextBox(m_original, m_donePage);
    column->addWidget(m_originalBox);

    column->addWidget(sectionLabel(tr("Translation")));
    m_translation = new TranslationTextView(m_donePage);
    m_translation->setObjectName(QStringLiteral("translationText"));
    // Only the translation box stretches; fitOriginalBox gives the original box a fixed height.
    column->addWidget(new TextBox(m_translation, m_donePage), 1);
    return m_donePage;
}

QWidget *TranslatePanelView::makeFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    m_copy = new QPushButton(tr("Copy Text"), footer);
    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_copy->setFont(caption());
    // Copying is left to the state, which also sets the copied hint shown in the header.
    connect(m_copy, &QPushButton::clicked, this, [this] { m_state.copyPlain(); });
    row->addWidget(m_copy);
    row->addStretch(1);
    auto *cap = new KeyCap(QStringLiteral("Esc"), footer);
    cap->setObjectName(QStringLiteral("escCap"));
    row->addWidget(cap);
    return footer;
}

QString TranslatePanelView::targetName() const
{
    return LanguageDetector::displayName(m_state.targetLanguage());
}

QString TranslatePanelView::titleText() const
{
    switch (m_state.phase().kind) {
    case Kind::scanning:
        return tr("Reading text");
    case Kind::translating:
        return tr("Translating");
    case Kind::done:
        // When done with text already in the target language, the title reads "Already in "
        // followed by the target's name; otherwise it is the name alone.
        return m_state.alreadyTarget() ? tr("Already in ") + targetName() : targetName();
    case Kind::error:
        return tr("Translation");
    }
    return {};
}

QString TranslatePanelView::subtitleText() const
{
    const auto &source = m_state.sourceLanguage();
    // Before the source is known, this reads "Detecting → " followed by the target and the engine.
    const QString pair = (source ? LanguageDetector::displayName(*source) : tr("Detecting")) +
                         arrow + targetName() + separator + engineLabel(m_state.engine());
    switch (m_state.phase().kind) {
    case Kind::scanning:
        return tr("Looking for words in the selection");
    case Kind::translating:
        return pair;
    case Kind::done:
        return pair + separator + tr("Esc to close");
    case Kind::error:
        return tr("Esc to close");
    }
    return {};
}

void TranslatePanelView::sync()
{
    const TranslateSessionState::Phase &phase = m_state.phase();
    m_title->setText(titleText());
    // m_subtitle is only ever the ElidingLabel made in makeHeader, so the full text is kept and
    // cut to the label's width.
    static_cast<ElidingLabel *>(m_subtitle)->setFullText(subtitleText());
    const auto &hint = m_state.copiedHint();
    // The hint's text and its visibility both come from the one optional.
    m_hint->setText(hint.value_or(QString()));
    m_hint->setVisible(hint.has_value());

    switch (phase.kind) {
    case Kind::scanning:
    case Kind::translating:
        m_pages->setCurrentIndex(0);
        m_progressStatus->setText(phase.kind == Kind::scanning ? tr("Finding text…")
                                                               : tr("Writing the translation…"));
        // The preview shows the recognised text once it exists and stays hidden while the text is
        // empty.
        m_preview->setText(m_state.original());
        m_preview->setVisible(!m_state.original().isEmpty());
        break;
    case Kind::error:
        m_pages->setCurrentIndex(1);
        m_errorMessage->setText(phase.message);
        break;
    case Kind::done:
        m_pages->setCurrentIndex(2);
        // Replaced only when it changed, so a resync with the same text keeps the user's selection
        // and scroll position.
        if (m_original->toPlainText() != m_state.original())
            m_original->setPlainText(m_state.original());
        // The formatted translation is set again on each sync, with a 14-point body font.
        m_translation->setFormattedText(m_state.attributed(), designFont::system(14));
        // Refit, since the original text may have changed.
        fitOriginalBox();
        break;
    }
    m_copy->setEnabled(phase.kind == Kind::done);
    // The host is checked after every sync, so phase, engine or request changes start or end it.
    syncAppleHost();
}

void TranslatePanelView::syncAppleHost()
{
    // A host is wanted only while translating with the apple engine and with a request ID set.
    const bool wanted = m_state.phase().kind == Kind::translating &&
                        m_state.engine() == TranslateEngineKind::apple &&
                        m_state.requestID().has_value();
    // A live host is retired when no host is wanted, or when it belongs to another ID or
    // generation. If the state moves to a new generation under the same ID, the old host is
    // replaced by a new one.
    if (m_appleHost && (!wanted || m_appleHost->requestID() != *m_state.requestID() ||
                        m_appleHost->generation() != m_state.generation())) {
        // Ends its translation silently. Deleted from the event loop: this may run inside the
        // very report that made the phase move on.
        AppleTranslateSessionView *old = m_appleHost;
        // Cleared before the teardown, so a sync that runs again meanwhile sees no host and does
        // not retire it twice.
        m_appleHost = nullptr;
        // No longer a child of the view, so only its deleteLater deletes it.
        old->setParent(nullptr);
        old->silence();
        old->deleteLater();
    }
    if (wanted && !m_appleHost) {
        // The host gets the request, the generation, the recognised text and both languages; its
        // result goes out through onAppleResult with the ID and generation it was made for.
        m_appleHost = new AppleTranslateSessionView(
            *m_state.requestID(), m_state.generation(), m_state.original(),
            m_state.sourceLanguage(), m_state.targetLanguage(),
            [this](const QUuid &id, std::int64_t generation, Result<QString, TranslateError> r) {
                if (m_actions.onAppleResult)
                    m_actions.onAppleResult(id, generation, std::move(r));
            },
            this);
        // The new host starts its translation here.
        m_appleHost->appear();
    }
}

void TranslatePanelView::fitOriginalBox()
{
    if (!m_donePage || !m_original)
        return;
    // The recognised text takes what it needs, up to 160 points or a third of the page.
    const qreal cap = std::min(160.0, 0.32 * m_donePage->height());
    // Cap worked through: a page 400 tall gives 0.32 × 400 = 128, below 160, so the cap is 128; a
    // page 600 tall gives 192, so the cap stays at 160.
    QTextDocument *document = m_original->document();
    // Laid out at the viewport's width (at least 1), so the measured height matches the wrapping
    // shown.
    document->setTextWidth(std::max(1, m_original->viewport()->width()));
    // The frame width counts on both sides; it is 0 here because the edit has no frame.
    const qreal needed = document->size().height() + 2 * m_original->frameWidth();
    // At least 1 pixel. A text needing 90 pixels under a 128 cap gets 90; one needing 300 gets 128
    // and scrolls.
    m_original->setFixedHeight(int(std::max(1.0, std::min(cap, needed))));
}

void TranslatePanelView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new page height changes the cap, so the box is refit.
    fitOriginalBox();
}

void TranslatePanelView::openSettings()
{
    // The panel is closed first, then Settings opens on its translate pane.
    if (m_actions.onClose)
        m_actions.onClose();
    if (m_actions.showSettings)
        m_actions.showSettings(QStringLiteral("translate"));
}

} // namespace vintrel
