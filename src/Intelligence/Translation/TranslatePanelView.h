#pragma once

#include "Foundation/Result.h"
#include "Foundation/ScopedConnections.h"
#include "Intelligence/Translation/TranslateError.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTextEdit;

namespace vintrel {

class ActivityIndicator;
class AppleTranslateSessionView;
class DesignText;
class TranslateSessionState;
class TranslationTextView;

// The whole content of the translate panel, drawn from its session state: progress while the
// text is found and translated, then the recognised text above its translation, or the error
// with a way to the settings; copying and closing in every phase. While the system engine
// translates the current request it holds the request's AppleTranslateSessionView, and drops
// it as soon as that no longer holds. It changes nothing itself except by copying; closing
// and the system engine's outcome go to the controller's actions. GUI thread only.
class TranslatePanelView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onClose;
        std::function<void(const QUuid &, std::int64_t, Result<QString, TranslateError>)>
            onAppleResult;
        // Opens the Settings window on a pane ("translate"); unset, the button only closes.
        std::function<void(const QString &tab)> showSettings;
    };

    TranslatePanelView(TranslateSessionState &state, Actions actions, QWidget *parent = nullptr);
    ~TranslatePanelView() override;

    // The hosted system translation, or null.
    AppleTranslateSessionView *appleSessionHost() const;

    QString titleText() const;
    QString subtitleText() const;
    QString targetName() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeProgressPage();
    QWidget *makeErrorPage();
    QWidget *makeDonePage();
    QWidget *makeFooter();
    void sync();
    void syncAppleHost();
    void fitOriginalBox();
    void openSettings();

    TranslateSessionState &m_state;
    Actions m_actions;
    QPointer<AppleTranslateSessionView> m_appleHost;

    DesignText *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    DesignText *m_hint = nullptr;
    QStackedWidget *m_pages = nullptr;
    DesignText *m_progressStatus = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_errorMessage = nullptr;
    QWidget *m_donePage = nullptr;
    QTextEdit *m_original = nullptr;
    QWidget *m_originalBox = nullptr;
    TranslationTextView *m_translation = nullptr;
    QPushButton *m_copy = nullptr;
    ScopedConnections m_followed;
};

} // namespace vintrel
