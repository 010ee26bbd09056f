/*
 * Builds the About page of the settings: a centred card with the app icon, name and version, a
 * note on where screenshots and text are sent, and an update button with two status lines. The
 * note follows two preference endpoints, and the status lines follow the shared UpdateService's
 * signals. Each is filled once in the constructor and again on every change. The static text
 * builders take their inputs as arguments, so they can be used without the widget.
 */
#include "Preferences/AboutSettings.h"

#include "AIContract/LocalModelServerSettings.h"
#include "BuildInfo.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Surfaces/SoftShadow.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoAppIcon.h"
#include "Foundation/Brand.h"
#include "Foundation/PreferenceStore.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "Update/UpdateService.h"

#include <QLabel>
#include <QLocale>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace vintrel {

namespace {

// Used for both the label's fixed size and the size of the pixmap taken from the app icon.
constexpr int iconSide = 84;

// The locale's long date with the weekday left out and the month abbreviated.
QString abbreviatedDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Removes a weekday written as dddd, with a following comma or full stop and spaces. For
    // example, "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy", and then "MMM d, yyyy" after the next
    // line.
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // Trimmed because a weekday at the end leaves the spacing before it behind.
    return format.trimmed();
}

// Wrapping with centred lines keeps long notes inside the card's width.
DesignText *centredText(const QString &text, const QFont &font, DesignText::Tone tone)
{
    auto *label = new DesignText(text, font, tone);
    label->setWraps(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

} // namespace

AboutSettings::AboutSettings(QWidget *parent)
    : QWidget(parent), m_updates(UpdateService::shared()),
      m_check(PeltoButton::make<PeltoPrimaryButtonStyle>(tr("Check for Updates…"))),
      m_status(centredText({}, designFont::system(11), DesignText::Tone::secondary)),
      m_lastChecked(centredText({}, designFont::system(10), DesignText::Tone::tertiary))
{
    setObjectName(QStringLiteral("aboutSettings"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(22, 0, 22, 24);
    // The stretches above and below the card centre it vertically in the page.
    outer->addStretch(1);
    outer->addSpacing(8);

    auto *card = new PeltoGlassSurface(22, true);
    card->setObjectName(QStringLiteral("aboutCard"));
    card->setMaximumWidth(420);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 32, 28, 32);
    column->setSpacing(16);

    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setFixedSize(iconSide, iconSide);
    icon->setPixmap(PeltoAppIcon::image().pixmap(QSize(iconSide, iconSide), devicePixelRatioF()));
    icon->setScaledContents(true);
    // The shadow's shape is built from the icon's rect each time SoftShadow asks, as a rectangle
    // rounded by 18 pixels.
    new SoftShadow(icon, [icon] {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(icon->rect()), 18, 18);
        return SoftShadow::Params{shape, QColor(0, 0, 0, 36), 12, QPointF(0, 6)};
    });
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    auto *name = centredText(Brand::displayName(), designFont::system(26, QFont::DemiBold),
                             DesignText::Tone::primary);
    name->setObjectName(QStringLiteral("displayName"));
    names->addWidget(name);
    auto *versionLine = centredText(tr("Version ") + version(), designFont::system(13),
                                    DesignText::Tone::secondary);
    versionLine->setObjectName(QStringLiteral("version"));
    names->addWidget(versionLine);
    column->addLayout(names);

    m_note = centredText({}, designFont::system(13), DesignText::Tone::secondary);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setMaximumWidth(320);
    column->addWidget(m_note, 0, Qt::AlignHCenter);

    m_check->setObjectName(QStringLiteral("checkForUpdates"));
    // The click only starts a check. The button and the status lines change when the service's
    // signals reach refresh.
    connect(m_check, &QAbstractButton::clicked, this, [this] { m_updates.check(true); });
    column->addWidget(m_check, 0, Qt::AlignHCenter);

    auto *status = new QVBoxLayout;
    status->setSpacing(4);
    m_status->setObjectName(QStringLiteral("updateStatus"));
    m_lastChecked->setObjectName(QStringLiteral("lastChecked"));
    status->addWidget(m_status);
    status->addWidget(m_lastChecked);
    column->addLayout(status);

    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addSpacing(16);
    outer->addStretch(1);

    // Either endpoint changing can change what the note says, so both re-read it.
    m_followed +=
        localModelServerKeys::endpoint.follow(this, [this](const QString &) { refreshNote(); });
    m_followed +=
        translatePreferenceKeys::endpoint.follow(this, [this](const QString &) { refreshNote(); });
    // Filled now so that the note shows before any change arrives.
    refreshNote();
    m_followed += connect(&m_updates, &UpdateService::statusChanged, this, &AboutSettings::refresh);
    m_followed +=
        connect(&m_updates, &UpdateService::isCheckingChanged, this, &AboutSettings::refresh);
    m_followed +=
        connect(&m_updates, &UpdateService::lastCheckedChanged, this, &AboutSettings::refresh);
    // Filled now so that the button and status lines show the service's current state.
    refresh();
}

// Fills empty parts with defaults: ("", "") gives "1.0 (1)", and ("2.3", "45") gives "2.3 (45)".
QString AboutSettings::version(const QString &shortVersion, const QString &buildNumber)
{
    return (shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion) + QStringLiteral(" (") +
           (buildNumber.isEmpty() ? QStringLiteral("1") : buildNumber) + QStringLiteral(")");
}

QString AboutSettings::version()
{
    return version(QString::fromUtf8(build::version), QString::fromUtf8(build::buildNumber));
}

QString AboutSettings::lastCheckedText(const QDateTime &moment)
{
    const QLocale locale;
    // Converted to local time first, so both the date and the time are those of the user's clock,
    // written with the locale's abbreviated date and short time.
    const QDateTime local = moment.toLocalTime();
    return tr("Last checked ") + locale.toString(local.date(), abbreviatedDateFormat(locale)) +
           QLatin1Char(' ') + locale.toString(local.time(), QLocale::ShortFormat);
}

// An empty serverHost means no remote model server is set, and cloud says whether Translate API is
// available. Each of the four combinations gives its own note.
QString AboutSettings::noteText(const std::optional<QString> &serverHost, bool cloud)
{
    // What holds on this build: screenshots leave the computer only for a model server set
    // elsewhere, and text goes only to the translation engines it has; the cloud engine only
    // once it has an address.
    if (!serverHost) {
        return cloud ? tr("Screenshots stay on this computer. Text is translated by Apertium on "
                          "this computer, by the local model server set in Settings → "
                          "Intelligence, or through Translate API, as you choose in Settings → "
                          "Translate.")
                     : tr("Screenshots stay on this computer. Text is translated by Apertium on "
                          "this computer or by the local model server set in Settings → "
                          "Intelligence.");
    }
    const QString sent = tr("Screenshots given a name and summary by AI are sent to the model "
                            "server at %1, set in Settings → Intelligence; the others stay on "
                            "this computer.")
                             .arg(*serverHost);
    return sent + QLatin1Char(' ') +
           (cloud ? tr("Text is translated by Apertium on this computer, by that server, or "
                       "through Translate API, as you choose in Settings → Translate.")
                  : tr("Text is translated by Apertium on this computer or by that server."));
}

QString AboutSettings::statusText() const
{
    return m_status->text();
}

QString AboutSettings::lastCheckedLine() const
{
    // Empty while the line is hidden, that is when no check has happened, so callers need not test
    // visibility.
    return m_lastChecked->isHidden() ? QString() : m_lastChecked->text();
}

void AboutSettings::refreshNote()
{
    // The stored server settings are read anew on each call, so the note shows the saved value.
    m_note->setText(noteText(LocalModelServerSettings::read(PreferenceStore::shared()).remoteHost(),
                             TranslateSettings::cloudAvailable()));
}

void AboutSettings::refresh()
{
    // Disabled while a check runs, so the button cannot start another.
    m_check->setEnabled(!m_updates.isChecking());
    m_status->setText(m_updates.status());
    const std::optional<QDateTime> &last = m_updates.lastChecked();
    // Hidden when no check has happened. The text is cleared too, so lastCheckedLine and the label
    // agree.
    m_lastChecked->setVisible(last.has_value());
    m_lastChecked->setText(last ? lastCheckedText(*last) : QString());
}

} // namespace vintrel
