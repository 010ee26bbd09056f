/*
 * Builds the editor's toolbar: named command buttons wired to the model or the view, then an
 * expanding spacer and three readouts. Undo and Redo call the model; Copy, Save, Show Folder and
 * Pin call the view. The toolbar keeps only pointers to the widgets whose look changes. Nothing
 * here listens for changes: EditorView calls refresh() when its toolbar flag is dirty, and the
 * constructor calls it once so the first paint already shows the right state.
 */
#include "Editor/EditorToolbar.h"

#include "App/AppModel.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Editor/EditorView.h"
#include "Editor/ToolbarButton.h"
#include "Editor/ToolbarReadouts.h"

#include <QLayout>
#include <QLinearGradient>
#include <QPainter>

namespace vintrel {

namespace {

// The system green of the Save button's check mark.
const QColor confirmGreen(0x34, 0xc7, 0x59);

// Appends each button to the bar at call time, so the order of the calls below is the
// left-to-right order; the object name lets the button be found by name.
ToolbarButton *command(QToolBar &bar, const char *name, const QString &title, const QString &symbol,
                       const QString &tooltip)
{
    auto *button = new ToolbarButton(title, symbol);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tooltip);
    bar.addWidget(button);
    return button;
}

} // namespace

EditorToolbar::EditorToolbar(EditorView &view)
    : m_view(view), m_color(new ColorReadout(view)), m_size(new SizeReadout(view)),
      m_zoom(new ZoomReadout(view))
{
    setMovable(false);
    setFloatable(false);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(height);
    setContentsMargins(8, 0, 10, 0);
    layout()->setSpacing(2);
    AppModel &model = view.model();

    m_undo = command(*this, "undo", tr("Undo"), QStringLiteral("arrow.uturn.backward"),
                     tr("Undo (Ctrl+Z)"));
    connect(m_undo, &QAbstractButton::clicked, this, [&model] { model.undo(); });
    m_redo = command(*this, "redo", tr("Redo"), QStringLiteral("arrow.uturn.forward"),
                     tr("Redo (Ctrl+Shift+Z)"));
    connect(m_redo, &QAbstractButton::clicked, this, [&model] { model.redo(); });
    auto *copy =
        command(*this, "copy", tr("Copy"), QStringLiteral("doc.on.doc"), tr("Copy (Ctrl+C)"));
    // The toolbar's Copy hands the image over and closes the editor.
    connect(copy, &QAbstractButton::clicked, this, [&view] { view.copyImage(true); });
    m_save = command(*this, "save", tr("Save"), QStringLiteral("square.and.arrow.down"),
                     tr("Save (Ctrl+S)"));
    connect(m_save, &QAbstractButton::clicked, this, [&view] { view.saveImage(); });
    auto *folder = command(*this, "showFolder", tr("Show Folder"), QStringLiteral("folder"),
                           tr("Open screenshots folder"));
    connect(folder, &QAbstractButton::clicked, this, [&view] { view.revealScreenshotsFolder(); });
    auto *pin = command(*this, "pin", tr("Pin"), QStringLiteral("pin"), tr("Pin to screen"));
    connect(pin, &QAbstractButton::clicked, this, [&view] { view.pinShot(); });

    // The expanding spacer pushes the readouts to the trailing edge; it lets presses through to
    // the bar rather than taking them.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
    addWidget(spacer);
    addWidget(m_color);
    // Fixed 14-point gaps separate the readouts, on top of the layout's 2-point spacing.
    auto *gap = new QWidget;
    gap->setFixedWidth(14);
    addWidget(gap);
    addWidget(m_size);
    auto *gap2 = new QWidget;
    gap2->setFixedWidth(14);
    addWidget(gap2);
    addWidget(m_zoom);
    refresh();
}

void EditorToolbar::refresh()
{
    const AppModel &model = m_view.model();
    m_undo->setEnabled(model.canUndo());
    m_redo->setEnabled(model.canRedo());
    const bool confirmed = m_view.saveConfirmed();
    // While the save is confirmed, the button shows a green filled check; otherwise it shows the
    // plain save symbol with no tint.
    m_save->setSymbol(confirmed ? QStringLiteral("checkmark.circle.fill")
                                : QStringLiteral("square.and.arrow.down"));
    m_save->setTint(confirmed ? std::optional(confirmGreen) : std::nullopt);
    m_color->refresh();
    m_size->refresh();
    m_zoom->refresh();
}

void EditorToolbar::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    const bool dark = scheme == ColorScheme::dark;
    QPainter painter(this);
    const QRectF bounds(rect());
    painter.fillRect(bounds, DesignColors::windowBackground(scheme));
    // A 1-point line straddling the bottom edge, starting half a point above it, marks the bar's
    // lower border; it is stronger in the dark scheme (0.35 against 0.12).
    painter.fillRect(QRectF(bounds.left(), bounds.bottom() - 0.5, bounds.width(), 1),
                     DesignColors::primary(scheme, dark ? 0.35 : 0.12));
}

} // namespace vintrel
