/*
 * Shows the Settings content and changes pages with a slide. go() grabs the old page as a pixmap,
 * builds the new page and starts m_slide. Each animation step maps the elapsed time through
 * m_slideCurve and calls layoutStage(), which moves the live page and records where Stage paints
 * the picture. After the animation stops, layoutStage(1) drops the picture and the opacity effect.
 * applyPendingTab() switches pages without any of this.
 */
#include "Preferences/PreferencesView.h"

#include "Design/Surfaces/PeltoAmbientBackground.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoAnimation.h"
#include "Intelligence/Model/IntelligenceSettings.h"
#include "Preferences/AboutSettings.h"
#include "Preferences/AdvancedSettings.h"
#include "Preferences/CaptureSettingsPane.h"
#include "Preferences/GeneralSettings.h"
#include "Preferences/PreferencesController.h"
#include "Preferences/SettingsTabBar.h"
#include "Preferences/ShortcutSettings.h"
#include "Preferences/TranslateSettingsPane.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace vintrel {

// The area under the tab bar: the live page as its child, and during a slide the picture of
// the page that is leaving, painted beneath it.
class PreferencesView::Stage : public QWidget {
public:
    explicit Stage(PreferencesView &view) : QWidget(&view), m_view(view)
    {
        setObjectName(QStringLiteral("settingsStage"));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Outside a slide there is nothing to paint; the live page is a child, so it paints over
        // this picture.
        if (m_view.m_outgoing.isNull())
            return;
        QPainter painter(this);
        painter.setOpacity(m_view.m_outgoingOpacity);
        painter.drawPixmap(m_view.m_outgoingAt, m_view.m_outgoing);
    }

    // A resize puts everything at its end position for the new width.
    void resizeEvent(QResizeEvent *) override { m_view.layoutStage(1); }

private:
    PreferencesView &m_view;
};

PreferencesView::PreferencesView(PreferencesController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_background(new PeltoAmbientBackground(this)),
      m_tabBar(new SettingsTabBar(m_tab, [this](PreferenceTab tab) { go(tab); })),
      m_stage(new Stage(*this)), m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("preferencesView"));
    setMinimumSize(620, 520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabBar);
    column->addWidget(m_stage, 1);
    m_background->lower();

    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &) {
        // The curve is fed elapsed time over duration, not the animation's linear value; max(1, …)
        // keeps a zero duration from dividing by zero.
        const double total = std::max(1, m_slide->duration());
        layoutStage(m_slideCurve.valueAt(m_slide->currentTime() / total));
    });
    // By the time finished fires, the animation has stopped, so layoutStage(1) takes its clean-up
    // branch.
    connect(m_slide, &QVariantAnimation::finished, this, [this] { layoutStage(1); });
    // The first page, general, is built with no slide.
    setPage(makePage(m_tab, m_controller.model()));
}

PreferencesView::~PreferencesView() = default;

QWidget *PreferencesView::makePage(PreferenceTab tab, AppModel &model)
{
    switch (tab) {
    case PreferenceTab::general:
        return new GeneralSettings(model);
    case PreferenceTab::capture:
        return new CaptureSettingsPane(model);
    case PreferenceTab::intelligence:
        return new IntelligenceSettings;
    case PreferenceTab::shortcuts:
        return new ShortcutSettings;
    case PreferenceTab::translate:
        return new TranslateSettingsPane;
    case PreferenceTab::advanced:
        return new AdvancedSettings(model);
    case PreferenceTab::about:
        return new AboutSettings;
    }
    // Reached only for a value outside the enumerated tabs.
    return new GeneralSettings(model);
}

void PreferencesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyPendingTab();
}

void PreferencesView::applyPendingTab()
{
    // Copied, because setPendingTab() below replaces the controller's value.
    const std::optional<QString> pending = m_controller.pendingTab();
    if (!pending)
        return;
    const std::optional<PreferenceTab> tab = preferenceTabs::fromId(*pending);
    // An unknown id returns before the clear, so it stays pending.
    if (!tab)
        return;
    // Applied at once: the window opens on, or turns to, the asked tab without a slide.
    m_controller.setPendingTab(std::nullopt);
    // For the same tab the request is used up, but the page is not rebuilt.
    if (*tab == m_tab)
        return;
    // A running slide is ended first so its picture and opacity effect do not linger;
    // m_movingForward keeps its old value.
    finishSlide();
    m_tab = *tab;
    m_tabBar->setSelection(*tab);
    setPage(makePage(*tab, m_controller.model()));
}

void PreferencesView::go(PreferenceTab tab)
{
    if (tab == m_tab)
        return;
    finishSlide();
    // Example: from capture (rank 1) to advanced (rank 5) is forward; going back to general is
    // not.
    m_movingForward = preferenceTabs::rank(m_tab) < preferenceTabs::rank(tab);
    const bool reduceMotion = designContext::reduceMotion();
    m_fadeOnly = reduceMotion;
    m_slideCurve =
        reduceMotion ? PeltoAnimation::easeOut(0.12) : PeltoAnimation::spring(0.32, 0.88);
    m_tab = tab;
    m_tabBar->setSelection(tab);

    // The leaving page goes as a picture, so its widgets are gone at once.
    if (m_page && m_stage->isVisible())
        m_outgoing = m_page->grab();
    setPage(makePage(tab, m_controller.model()));
    // When the view is off screen or no picture was taken, the new page simply stands in place.
    if (m_outgoing.isNull() || !isVisible())
        return;
    // The page takes ownership of the effect; layoutStage(0) then starts the page transparent and
    // a full width off, so the first frame has no jump.
    m_page->setGraphicsEffect(new QGraphicsOpacityEffect);
    layoutStage(0);
    // The duration is at least 1 ms, so the step handler's division stays valid.
    m_slide->setDuration(std::max(1, m_slideCurve.durationMs()));
    m_slide->start();
}

bool PreferencesView::isSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

void PreferencesView::finishSlide()
{
    if (isSliding())
        m_slide->stop();
    layoutStage(1);
}

void PreferencesView::seekSlide(double seconds)
{
    if (isSliding())
        m_slide->setCurrentTime(int(seconds * 1000));
}

void PreferencesView::setPage(QWidget *page)
{
    if (m_page) {
        m_page->hide();
        // Hidden at once and deleted later from the event loop; m_page is a QPointer.
        m_page->deleteLater();
    }
    m_page = page;
    page->setParent(m_stage);
    // The page fills the stage; layoutStage() shifts it only during a slide.
    page->setGeometry(QRect(QPoint(), m_stage->size()));
    page->show();
    emit pageChanged(page);
}

void PreferencesView::layoutStage(qreal progress)
{
    const int width = m_stage->width();
    const QRect full(QPoint(), m_stage->size());
    // A progress of 1 from the resize handler during a slide is not the end: only a stopped
    // animation clears the picture and the effect.
    if (progress >= 1 && !isSliding()) {
        m_outgoing = QPixmap();
        if (m_page) {
            m_page->setGraphicsEffect(nullptr);
            m_page->setGeometry(full);
        }
        m_stage->update();
        return;
    }
    const qreal fade = std::clamp(progress, 0.0, 1.0);
    // Forward: the new page comes in from the trailing edge and the old one leaves towards the
    // leading edge; backward mirrors it. A spring may overshoot a little; the pages follow it.
    const int direction = m_movingForward ? 1 : -1;
    // Example: going forward with width 600 at progress 0.25, the new page stands at x 450 and the
    // old picture at x −150; with fade only, both stay at 0.
    const int incoming = m_fadeOnly ? 0 : int(std::lround(direction * width * (1 - progress)));
    const int outgoing = m_fadeOnly ? 0 : int(std::lround(-direction * width * progress));
    if (m_page) {
        m_page->setGeometry(full.translated(incoming, 0));
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_page->graphicsEffect()))
            effect->setOpacity(fade);
    }
    m_outgoingAt = QPoint(outgoing, 0);
    m_outgoingOpacity = 1 - fade;
    m_stage->update();
}

void PreferencesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The background is not in the layout, so it is sized to the whole view here.
    m_background->setGeometry(rect());
}

} // namespace vintrel
