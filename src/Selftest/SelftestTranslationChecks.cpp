/*
 * Drives one private session through two requests, where beginning B supersedes A. The checks
 * depend on their order: the accepted failure of B comes before B is invalidated, so the last
 * check sees a dismissed request and not a finished one.
 */
#include "Selftest/SelftestTranslationChecks.h"

#include "Intelligence/Translation/TranslateSessionState.h"

#include <QUuid>

namespace vintrel::selftestTranslationChecks {

void run(SelftestRecords &records, const std::function<void(const QString &)> &setStatus)
{
    TranslateSessionState session;
    session.setStatusHook(setStatus);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const std::int64_t generationA = session.begin(a);
    // B supersedes A.
    const std::int64_t generationB = session.begin(b);

    // Passes only when finish with A's id and generation returns false.
    records.check(QStringLiteral("translation-rejects-stale-result"),
                  !session.finish(QStringLiteral("stale"), a, generationA, std::nullopt));
    // Passes only when fail for B's current generation returns true.
    records.check(QStringLiteral("translation-accepts-current-result"),
                  session.fail(QStringLiteral("current"), b, generationB));
    // As when the panel is dismissed.
    session.invalidate(b);
    // Same id and generation as the accepted call; the check passes only if invalidate makes
    // finish return false.
    records.check(QStringLiteral("translation-invalidates-dismissed-request"),
                  !session.finish(QStringLiteral("late"), b, generationB, std::nullopt));
}

} // namespace vintrel::selftestTranslationChecks
