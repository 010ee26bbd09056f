/*
 * Keeps one shared answer to whether the chosen local model server answers and offers the chosen
 * model, plus one-off checks for other settings. ask() reads the stored settings and puts one
 * question to LocalModelServerClient. A change of either preference, or refresh(), starts a new
 * one, or marks the one in flight to be asked again once answered. check() reuses the same
 * question path, askServer(), and hands its outcome only to the caller. The shared state is
 * changed only through answered(), and `changed` is emitted when a question starts and when an
 * answer lands.
 */
#include "Intelligence/Model/LocalModelServerStatus.h"

#include "Foundation/PreferenceStore.h"
#include "Foundation/Scheduler.h"
#include "Foundation/SharedInstance.h"
#include "Platform/LoopbackListener.h"

namespace vintrel {

namespace {

SharedInstance<LocalModelServerStatus> &localModelServerStatusSlot()
{
    // The slot builds the status lazily through the factory, and setSharedForTesting() can swap it
    // out.
    static SharedInstance<LocalModelServerStatus> slot(
        [] { return std::make_shared<LocalModelServerStatus>(); });
    return slot;
}

} // namespace

LocalModelServerStatus::LocalModelServerStatus() : LocalModelServerStatus(Setup{}) {}

// The client is parented to this status, and its socket checks use the setup's owner check.
LocalModelServerStatus::LocalModelServerStatus(Setup setup, QObject *parent)
    : QObject(parent), m_setup(setup),
      m_client(new LocalModelServerClient(
          loopbackListener::withSocketChecks<LocalModelServerClient::Route,
                                             LocalModelServerClient::Connection>(
              m_setup.ownerCheck),
          this))
{
    localModelServerKeys::endpoint.follow(this, [this](const QString &) { refresh(); });
    localModelServerKeys::model.follow(this, [this](const QString &) { refresh(); });
}

LocalModelServerStatus::~LocalModelServerStatus() = default;

LocalModelServerStatus &LocalModelServerStatus::shared()
{
    return localModelServerStatusSlot().get();
}

void LocalModelServerStatus::setSharedForTesting(std::shared_ptr<LocalModelServerStatus> status)
{
    localModelServerStatusSlot().replace(std::move(status));
}

void LocalModelServerStatus::refresh()
{
    // A question is never interrupted: the flag makes ask()'s callback ask once more for the
    // settings current at that time.
    if (m_call) {
        m_askAgain = true;
        return;
    }
    ask();
}

void LocalModelServerStatus::refreshIfStale()
{
    if (m_call)
        return;
    // Example: freshSeconds 30 and asked at 100. At 125 nothing happens, at 130 it asks. A
    // question in flight counts as fresh.
    if (!m_askedAt || Scheduler::shared().now() - *m_askedAt >= m_setup.freshSeconds)
        ask();
}

bool LocalModelServerStatus::readyNow()
{
    refreshIfStale();
    return m_ready;
}

void LocalModelServerStatus::ask()
{
    // The flag is cleared before asking. An unusable address answers synchronously inside
    // askServer(), and the callback then sees no pending request to ask again.
    m_askAgain = false;
    m_askedAt = Scheduler::shared().now();
    m_settings = LocalModelServerSettings::read(PreferenceStore::shared());
    m_call = askServer(m_settings, [this](std::optional<Outcome> outcome) {
        m_call.reset();
        if (!outcome)
            return; // never cancelled: only the checks of other settings are
        answered(outcome->ready, std::move(outcome->problem));
        if (m_askAgain)
            ask();
    });
    // In the synchronous case m_call stays empty, and answered() has already emitted `changed`, so
    // it is emitted here only for a question that is really pending.
    if (m_call)
        emit changed();
}

std::optional<LocalModelServerStatus::CheckID>
LocalModelServerStatus::check(const LocalModelServerSettings &settings,
                              std::function<void(Outcome)> done)
{
    return askServer(settings, [done = std::move(done)](std::optional<Outcome> outcome) {
        if (outcome)
            done(std::move(*outcome));
    });
}

void LocalModelServerStatus::cancelCheck(CheckID id)
{
    // The status's own question is never aborted here, which is what lets ask()'s callback treat a
    // missing outcome as impossible.
    if (id != m_call)
        m_client->abort(id);
}

std::optional<LocalModelServerStatus::CheckID>
LocalModelServerStatus::askServer(const LocalModelServerSettings &settings,
                                  std::function<void(std::optional<Outcome>)> done)
{
    // Either a URL or the reason it is not usable. The reason becomes a "not ready" outcome at
    // once, and there is no call to return.
    const auto base = settings.endpointUrl();
    if (!base) {
        done(Outcome{false, base.error()});
        return std::nullopt;
    }
    return m_client->listModels(
        *base, m_setup.timeoutSeconds,
        [done = std::move(done), model = settings.model, address = base->toString(),
         remoteHost = settings.remoteHost()](Result<QStringList, LocalModelServerError> models) {
            if (!models) {
                // A cancelled call yields nothing rather than an outcome, so check() drops it and
                // a cancelled field check leaves no answer behind.
                if (models.error().kind == LocalModelServerError::Kind::cancelled)
                    done(std::nullopt);
                else
                    done(Outcome{false, models.error().message()});
            } else if (!LocalModelServerClient::offers(*models, model)) {
                done(Outcome{false, remoteHost ? tr("The model server at %1 does not offer the "
                                                    "model “%2”.")
                                                     .arg(address, model)
                                               : tr("The local model server at %1 does not "
                                                    "offer the model “%2”.")
                                                     .arg(address, model)});
            } else {
                done(Outcome{true, {}});
            }
        });
}

void LocalModelServerStatus::answered(bool ready, QString problem)
{
    m_ready = ready;
    m_problem = std::move(problem);
    emit changed();
}

} // namespace vintrel
