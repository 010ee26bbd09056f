#pragma once

#include "Design/Tokens/PeltoAnimation.h"
#include "Preferences/PreferenceTab.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace vintrel {

class AppModel;

class PeltoAmbientBackground;
class PreferencesController;
class SettingsTabBar;

// The content of the Settings window: the ambient background, the tab bar, and the page of the
// current tab, which slides sideways when the tab changes (towards the leading edge when going
// further along the bar, back the other way; a 0.12 s cross-fade with reduce motion on).
//
// Each visit to a tab builds its page afresh, so the page shows the stored preferences again;
// leaving the tab drops the page. When the view comes on screen, and at each request while it
// is on screen, it applies the tab that the controller left pending, at once and without a
// slide; an id that names no tab stays pending. GUI thread only.
class PreferencesView : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesView(PreferencesController &controller, QWidget *parent = nullptr);
    ~PreferencesView() override;

    // The page of one tab, as the window shows it, changing `model`.
    static QWidget *makePage(PreferenceTab tab, AppModel &model);

    PreferenceTab tab() const { return m_tab; }
    // Whether the last change of tab went to a tab further along the bar.
    bool movingForward() const { return m_movingForward; }
    QWidget *page() const { return m_page; }
    SettingsTabBar *tabBar() const { return m_tabBar; }

    // The tab bar's action: shows `tab`, sliding the page; nothing when it is the current tab.
    void go(PreferenceTab tab);
    // Shows the controller's pending tab at once, when it names one, and clears it.
    void applyPendingTab();
    bool isSliding() const;
    // Ends a running slide at once.
    void finishSlide();
    // The slide's progress, 0 to 1; for tests.
    void seekSlide(double seconds);
    // Where the outgoing page's picture stands during a slide, in this view's coordinates.
    QPoint outgoingOffset() const { return m_outgoingAt; }

signals:
    void pageChanged(QWidget *page);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Stage;
    void setPage(QWidget *page);
    void layoutStage(qreal progress);

    PreferencesController &m_controller;
    PreferenceTab m_tab = PreferenceTab::general;
    bool m_movingForward = true;
    PeltoAmbientBackground *m_background;
    SettingsTabBar *m_tabBar;
    Stage *m_stage;
    QPointer<QWidget> m_page;
    QPixmap m_outgoing;
    QPoint m_outgoingAt;
    qreal m_outgoingOpacity = 0;
    bool m_fadeOnly = false;
    PeltoAnimation m_slideCurve = PeltoAnimation::easeOut(0.12);
    QVariantAnimation *m_slide;
};

} // namespace vintrel
