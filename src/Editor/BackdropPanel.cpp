#include "Editor/BackdropPanel.h"

#include "Design/DesignFont.h"
#include "Design/DesignText.h"

#include <QVBoxLayout>

namespace vintrel {

BackdropPanel::BackdropPanel(AppModel &model, EditorView &editor, QWidget *parent)
    : QWidget(parent), m_model(model), m_editor(editor)
{
    setObjectName(QStringLiteral("backdropPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);
    column->addWidget(new DesignText(tr("Backdrop"), DesignFont::system(13, QFont::DemiBold),
                                     DesignText::Tone::Primary));
    column->addStretch(1);
    setMinimumHeight(120);
}

} // namespace vintrel
