#pragma once

#include "Intelligence/Translation/TranslateFormatting.h"

#include <QTextBrowser>

namespace vintrel {

// Shows a formatted translation: selectable, scrolling, never interpreted as markup. A link
// is followed only when clicked and only for http and https, through the desktop; hovering
// shows its target as plain text.
class TranslationTextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit TranslationTextView(QWidget *parent = nullptr);

    void setFormattedText(const FormattedText &text, const QFont &baseFont);

    // Whether a click on a link to `url` opens it.
    static bool opensLink(const QUrl &url);

    // The text a hover over a link to `url` shows.
    static QString linkToolTip(const QUrl &url);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fill();
    void followLink(const QUrl &url);
    void showLinkTarget(const QUrl &url);

    FormattedText m_text;
    QFont m_baseFont;
};

} // namespace vintrel
