/*
 * Renders a FormattedText into a read-only rich-text browser and decides what link clicks and
 * hovers do. setFormattedText stores the text and base font, and fill rebuilds the document from
 * those stored runs. changeEvent calls fill again on a palette change so the run colours follow
 * the current palette, keeping the scroll position. Clicks go to followLink, which hands a URL to
 * the desktop service only when opensLink accepts it. Hovers go to showLinkTarget, which shows the
 * URL as an escaped tooltip or hides it.
 */
#include "Intelligence/Translation/TranslationTextView.h"

#include "Platform/Desktop.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

namespace vintrel {

namespace {

// Builds the character format for one run: the run's font when it has one, a foreground read from
// the given palette at call time, underline, and an anchor whose href is the fully encoded URL.
// Colour none leaves the foreground unset, so the run draws in the document's default colour.
QTextCharFormat charFormat(const TextStyle &style, const QPalette &palette)
{
    QTextCharFormat format;
    if (style.font)
        format.setFont(*style.font, QTextCharFormat::FontPropertiesAll);
    switch (style.colour) {
    case TextStyle::Colour::none:
        break;
    case TextStyle::Colour::label:
        format.setForeground(palette.color(QPalette::Text));
        break;
    case TextStyle::Colour::link:
        format.setForeground(palette.color(QPalette::Link));
        break;
    }
    if (style.underline)
        format.setFontUnderline(true);
    if (style.link) {
        format.setAnchor(true);
        format.setAnchorHref(style.link->toString(QUrl::FullyEncoded));
    }
    return format;
}

} // namespace

TranslationTextView::TranslationTextView(QWidget *parent) : QTextBrowser(parent)
{
    // With openLinks off, a click only emits anchorClicked, so every followed link passes through
    // followLink's filter.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    // No keyboard activation of links: following one takes a click.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                            Qt::LinksAccessibleByMouse);
    setFrameShape(QFrame::NoFrame);
    // Transparent viewport and widget, so whatever lies behind the view shows through.
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &QTextBrowser::anchorClicked, this, &TranslationTextView::followLink);
    connect(this, qOverload<const QUrl &>(&QTextBrowser::highlighted), this,
            &TranslationTextView::showLinkTarget);
}

void TranslationTextView::setFormattedText(const FormattedText &text, const QFont &baseFont)
{
    m_text = text;
    m_baseFont = baseFont;
    fill();
    // Puts the caret at the start, so a new text is shown from its top.
    moveCursor(QTextCursor::Start);
}

void TranslationTextView::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    // The runs' colours are the palette's at the time they were laid: a new palette (another
    // appearance) lays them again, where the reader was.
    if (event->type() == QEvent::PaletteChange && !m_text.text.isEmpty()) {
        // fill clears and rebuilds the document, which would otherwise lose the reader's place.
        const int scrolled = verticalScrollBar()->value();
        fill();
        verticalScrollBar()->setValue(scrolled);
    }
}

// Runs are taken in increasing order without overlap; gaps between runs and the tail after the
// last get a plain format. Example: text "Hello world" with one run at start 6, length 5 inserts
// "Hello " plain, then "world" styled; at becomes 11, the text's size, so no tail is added.
void TranslationTextView::fill()
{
    QTextDocument *document = this->document();
    document->clear();
    document->setDefaultFont(m_baseFont);
    QTextCursor cursor(document);
    const QPalette colours = palette();
    qsizetype at = 0;
    for (const TextRun &run : m_text.runs) {
        if (run.start > at)
            cursor.insertText(m_text.text.mid(at, run.start - at), QTextCharFormat());
        cursor.insertText(m_text.text.mid(run.start, run.length), charFormat(run.style, colours));
        at = run.start + run.length;
    }
    if (at < m_text.text.size())
        cursor.insertText(m_text.text.mid(at), QTextCharFormat());
}

bool TranslationTextView::opensLink(const QUrl &url)
{
    // The scheme is compared in lower case, so an uppercase HTTPS scheme still passes, while
    // mailto, file or an http URL with no host do not.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString TranslationTextView::linkToolTip(const QUrl &url)
{
    // Escaped and kept on one line: the target is shown, never interpreted.
    return QStringLiteral("<p style='white-space:pre'>") + url.toDisplayString().toHtmlEscaped() +
           QStringLiteral("</p>");
}

void TranslationTextView::followLink(const QUrl &url)
{
    if (opensLink(url))
        Desktop::shared().openUrl(url);
}

void TranslationTextView::showLinkTarget(const QUrl &url)
{
    // QTextBrowser emits highlighted with an empty URL when the pointer leaves a link, which is
    // when the tooltip goes away.
    if (url.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Shown at the pointer's current position, with this view as the tooltip's widget.
    QToolTip::showText(QCursor::pos(), linkToolTip(url), this);
}

} // namespace vintrel
