#include "Design/SettingsKit/PeltoSettingsPage.h"

#include "Design/Controls/ClippedScrollBarStyle.h"

#include <QVBoxLayout>

namespace vintrel {

PeltoSettingsPage::PeltoSettingsPage(QWidget *parent)
    : QScrollArea(parent), m_content(new QWidget), m_column(new QVBoxLayout(m_content))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ClippedScrollBarStyle::applyTo(*this);
    // The window's background shows through the page.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    m_content->setAttribute(Qt::WA_TranslucentBackground);
    m_column->setContentsMargins(padding);
    m_column->setSpacing(spacing);
    m_column->addStretch(1);
    setWidget(m_content);
    // The scroll area turns on its widget's fill; the surface behind shows through instead.
    m_content->setAutoFillBackground(false);
}

void PeltoSettingsPage::addWidget(QWidget *widget)
{
    m_column->insertWidget(m_column->count() - 1, widget);
}

} // namespace vintrel
