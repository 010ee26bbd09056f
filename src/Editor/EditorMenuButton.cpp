#include "Editor/EditorMenuButton.h"

#include <QEvent>
#include <QMenu>

namespace vintrel {

EditorMenuButton::EditorMenuButton(QWidget *face, std::function<void(QMenu &)> fill,
                                   QWidget *parent)
    : QAbstractButton(parent), m_face(face), m_menu(new QMenu(this)), m_fill(std::move(fill))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    face->setParent(this);
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refill();
    connect(this, &QAbstractButton::clicked, this, [this] {
        refill();
        m_menu->popup(mapToGlobal(QPoint(0, height() + 2)));
    });
}

void EditorMenuButton::refill()
{
    m_menu->clear();
    if (m_fill)
        m_fill(*m_menu);
}

QSize EditorMenuButton::sizeHint() const
{
    return m_face->sizeHint();
}

bool EditorMenuButton::event(QEvent *event)
{
    // The face asked for a new size (a longer title): pass it on to the layout above.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QAbstractButton::event(event);
}

void EditorMenuButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_face->setGeometry(rect());
}

void EditorMenuButton::paintEvent(QPaintEvent *)
{
    // The face draws the whole button.
}

} // namespace vintrel
