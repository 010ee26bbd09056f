/*
 * Shows a wrapping small secondary-tone text, inset by a row's padding so it lines up with row
 * titles; a tint function replaces the text colour.
 */
#include "Design/SettingsKit/PeltoSettingsNote.h"

#include "Design/Controls/DesignText.h"
#include "Design/SettingsKit/PeltoSettingsRow.h"
#include "Design/Tokens/DesignFont.h"

#include <QVBoxLayout>

namespace vintrel {

PeltoSettingsNote::PeltoSettingsNote(const QString &text, Tint tint, QWidget *parent)
    : QWidget(parent),
      m_text(new DesignText(text, designFont::system(12), DesignText::Tone::secondary))
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (tint)
        m_text->setCustomColor(std::move(tint));
    m_text->setWraps(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(PeltoSettingsRow::padding);
    layout->addWidget(m_text);
}

} // namespace vintrel
