/*
 * Translates one request once its owner calls appear, and supplies the line-by-line translation
 * that the bubble view also uses. appear defers building the session to the event loop and keeps
 * the session as a member, so destroying this object ends the translation. Its report goes through
 * a QPointer guard and carries the stored id and generation. translatePreservingLayout splits the
 * text into lines and sends the non-empty contents as one batch, keyed by line number. It then
 * rebuilds the lines from the answers.
 */
#include "Intelligence/Translation/AppleTranslateSessionView.h"

#include "Intelligence/Translation/LayoutPart.h"

#include <QPointer>

#include <algorithm>
#include <map>
#include <vector>

namespace vintrel {

AppleTranslateSessionView::AppleTranslateSessionView(const QUuid &requestID,
                                                     std::int64_t generation, QString text,
                                                     std::optional<QString> source, QString target,
                                                     ResultHandler onResult, QObject *parent)
    : QObject(parent), m_requestID(requestID), m_generation(generation), m_text(std::move(text)),
      m_source(std::move(source)), m_target(std::move(target)), m_onResult(std::move(onResult))
{
}

AppleTranslateSessionView::~AppleTranslateSessionView() = default;

void AppleTranslateSessionView::appear()
{
    // Only the first call starts a translation; later calls return here.
    if (m_appeared)
        return;
    m_appeared = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_session =
                std::make_unique<TranslationSession>(TranslationConfiguration{m_source, m_target});
            translatePreservingLayout(
                m_text, *m_session, [self = QPointer(this)](Result<QString, TranslateError> r) {
                    if (!self || (!r.ok() && r.error().isCancellation()))
                        return;
                    if (self->m_onResult)
                        self->m_onResult(self->m_requestID, self->m_generation, std::move(r));
                });
        },
        Qt::QueuedConnection);
}

void AppleTranslateSessionView::translatePreservingLayout(const QString &text,
                                                          TranslationSession &session, Handler done)
{
    std::vector<LayoutPart> parts;
    std::vector<TranslationRequest> requests;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype number = 0; number < lines.size(); ++number) {
        // Each line is split into its edge runs and its content. A line made only of spaces has
        // empty content and sends nothing.
        parts.emplace_back(lines.at(number));
        if (!parts.back().content.isEmpty())
            requests.push_back({parts.back().content, QString::number(number)});
    }
    // A text with no content on any line, such as "\n  \n", comes back unchanged at once, without
    // a batch.
    if (requests.empty()) {
        done(text);
        return;
    }
    session.translations(
        requests, [parts = std::move(parts), done = std::move(done)](
                      Result<std::vector<TranslationResponse>, TranslateError> answer) {
            if (!answer) {
                done(answer.error());
                return;
            }
            std::map<qsizetype, QString> byLine;
            for (const TranslationResponse &response : answer.value()) {
                if (!response.clientIdentifier)
                    continue;
                const QString &identifier = *response.clientIdentifier;
                // Only identifiers made purely of ASCII digits count. toLongLong alone would also
                // accept a signed form such as "+3" or "-1".
                const bool digits = !identifier.isEmpty() &&
                                    std::all_of(identifier.begin(), identifier.end(),
                                                [](QChar c) { return c >= u'0' && c <= u'9'; });
                bool isNumber = false;
                const qsizetype number = identifier.toLongLong(&isNumber);
                if (digits && isNumber)
                    byLine[number] = response.targetText; // a later answer replaces an earlier
            }
            QStringList rebuilt;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const auto found = byLine.find(qsizetype(i));
                // A line with no answer keeps its own untranslated content.
                const QString &middle = found != byLine.end() ? found->second : parts[i].content;
                rebuilt.append(parts[i].leading + middle + parts[i].trailing);
            }
            done(rebuilt.join(QLatin1Char('\n')));
        });
}

} // namespace vintrel
