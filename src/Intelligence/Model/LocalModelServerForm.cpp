/*
 * Shows and edits where the local model server is and which model it uses, and shows the server's
 * answer for exactly what the fields read. Each field writes its trimmed text to its preference
 * when editing ends, and follows the stored value while the user is not typing into it. When the
 * fields match the stored settings, the line mirrors LocalModelServerStatus::shared() through its
 * `changed` signal. Otherwise the form runs its own check through that status's check(). It tags
 * the check with the settings it asked about, so that refreshView() can show that answer only
 * while the fields still read the same.
 */
#include "Intelligence/Model/LocalModelServerForm.h"

#include "AIContract/LocalModelServerSettings.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "Foundation/PreferenceStore.h"
#include "Intelligence/Recognition/IntelligencePreferences.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vintrel {

namespace {

// The rule's fallback is a string_view and need not end in a zero byte, so its length is passed
// explicitly. It is both the placeholder and the value a blank field stands for in
// fieldSettings().
QString serverFieldFallback(const Preference<preference::Text> &key)
{
    const std::string_view fallback = key.rule().fallback;
    return QString::fromUtf8(fallback.data(), qsizetype(fallback.size()));
}

// A field that stores its trimmed text under `key` when editing ends; blank removes the key.
QLineEdit *makeServerField(const Preference<preference::Text> &key, const QString &objectName,
                           QWidget *owner, ScopedConnections &followed)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(serverFieldFallback(key));
    field->setText(key.value());
    field->setClearButtonEnabled(true);
    QObject::connect(field, &QLineEdit::editingFinished, owner, [field, key] {
        const QString text = field->text().trimmed();
        field->setText(text);
        if (text.isEmpty())
            key.remove();
        else if (text != key.value())
            key.set(text);
    });
    // What the user is typing stays; a field they have not typed into shows the stored value.
    followed += key.follow(owner, [field](const QString &value) {
        // QLineEdit::setText clears the modified flag, so after editing ends the field follows the
        // store again even while it keeps focus.
        if (!field->hasFocus() || !field->isModified())
            field->setText(value);
    });
    return field;
}

} // namespace

LocalModelServerForm::LocalModelServerForm(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *fields = new QFormLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(6);
    m_endpoint = makeServerField(localModelServerKeys::endpoint, QStringLiteral("serverAddress"),
                                 this, m_followed);
    // The fields' settings are fed to the server check, and that check is the only thing the form
    // itself sends.
    m_endpoint->setToolTip(tr("The address of the server's OpenAI-compatible API. Captures and "
                              "their text go to this address."));
    m_model = makeServerField(localModelServerKeys::model, QStringLiteral("serverModel"), this,
                              m_followed);
    m_model->setToolTip(tr("A model of the server that reads pictures names captures best."));
    fields->addRow(tr("Server address:"), m_endpoint);
    fields->addRow(tr("Model:"), m_model);
    column->addLayout(fields);

    m_use = new QCheckBox(tr("Use this model for names and summaries"));
    m_use->setObjectName(QStringLiteral("useServerModel"));
    m_use->setChecked(IntelligencePreferences::useInstalledModel());
    // `clicked` is used rather than `toggled` because it fires only on user action. The
    // setChecked() in the follow below therefore never writes the preference back.
    connect(m_use, &QCheckBox::clicked, this,
            [](bool checked) { IntelligencePreferences::setUseInstalledModel(checked); });
    m_followed += intelligencePreferenceKeys::useInstalledModel.follow(
        this, [this](bool on) { m_use->setChecked(on); });
    column->addWidget(m_use);

    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(10);
    m_status = new DesignText(QString(), designFont::system(11), DesignText::Tone::secondary);
    m_status->setObjectName(QStringLiteral("serverStatus"));
    m_status->setWraps(true);
    statusRow->addWidget(m_status, 1);
    m_check = PeltoButton::make<PeltoCompactButtonStyle>(tr("Check Again"));
    m_check->setObjectName(QStringLiteral("checkServer"));
    // When the fields match the stored settings, the shared status is asked again and its answer
    // is the one shown. Otherwise the fields are checked at once, without waiting for the typing
    // pause.
    connect(m_check, &QAbstractButton::clicked, this, [this] {
        if (fieldSettings() == LocalModelServerSettings::read(PreferenceStore::shared()))
            LocalModelServerStatus::shared().refresh();
        else
            checkFields();
    });
    statusRow->addWidget(m_check, 0, Qt::AlignTop);
    column->addLayout(statusRow);

    // A new answer, or the start of a question, from the shared status may change what the line
    // shows for the stored settings.
    m_followed += connect(&LocalModelServerStatus::shared(), &LocalModelServerStatus::changed, this,
                          [this] { refreshView(); });
    // What the fields read, and what is stored, decide whose answer the line shows.
    for (QLineEdit *field : {m_endpoint, m_model})
        m_followed += connect(field, &QLineEdit::textChanged, this, [this] { fieldsChanged(); });
    // A change to the stored values can make the fields match them, or stop matching them. That
    // decides which answer refreshView() uses and whether a pause check is needed.
    m_followed +=
        localModelServerKeys::endpoint.follow(this, [this](const QString &) { fieldsChanged(); });
    m_followed +=
        localModelServerKeys::model.follow(this, [this](const QString &) { fieldsChanged(); });
    // Sets the line once for the starting state, before any signal has arrived.
    refreshView();
}

LocalModelServerForm::~LocalModelServerForm()
{
    // Aborts a field check still in flight on the shared status. The callback's QPointer also
    // drops any answer that arrives after the form is gone.
    cancelFieldCheck();
}

QString LocalModelServerForm::howToText()
{
    return tr("Names and summaries come from a model on a local model server that speaks the "
              "OpenAI-compatible API, such as Ollama or llama.cpp's server. Start the server, "
              "add a model that reads pictures (for example with “ollama pull qwen2.5vl:3b”), "
              "and enter its address and the model's name here.");
}

void LocalModelServerForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the form is shown, the shared answer is refreshed if it is missing or older than
    // the status's fresh time.
    LocalModelServerStatus::shared().refreshIfStale();
}

LocalModelServerSettings LocalModelServerForm::fieldSettings() const
{
    // A blank field reads as its preference's fallback, so a field that has been emptied compares
    // like the default.
    const auto read = [](const QLineEdit *field, const Preference<preference::Text> &key) {
        const QString text = field->text().trimmed();
        return text.isEmpty() ? serverFieldFallback(key) : text;
    };
    return {read(m_endpoint, localModelServerKeys::endpoint),
            read(m_model, localModelServerKeys::model)};
}

void LocalModelServerForm::fieldsChanged()
{
    const LocalModelServerSettings fields = fieldSettings();
    // An answer for settings the fields no longer hold is dropped, and the check is cancelled, so
    // refreshView() falls back to "Not checked yet."
    if (m_checked && *m_checked != fields)
        cancelFieldCheck();
    // Only fields that differ from the stored settings and have not been checked already get a
    // pause check. Each such change assigns m_typingPause anew, so the check comes
    // typingPauseSeconds after the last change. Fields that match the stored settings, or are
    // already checked, cancel any pending pause.
    if (fields != LocalModelServerSettings::read(PreferenceStore::shared()) && m_checked != fields)
        m_typingPause =
            Scheduler::shared().after(typingPauseSeconds, this, [this] { checkFields(); });
    else
        m_typingPause.cancel();
    refreshView();
}

void LocalModelServerForm::checkFields()
{
    m_typingPause.cancel();
    const LocalModelServerSettings fields = fieldSettings();
    // Stored settings are never checked here: the shared status already answers for them.
    if (fields == LocalModelServerSettings::read(PreferenceStore::shared()))
        return; // the shared status answers for these
    cancelFieldCheck();
    // This is recorded before check() is called, because an unusable address is answered inside
    // check(). The callback compares m_checked with its own settings and would otherwise drop that
    // immediate answer.
    m_checked = fields;
    LocalModelServerStatus &status = LocalModelServerStatus::shared();
    // This is kept as a QPointer, so that cancelFieldCheck() reaches only the status the call was
    // made on, and only while it exists.
    m_checkedBy = &status;
    m_checkCall = status.check(fields, [self = QPointer<LocalModelServerForm>(this),
                                        fields](LocalModelServerStatus::Outcome outcome) {
        if (!self || self->m_checked != fields)
            return;
        // When the answer was given synchronously, this reset happens before check() returns, and
        // the assignment above then leaves m_checkCall empty as well.
        self->m_checkCall.reset();
        self->m_outcome = std::move(outcome);
        self->refreshView();
    });
    refreshView();
}

void LocalModelServerForm::cancelFieldCheck()
{
    // Clearing all three leaves no own check, so refreshView() shows the shared answer or "Not
    // checked yet."
    if (m_checkCall && m_checkedBy)
        m_checkedBy->cancelCheck(*m_checkCall);
    m_checkCall.reset();
    m_checked.reset();
    m_outcome.reset();
}

void LocalModelServerForm::refreshView()
{
    const LocalModelServerStatus &status = LocalModelServerStatus::shared();
    const LocalModelServerSettings fields = fieldSettings();
    std::optional<LocalModelServerStatus::Outcome> outcome;
    bool checking = false;
    // The shared answer counts only when it is not asking and was asked for these very settings.
    // Right after a stored change, before the status asks again, its old answer is therefore not
    // shown.
    if (fields == LocalModelServerSettings::read(PreferenceStore::shared())) {
        checking = status.isChecking();
        if (!checking && status.settings() == fields)
            outcome = LocalModelServerStatus::Outcome{status.isReady(), status.problem()};
    } else if (m_checked == fields) {
        checking = !m_outcome;
        outcome = m_outcome;
    }
    if (checking) {
        m_status->setTone(DesignText::Tone::secondary);
        m_status->setText(tr("Asking the server…"));
    } else if (outcome) {
        showOutcome(*outcome, fields.model);
    } else {
        m_status->setTone(DesignText::Tone::secondary);
        m_status->setText(tr("Not checked yet."));
    }
    m_check->setEnabled(!checking);
}

void LocalModelServerForm::showOutcome(const LocalModelServerStatus::Outcome &outcome,
                                       const QString &model)
{
    if (outcome.ready) {
        m_status->setTone(DesignText::Tone::custom);
        // The color is computed from the line's own scheme each time it is needed, so it is not
        // fixed when the answer arrives.
        m_status->setCustomColor([](const QWidget *line) {
            return PeltoSuccessGreen::color(designContext::scheme(line));
        });
        // The model named is the fields' model, the one the answer was asked for.
        m_status->setText(tr("Ready: the server offers “%1”.").arg(model));
    } else {
        m_status->setTone(DesignText::Tone::custom);
        m_status->setCustomColor(
            [](const QWidget *line) { return DesignColors::red(designContext::scheme(line)); });
        // The problem text comes from the status and is already written for people.
        m_status->setText(outcome.problem);
    }
}

} // namespace vintrel
