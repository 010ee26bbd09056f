#pragma once

#include "Foundation/Result.h"
#include "Foundation/ScopedConnections.h"
#include "Intelligence/Translation/TranslateError.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace vintrel {

class AppleTranslateBubbleState;
class DesignText;
class TranslationSession;

// The bubble's content: a spinner, "Preparing translation" and the language pair, on the glass
// surface. It runs the system translation itself: on appearing and on each later change of
// the state's generation it starts a new session for the state's languages and translates the
// state's text with its layout kept, then reports the outcome with the identity it served.
// Each run reports at most once; a new run ends the one before it silently. GUI thread only.
class AppleTranslateBubbleView : public QWidget {
    Q_OBJECT
public:
    using Completion = std::function<void(const QUuid &, Result<QString, TranslateError>)>;

    AppleTranslateBubbleView(AppleTranslateBubbleState &state, Completion completion,
                             QWidget *parent = nullptr);
    ~AppleTranslateBubbleView() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    void startRun();

    AppleTranslateBubbleState &m_state;
    Completion m_completion;
    QLabel *m_pair = nullptr;
    std::int64_t m_configuredGeneration = -1;
    std::unique_ptr<TranslationSession> m_session;
    std::shared_ptr<int> m_run = std::make_shared<int>(0);
    ScopedConnections m_followed;
};

} // namespace vintrel
