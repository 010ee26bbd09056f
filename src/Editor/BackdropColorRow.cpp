/*
 * Pairs a ColorWell with a hex text field and ties the field to the hex binding. Each typed edit
 * is passed on at once and marks the row as typing, so refresh() stops replacing the text until
 * Return clears the mark.
 */
#include "Editor/BackdropColorRow.h"

#include "Design/Tokens/DesignFont.h"
#include "Editor/ColorWell.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace vintrel {

BackdropColorRow::BackdropColorRow(Binding<QColor> color, Binding<QString> hex, QWidget *parent)
    : QWidget(parent), m_hex(std::move(hex)), m_well(new ColorWell(std::move(color))),
      m_field(new QLineEdit)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_well, 0, Qt::AlignVCenter);
    m_field->setPlaceholderText(QStringLiteral("#HEX"));
    m_field->setFont(designFont::monospaced(12, QFont::Medium));
    m_field->setClearButtonEnabled(false);
    row->addWidget(m_field, 1, Qt::AlignVCenter);

    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_typing = true;
        m_hex.set(text);
        // The binding's owner may have stored a new colour from this text, so the well is
        // repainted at once.
        m_well->QWidget::update();
    });
    connect(m_field, &QLineEdit::returnPressed, this, &BackdropColorRow::submit);
    // Leaving the field shows the stored colour again, whatever was left typed in it.
    connect(m_field, &QLineEdit::editingFinished, this, [this] { m_field->setText(m_hex.get()); });
    refresh();
}

void BackdropColorRow::refresh()
{
    m_well->QWidget::update();
    // While typing, the field keeps the typed text even when it differs from the stored hex.
    if (!m_typing && m_field->text() != m_hex.get())
        m_field->setText(m_hex.get());
}

void BackdropColorRow::submit()
{
    m_typing = false;
    // Sets the stored hex once more through the binding, then shows it, replacing any typed text
    // that named no whole colour.
    m_hex.set(m_hex.get());
    m_field->setText(m_hex.get());
}

} // namespace vintrel
