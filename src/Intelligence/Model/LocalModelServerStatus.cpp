#include "Intelligence/Model/LocalModelServerStatus.h"

#include "Foundation/PreferenceStore.h"
#include "Foundation/Scheduler.h"
#include "Foundation/SharedInstance.h"
#include "Platform/LoopbackListener.h"

namespace vintrel {

namespace {

SharedInstance<LocalModelServerStatus> &localModelServerStatusSlot()
{
    static SharedInstance<LocalModelServerStatus> slot(
        [] { return std::make_shared<LocalModelServerStatus>(); });
    return slot;
}

} // namespace

LocalModelServerStatus::LocalModelServerStatus() : LocalModelServerStatus(Setup{}) {}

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
    m_askAgain = false;
    m_askedAt = Scheduler::shared().now();
    m_settings = LocalModelServerSettings::read(PreferenceStore::shared());
    const auto base = m_settings.endpointUrl();
    if (!base) {
        answered(false, base.error());
        return;
    }
    m_call = m_client->listModels(
        *base, m_setup.timeoutSeconds,
        [this, model = m_settings.model,
         address = base->toString()](Result<QStringList, LocalModelServerError> models) {
            m_call.reset();
            if (!models)
                answered(false, models.error().message());
            else if (!LocalModelServerClient::offers(*models, model))
                answered(false, tr("The local model server at %1 does not offer the model “%2”.")
                                    .arg(address, model));
            else
                answered(true, {});
            if (m_askAgain)
                ask();
        });
    emit changed();
}

void LocalModelServerStatus::answered(bool ready, QString problem)
{
    m_ready = ready;
    m_problem = std::move(problem);
    emit changed();
}

} // namespace vintrel
