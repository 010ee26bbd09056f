/*
 * Builds a settings section as a column: an optional upper-case title inset 6 pixels, a glass card
 * whose zero-margin layout stacks rows in the order addRow receives them, and a footer under the
 * card. The footer label always exists and is hidden when there is none, so footer() reads
 * presence from that hidden state and setFooter can add or remove it later.
 */
#include "Design/SettingsKit/PeltoSettingsSection.h"

#include "Design/Controls/DesignText.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignFont.h"

#include <QVBoxLayout>

namespace vintrel {

PeltoSettingsSection::PeltoSettingsSection(std::optional<QString> title,
                                           std::optional<QString> footer, bool tinted,
                                           QWidget *parent)
    : QWidget(parent), m_card(new PeltoGlassSurface(cornerRadius, tinted)),
      m_rows(new QVBoxLayout(m_card))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (title) {
        QFont font = designFont::system(12, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.35);
        auto *heading = new DesignText(title->toUpper(), font, DesignText::Tone::secondary);
        // The heading shows upper-case text, so the accessible name keeps the title as given.
        heading->setAccessibleName(*title);
        auto *holder = new QHBoxLayout;
        holder->setContentsMargins(6, 0, 0, 0);
        holder->addWidget(heading);
        column->addLayout(holder);
    }
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_card);
    m_footer = new DesignText(footer.value_or(QString()), designFont::system(11),
                              DesignText::Tone::tertiary);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setWraps(true);
    m_footer->setVisible(footer.has_value());
    auto *holder = new QHBoxLayout;
    holder->setContentsMargins(6, 0, 6, 0);
    holder->addWidget(m_footer);
    column->addLayout(holder);
}

std::optional<QString> PeltoSettingsSection::footer() const
{
    // isHidden tests only the explicit hide; isVisible would also be false before the section is
    // first shown and would turn a real footer into nullopt.
    if (m_footer->isHidden())
        return std::nullopt;
    return m_footer->text();
}

void PeltoSettingsSection::setFooter(const std::optional<QString> &footer)
{
    m_footer->setText(footer.value_or(QString()));
    m_footer->setVisible(footer.has_value());
}

void PeltoSettingsSection::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

} // namespace vintrel
