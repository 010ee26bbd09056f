/*
 * Implements the draggable app row: a rounded DragRow holding the icon and name, filling the whole
 * widget. A left press starts a copy-only drag carrying the desktop entry path as a file URL,
 * using a snapshot of the row as the drag image. The row is hidden for the duration of the
 * blocking drag and shown again afterwards, and the success callback runs only when the drop ends
 * as a copy. Palette and style changes recolour the row for the light or dark scheme.
 */
#include "Preferences/AppDragSourceView.h"

#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"

#include <QDrag>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace vintrel {

namespace {
// The rounded row; its colours follow the light or dark scheme.
class DragRow : public QWidget {
public:
    using QWidget::QWidget;
    // Set by AppDragSourceView::updateAppearance; paintEvent only reads them.
    QColor fill;
    QColor border;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by a quarter pixel so the half-pixel border stroke lies fully inside the widget.
        const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        // Capped at half the height so short rows become capsules: a 32 px row gives bounds 31.5
        // high and radius 15.75, while a 60 px row stops at 20.
        const qreal radius = std::min<qreal>(20, bounds.height() / 2);
        painter.setBrush(fill);
        painter.setPen(QPen(border, 0.5));
        painter.drawRoundedRect(bounds, radius, radius);
    }
};
} // namespace

// m_row is always a DragRow, which lets updateAppearance cast it back.
AppDragSourceView::AppDragSourceView(const QString &displayName, const QIcon &icon,
                                     const QString &entryPath,
                                     std::function<void()> onDropSucceeded, QWidget *parent)
    : QWidget(parent), m_displayName(displayName), m_icon(icon), m_entryPath(entryPath),
      m_onDropSucceeded(std::move(onDropSucceeded)), m_row(new DragRow(this))
{
    setObjectName(QStringLiteral("appDragSource"));
    setCursor(Qt::OpenHandCursor);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_row);

    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(10, 0, 12, 0);
    row->setSpacing(8);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(m_icon.pixmap(22, 22));
    iconLabel->setFixedSize(22, 22);
    auto *name = new QLabel(m_displayName);
    // Plain text, so a name containing markup is shown literally.
    name->setTextFormat(Qt::PlainText);
    name->setFont(designFont::system(13, QFont::Medium));
    row->addWidget(iconLabel);
    row->addWidget(name);
    row->addStretch(1);
    updateAppearance();
}

void AppDragSourceView::mousePressEvent(QMouseEvent *event)
{
    // Any press other than a left press is ignored.
    if (event->button() != Qt::LeftButton)
        return;
    event->accept();
    // The drag starts on the press itself, without waiting for a movement threshold; QDrag takes
    // ownership of the mime data.
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(m_entryPath)});
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The snapshot has to be taken before the row is hidden below, or the drag image would be
    // empty.
    const QPixmap snapshot = m_row->grab();
    drag->setPixmap(snapshot);
    // The press position is in this widget's coordinates; subtracting the row's offset puts the
    // hot spot where the pointer sits on the row image.
    drag->setHotSpot(event->position().toPoint() - m_row->pos());
    m_row->setVisible(false);
    // exec blocks in its own event loop until the drop finishes; copy is both the only allowed
    // action and the default.
    const Qt::DropAction result = drag->exec(Qt::CopyAction, Qt::CopyAction);
    // Shown again whatever the outcome, including a cancelled drag.
    m_row->setVisible(true);
    if (result == Qt::CopyAction && m_onDropSucceeded)
        m_onDropSucceeded();
}

void AppDragSourceView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateAppearance();
}

// Dark scheme: translucent white fill and border over the background; otherwise the palette's Base
// fill with its Mid colour at 45% opacity as the border.
void AppDragSourceView::updateAppearance()
{
    auto *row = static_cast<DragRow *>(m_row);
    if (designContext::scheme(this) == ColorScheme::dark) {
        row->fill = QColor::fromRgbF(1, 1, 1, 0.08f);
        row->border = QColor::fromRgbF(1, 1, 1, 0.12f);
    } else {
        row->fill = palette().color(QPalette::Base);
        QColor separator = palette().color(QPalette::Mid);
        separator.setAlphaF(0.45f);
        row->border = separator;
    }
    m_row->update();
}

} // namespace vintrel
