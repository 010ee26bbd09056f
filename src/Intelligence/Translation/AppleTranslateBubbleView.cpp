/*
 * Builds the bubble's row of spinner, heading and language-pair label. The label follows the
 * shared state, and each new generation of that state becomes one translation run, but only while
 * the widget is visible; a generation set while hidden starts on the next show. A run waits one
 * event-loop turn, makes a fresh session, translates the text with its layout kept, and reports
 * with the request id it began with. Cancellations and the results of superseded runs are never
 * reported.
 */
#include "Intelligence/Translation/AppleTranslateBubbleView.h"

#include "Design/Controls/DesignText.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Intelligence/Translation/ActivityIndicator.h"
#include "Intelligence/Translation/AppleTranslateBubbleState.h"
#include "Intelligence/Translation/AppleTranslateSessionView.h"
#include "Intelligence/Translation/TranslationSession.h"
#include "Intelligence/Translation/VisualEffectBackground.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace vintrel {

AppleTranslateBubbleView::AppleTranslateBubbleView(AppleTranslateBubbleState &state,
                                                   Completion completion, QWidget *parent)
    : QWidget(parent), m_state(state), m_completion(std::move(completion))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new VisualEffectBackground(14, this);
    outer->addWidget(background);

    auto *row = new QHBoxLayout(background);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    row->addWidget(new ActivityIndicator(16, background), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addStretch(1);
    auto *heading = new DesignText(
        QCoreApplication::translate("AppleTranslateBubbleView", "Preparing translation"),
        designFont::system(13, QFont::DemiBold), DesignText::Tone::primary, background);
    heading->setObjectName(QStringLiteral("heading"));
    texts->addWidget(heading);
    m_pair = new QLabel(background);
    m_pair->setObjectName(QStringLiteral("languagePair"));
    m_pair->setTextFormat(Qt::PlainText);
    m_pair->setFont(designFont::system(10));
    // The ignored horizontal policy lets a long pair of names be cut off instead of pushing the
    // layout wider.
    m_pair->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    designContext::followTextColour(
        m_pair, [](ColorScheme scheme) { return DesignColors::secondary(scheme); });
    texts->addWidget(m_pair);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    m_followed += connect(&m_state, &AppleTranslateBubbleState::changed, this, [this] { sync(); });
    // This first sync only fills the label: a widget under construction is not yet visible, so no
    // run starts.
    sync();
}

AppleTranslateBubbleView::~AppleTranslateBubbleView() = default;

void AppleTranslateBubbleView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // On appearing: configure the request the state holds now.
    if (m_configuredGeneration != m_state.generation)
        startRun();
}

void AppleTranslateBubbleView::sync()
{
    m_pair->setText(m_state.sourceName + QStringLiteral(" \u2192 ") + m_state.targetName);
    // Each new generation is a request of its own, even with the languages of the last one.
    if (isVisible() && m_configuredGeneration != m_state.generation)
        startRun();
}

void AppleTranslateBubbleView::startRun()
{
    // Recording the generation before the deferred work stops sync and showEvent from queueing a
    // second run for the same generation.
    m_configuredGeneration = m_state.generation;
    // Deferred, as a configuration is acted on after the view has updated.
    QTimer::singleShot(0, this, [this, generation = m_state.generation] {
        // If the state moved on before the timer fired, this run is dropped, because the newer
        // generation queued its own run.
        if (generation != m_state.generation)
            return; // a later request configured meanwhile
        const QUuid requestID = m_state.requestID;
        // Replacing the token expires the weak pointer held by the previous run's callback, so
        // that run can never report. Replacing the session likewise ends the earlier session.
        m_run = std::make_shared<int>(0); // a run still going no longer reports
        m_session = std::make_unique<TranslationSession>(
            TranslationConfiguration{m_state.source, m_state.target});
        AppleTranslateSessionView::translatePreservingLayout(
            m_state.text, *m_session,
            [this, requestID, run = std::weak_ptr<int>(m_run)](Result<QString, TranslateError> r) {
                // A cancellation is swallowed instead of being passed on, and so is any result
                // from an expired run.
                if (run.expired() || (!r.ok() && r.error().isCancellation()))
                    return;
                if (m_completion)
                    m_completion(requestID, std::move(r));
            });
    });
}

} // namespace vintrel
