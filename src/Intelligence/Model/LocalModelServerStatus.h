#pragma once

#include "AIContract/LocalModelServerClient.h"
#include "AIContract/LocalModelServerSettings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

// Whether the local model server answers at the chosen address and offers the chosen model:
// the condition under which this computer can run the AI features. Asking is asynchronous, so
// readers get the last answer; it is asked again when the address or the model changes, and
// when a reader finds the answer older than `freshSeconds`. Sends the server nothing but a
// request for its list of models, and that only when no other user holds the port of a server
// on this computer nor the server's end of the connection made for it (the answer then says
// so). Lives on the GUI thread.
class LocalModelServerStatus : public QObject {
    Q_OBJECT
public:
    struct Setup {
        double timeoutSeconds = 5;
        double freshSeconds = 30;
        // Whom a server on this computer belongs to; each null member is asked of this
        // computer's sockets (Platform/LoopbackListener.h).
        LocalModelServerClient::OwnerCheck ownerCheck = {};
    };

    LocalModelServerStatus(); // default setup
    explicit LocalModelServerStatus(Setup setup, QObject *parent = nullptr);
    ~LocalModelServerStatus() override;

    // The last answer: the server answered and offers the model.
    bool isReady() const { return m_ready; }
    // While an answer is awaited.
    bool isChecking() const { return m_call.has_value(); }
    // Why the last answer was no, for people; empty while ready or before the first answer.
    const QString &problem() const { return m_problem; }
    // The settings of the last question.
    const LocalModelServerSettings &settings() const { return m_settings; }

    // Asks now; a question under way is asked again once it has its answer.
    void refresh();
    // Asks when there has been no answer yet or the last is older than `freshSeconds`.
    void refreshIfStale();
    // `isReady()` after `refreshIfStale()`.
    bool readyNow();

    // The answer for one set of settings: ready, or why not for people.
    struct Outcome {
        bool ready = false;
        QString problem;
    };
    using CheckID = LocalModelServerClient::CallID;
    // Asks the same question for `settings` without making the answer this status's: for an
    // address that is still being typed. `done` gets the answer, unless cancelCheck() ends the
    // check or this object goes first. An address that is no usable one is answered before
    // this returns, and nothing is returned then.
    std::optional<CheckID> check(const LocalModelServerSettings &settings,
                                 std::function<void(Outcome)> done);
    void cancelCheck(CheckID id);

    static LocalModelServerStatus &shared();
    static void setSharedForTesting(std::shared_ptr<LocalModelServerStatus> status);

signals:
    void changed();

private:
    void ask();
    void answered(bool ready, QString problem);
    // Asks the server named in `settings` for its models; `done` gets the outcome, or nothing
    // when the call was cancelled. Nothing is returned when the address is no usable one.
    std::optional<CheckID> askServer(const LocalModelServerSettings &settings,
                                     std::function<void(std::optional<Outcome>)> done);

    const Setup m_setup;
    LocalModelServerClient *m_client;
    LocalModelServerSettings m_settings;
    std::optional<LocalModelServerClient::CallID> m_call;
    std::optional<double> m_askedAt;
    bool m_askAgain = false;
    bool m_ready = false;
    QString m_problem;
};

} // namespace vintrel
