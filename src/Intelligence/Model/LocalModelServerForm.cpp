#include "Intelligence/Model/LocalModelServerForm.h"

#include "AIContract/LocalModelServerSettings.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "Intelligence/Model/LocalModelServerStatus.h"
#include "Intelligence/Recognition/IntelligencePreferences.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vintrel {

namespace {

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
    followed += key.follow(owner, [field](const QString &value) {
        if (!field->hasFocus())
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
    connect(m_check, &QAbstractButton::clicked, this,
            [] { LocalModelServerStatus::shared().refresh(); });
    statusRow->addWidget(m_check, 0, Qt::AlignTop);
    column->addLayout(statusRow);

    m_followed += connect(&LocalModelServerStatus::shared(), &LocalModelServerStatus::changed, this,
                          [this] { refreshView(); });
    refreshView();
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
    LocalModelServerStatus::shared().refreshIfStale();
}

void LocalModelServerForm::refreshView()
{
    const LocalModelServerStatus &status = LocalModelServerStatus::shared();
    if (status.isChecking()) {
        m_status->setTone(DesignText::Tone::secondary);
        m_status->setText(tr("Asking the server…"));
    } else if (status.isReady()) {
        m_status->setTone(DesignText::Tone::custom);
        m_status->setCustomColor([](const QWidget *line) {
            return PeltoSuccessGreen::color(designContext::scheme(line));
        });
        m_status->setText(tr("Ready: the server offers “%1”.").arg(status.settings().model));
    } else {
        m_status->setTone(DesignText::Tone::custom);
        m_status->setCustomColor(
            [](const QWidget *line) { return DesignColors::red(designContext::scheme(line)); });
        m_status->setText(status.problem());
    }
    m_check->setEnabled(!status.isChecking());
}

} // namespace vintrel
