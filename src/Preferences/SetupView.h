#pragma once

#include <QWidget>

#include <functional>

namespace vintrel {

class AppModel;

// The four setup pages, in order.
enum class SetupPage { permissions, localAI, almostReady, shortcuts };

// The setup window's content: the ambient background and the current page, built afresh on
// every change, so a page comes back as new (its checks and values read again). Return presses
// the page's main button while that is enabled. GUI thread.
class SetupView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 540;
    static constexpr int height = 640;

    // `onFinish` ends the setup: "Later" on the first page, "I’m ready" on the last.
    SetupView(AppModel &model, std::function<void()> onFinish, QWidget *parent = nullptr);

    static int rank(SetupPage page) { return int(page); }
    SetupPage page() const { return m_page; }
    bool movingForward() const { return m_movingForward; }
    QWidget *pageWidget() const { return m_current; }
    // The only way the page changes.
    void go(SetupPage page);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makePage(SetupPage page);

    AppModel &m_model;
    const std::function<void()> m_onFinish;

    SetupPage m_page = SetupPage::permissions;
    bool m_movingForward = true;
    QWidget *m_background;
    QWidget *m_current = nullptr;
};

} // namespace vintrel
