// The screen: the window toolbar, the two bars, the canvas area and the toast over them, and
// the window title that follows the capture's name.

#include "Editor/EditorView.h"

#include "App/AppModel.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Editor/BackdropPanel.h"
#include "Editor/EditorCanvasArea.h"
#include "Editor/EditorPopover.h"
#include "Editor/EditorToolbar.h"
#include "Editor/InstrumentsBar.h"
#include "Editor/PropertiesStrip.h"
#include "Editor/ToastBanner.h"
#include "Foundation/Brand.h"
#include "Intelligence/Recognition/CaptureIntelligence.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vintrel {

namespace {

// Qt reads "[*]" in a window title as the modified-document mark; a capture title is shown
// as it stands.
QString verbatimWindowTitle(QString title)
{
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace

void EditorView::buildScreen()
{
    m_toolbar = new EditorToolbar(*this);
    m_instruments = new InstrumentsBar(*this);
    m_instruments->setFixedHeight(instrumentsBarHeight);
    m_strip = new PropertiesStrip(*this);
    m_strip->setFixedHeight(propertiesStripHeight);
    m_canvasArea = new EditorCanvasArea(*this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbar);
    column->addWidget(m_instruments);
    column->addWidget(m_strip);
    auto *canvasInset = new QVBoxLayout;
    canvasInset->setContentsMargins(8, 8, 8, 8);
    canvasInset->addWidget(m_canvasArea);
    column->addLayout(canvasInset, 1);

    // Over everything, bars included, out of the layout.
    m_toastBanner = new ToastBanner(this);
    m_toastBanner->raise();
}

void EditorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_toastBanner->placeIn(rect());
}

void EditorView::paintEvent(QPaintEvent *)
{
    // The bars' frosted tints lie on the window colour of the scheme, not on the toolkit's
    // palette, which stays light when the desktop asks for dark.
    QPainter painter(this);
    painter.fillRect(rect(), DesignColors::windowBackground(designContext::scheme(this)));
}

void EditorView::showBackdropPopover()
{
    if (!m_backdropPopover) {
        // The panel fixes its own size; it writes the frame preview through this view.
        auto *panel = new BackdropPanel(
            m_model, Binding<bool>{[this] { return previewFrameInEditor(); },
                                   [this](bool on) { setPreviewFrameInEditor(on); }});
        connect(panel, &BackdropPanel::windowGrowthWanted, this, &EditorView::windowGrowthWanted);
        connect(panel, &BackdropPanel::noticeWanted, this, &EditorView::flash);
        m_backdropPopover = new EditorPopover(panel, this);
        // The popover's own dismissal (Escape, a press outside) closes the binding.
        connect(m_backdropPopover, &EditorPopover::dismissed, this,
                [this] { setShowBackdrop(false); });
    }
    m_backdropPopover->showBelow(m_instruments->backdropButton());
}

// ---- Title and subtitle ----

QString EditorView::editorWindowTitle() const
{
    return m_model.captureTitle().isEmpty() ? Brand::displayName() : m_model.captureTitle();
}

bool EditorView::namingThisShot() const
{
    const std::optional<QUuid> &shot = m_model.currentShotID();
    return shot && intelligence().isRunning(*shot);
}

QString EditorView::editorWindowSubtitle() const
{
    if (namingThisShot() && m_model.captureTitle().isEmpty())
        return QStringLiteral("Naming…");
    return m_model.captureSummary();
}

void EditorView::syncWindowChrome()
{
    QWidget *host = window();
    if (!host)
        return;
    // X11 windows have no subtitle: it follows the title after a dash.
    const QString subtitle = editorWindowSubtitle();
    QString title = editorWindowTitle();
    if (!subtitle.isEmpty())
        title += QStringLiteral(" — ") + subtitle;
    const QString wanted = verbatimWindowTitle(title);
    if (host->windowTitle() != wanted)
        host->setWindowTitle(wanted);
}

} // namespace vintrel
