#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace vintrel {

class AppModel;
class PreferencesView;

// Owns the one Settings window: builds it on the first request (centred, 680 × 680, never
// smaller than 620 × 520), raises it on every request, holds the regular activation policy
// while it is open and gives the hold back when it closes. Closing only hides the window; the
// next request shows the same window where the user left it. GUI thread only.
class PreferencesController : public QObject {
    Q_OBJECT

public:
    static constexpr QSize contentSize{680, 680};
    static constexpr QSize minimumSize{620, 520};

    struct Setup {
        // The model the panes change; null: AppModel::shared(), read when the window is built.
        AppModel *model = nullptr;
    };

    explicit PreferencesController(QObject *parent = nullptr);
    explicit PreferencesController(Setup setup, QObject *parent = nullptr);
    ~PreferencesController() override;

    static PreferencesController &shared();
    // Replaces the process-wide controller; null restores a fresh one.
    static void setSharedForTesting(std::shared_ptr<PreferencesController> controller);

    // Opens the window, or brings it to the front, on `tab` ("general", "capture",
    // "intelligence", "shortcuts", "translate", "advanced", "about"), whether or not it was
    // already on screen; no tab keeps the tab the window shows. The id is kept as the pending
    // tab until the window applies it; one that names no tab is kept too and never applied.
    // Never fails.
    void show(const std::optional<QString> &tab);

    // The tab the last show() asked for, until the window applies it.
    const std::optional<QString> &pendingTab() const { return m_pendingTab; }
    void setPendingTab(std::optional<QString> tab) { m_pendingTab = std::move(tab); }

    // The window once built; null before the first show().
    QWidget *window() const { return m_window; }
    PreferencesView *view() const { return m_view; }
    // The model the panes change.
    AppModel &model() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void windowWillClose();

    const Setup m_setup;
    QPointer<QWidget> m_window;
    PreferencesView *m_view = nullptr;
    std::optional<QString> m_pendingTab;
};

} // namespace vintrel
