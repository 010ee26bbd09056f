#pragma once

#include "AIContract/LocalModelServerSettings.h"
#include "Foundation/Scheduler.h"
#include "Foundation/ScopedConnections.h"
#include "Intelligence/Model/LocalModelServerStatus.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLineEdit;

namespace vintrel {

class DesignText;
class PeltoButton;

// Where the local model server answers and which of its models names the captures: two fields
// that store the address and the model name when editing ends (a blank field goes back to the
// default), the switch that uses the model for names and summaries (the installed-model
// switch, which removing the model files turns off), and a line with the server's answer and
// "Check Again". The answer is always the one for the fields as they read: for the stored
// values it is LocalModelServerStatus::shared()'s, followed through its change signal; while
// the fields hold something else, they are marked as not checked yet and checked once typing
// pauses, and an answer for what they no longer hold is dropped. GUI thread.
class LocalModelServerForm : public QWidget {
    Q_OBJECT
public:
    explicit LocalModelServerForm(QWidget *parent = nullptr);
    ~LocalModelServerForm() override;

    // How long typing rests before the fields are checked, in seconds.
    static constexpr double typingPauseSeconds = 0.8;

    // How to get a server running, for the places that explain it.
    static QString howToText();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshView();
    // The settings as the fields read now, a blank field standing for the default.
    LocalModelServerSettings fieldSettings() const;
    void fieldsChanged();
    // Asks about the fields as they read, when they hold something other than the stored
    // settings.
    void checkFields();
    void cancelFieldCheck();
    void showOutcome(const LocalModelServerStatus::Outcome &outcome, const QString &model);

    QLineEdit *m_endpoint;
    QLineEdit *m_model;
    QCheckBox *m_use;
    DesignText *m_status;
    PeltoButton *m_check;
    ScopedConnections m_followed;
    ScopedTask m_typingPause;
    // The fields' own check: the settings it asked about, the call while it runs (on the status
    // that runs it), and its answer once there.
    std::optional<LocalModelServerSettings> m_checked;
    std::optional<LocalModelServerStatus::CheckID> m_checkCall;
    QPointer<LocalModelServerStatus> m_checkedBy;
    std::optional<LocalModelServerStatus::Outcome> m_outcome;
};

} // namespace vintrel
