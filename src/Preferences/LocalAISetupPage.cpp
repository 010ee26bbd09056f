/*
 * Builds the local AI setup page as a single column. From top to bottom it holds a title, a lede,
 * a card with the server form and a download status stack, a found-copy banner, a searching note,
 * badges, a failure line and a footer. The page keeps no state of its own about the transfer.
 * update() works out what shows from the shared downloader, finder and server status. It runs at
 * construction, on each of their change signals, on every showing and after a folder is chosen.
 * showEvent also refreshes the downloader and starts a search for a copy if none is known.
 */
#include "Preferences/LocalAISetupPage.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "Intelligence/Model/LocalAICatalog.h"
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Intelligence/Model/LocalAIDownloader.h"
#include "Intelligence/Model/LocalAIFoundCopyBanner.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Intelligence/Model/LocalModelServerForm.h"
#include "Intelligence/Model/LocalModelServerStatus.h"
#include "Platform/FolderDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

namespace vintrel {

// Every widget is made before the connections and the first update, since update() touches each of
// the member pointers.
LocalAISetupPage::LocalAISetupPage(std::function<void()> onBack, std::function<void()> onContinue,
                                   QWidget *parent)
    : QWidget(parent), m_onBack(std::move(onBack)), m_onContinue(std::move(onContinue))
{
    setObjectName(QStringLiteral("localAIPage"));
    QVBoxLayout *column = setupPage::column(this);
    auto *title = new QLabel;
    title->setTextFormat(Qt::RichText);
    // The second word in the scheme's quieter text colour, which a rich text keeps as given.
    designContext::followScheme(title, [title](ColorScheme scheme) {
        const QColor quiet = DesignColors::over(DesignColors::tertiary(scheme),
                                                DesignColors::windowBackground(scheme));
        title->setText(tr("Setup local <span style=\"color: %1\">AI</span>").arg(quiet.name()));
    });
    title->setFont(designFont::system(28, QFont::DemiBold));
    column->addWidget(title);
    column->addSpacing(8);
    column->addWidget(setupPage::lede(tr("Connect a local model server, and Vintrel names and "
                                         "summarises captures privately on your own computer.")));
    column->addSpacing(28);
    column->addWidget(makeDownloadCard());
    column->addSpacing(16);

    // Starts empty and idle; update() gives it the found path. At click time the copy goes ahead
    // only if the finder still has a found path.
    m_banner = new LocalAIFoundCopyBanner(QString(), false, [] {
        if (const std::optional<QString> &found = LocalAIDiscovery::shared().found())
            LocalAIDownloader::shared().copyFromExisting(*found);
    });
    m_banner->setObjectName(QStringLiteral("foundCopyBanner"));
    column->addWidget(m_banner);
    m_searching = new DesignText(tr("Looking for a copy on this computer…"), designFont::system(11),
                                 DesignText::Tone::tertiary);
    column->addWidget(m_searching);
    column->addSpacing(12);
    column->addWidget(makeBadges());
    m_failure = new DesignText(QString(), designFont::system(11), DesignText::Tone::custom);
    m_failure->setObjectName(QStringLiteral("failure"));
    // Fixed red, the same in either scheme.
    m_failure->setCustomColor(
        [](const QWidget *) { return QColor::fromRgbF(1, 0.23f, 0.19f, 0.85f); });
    m_failure->setWraps(true);
    column->addSpacing(10);
    column->addWidget(m_failure);
    column->addStretch(1);
    column->addSpacing(16);
    column->addWidget(makeFooter());

    // The three signals all lead to the same full update(), so no part of the page is refreshed on
    // its own.
    m_followed += connect(&LocalAIDownloader::shared(), &LocalAIDownloader::phaseChanged, this,
                          [this] { update(); });
    m_followed += connect(&LocalAIDiscovery::shared(), &LocalAIDiscovery::changed, this,
                          [this] { update(); });
    m_followed += connect(&LocalModelServerStatus::shared(), &LocalModelServerStatus::changed, this,
                          [this] { update(); });
    // Sets the first state before the page is ever shown.
    update();
}

QWidget *LocalAISetupPage::makeDownloadCard()
{
    auto *card = new PeltoGlassSurface;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(16);
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    auto *tile = new QLabel(QStringLiteral("📁"));
    tile->setFixedSize(48, 42);
    tile->setAlignment(Qt::AlignCenter);
    // A style sheet keeps its colours: the glyph's follows the scheme.
    designContext::followScheme(tile, [tile](ColorScheme scheme) {
        // The tile's background is fixed; only the glyph's colour changes with the scheme. It is
        // written as HexArgb so that its alpha stays.
        tile->setStyleSheet(QStringLiteral("background: rgba(10,132,255,36); border-radius: 10px;"
                                           "font-size: 22px; color: %1;")
                                .arg(DesignColors::primary(scheme).name(QColor::HexArgb)));
    });
    top->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new DesignText(tr("Use a local model server"),
                                    designFont::system(15, QFont::DemiBold),
                                    DesignText::Tone::primary));
    auto *howTo = new DesignText(LocalModelServerForm::howToText(), designFont::system(12),
                                 DesignText::Tone::secondary);
    howTo->setWraps(true);
    texts->addWidget(howTo);
    m_folderButton = new QPushButton;
    m_folderButton->setObjectName(QStringLiteral("modelsFolder"));
    m_folderButton->setFlat(true);
    m_folderButton->setFont(designFont::system(12));
    // A style sheet sets the text's colour as well: the scheme's, not the toolkit's.
    designContext::followScheme(m_folderButton, [button = m_folderButton](ColorScheme scheme) {
        button->setStyleSheet(
            QStringLiteral("text-align: left; border: none; padding: 0; color: %1;")
                .arg(DesignColors::secondary(scheme).name(QColor::HexArgb)));
    });
    m_folderButton->setToolTip(tr("Choose a different folder"));
    // The ignored horizontal policy keeps a long path from widening the card.
    m_folderButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_folderButton, &QPushButton::clicked, this, [this] { pickFolder(); });
    texts->addWidget(m_folderButton);
    top->addLayout(texts, 1);
    column->addLayout(top);
    auto *server = new LocalModelServerForm;
    server->setObjectName(QStringLiteral("serverForm"));
    column->addWidget(server);

    m_status = new QStackedWidget;
    m_start = PeltoButton::make<PeltoSecondaryButtonStyle>(tr("Start Download"));
    m_start->setObjectName(QStringLiteral("startDownload"));
    connect(m_start, &QAbstractButton::clicked, this, [] { LocalAIDownloader::shared().start(); });
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("progress"));
    // A range of 0 to 1000 lets update() show the fraction in tenths of a percent: 0.375 becomes
    // 375.
    m_progress->setRange(0, 1000);
    m_progress->setFixedHeight(34);
    m_progress->setTextVisible(true);
    auto *done = new QLabel(tr("✓  Downloaded"));
    done->setObjectName(QStringLiteral("downloaded"));
    done->setAlignment(Qt::AlignCenter);
    done->setFixedHeight(34);
    done->setFont(designFont::system(13, QFont::DemiBold));
    designContext::followScheme(done, [done](ColorScheme scheme) {
        const QColor green = PeltoSuccessGreen::color(scheme);
        done->setStyleSheet(
            QStringLiteral("background: rgba(%1,%2,%3,26); border-radius: 17px; color: %4;")
                .arg(green.red())
                .arg(green.green())
                .arg(green.blue())
                .arg(green.name()));
    });
    // The order fixes the indices update() relies on: 0 is the start button, 1 the progress bar
    // and 2 the downloaded label.
    m_status->addWidget(m_start);
    m_status->addWidget(m_progress);
    m_status->addWidget(done);
    m_status->setFixedHeight(34);
    column->addWidget(m_status);
    return card;
}

QWidget *LocalAISetupPage::makeBadges()
{
    auto *bar = new PeltoGlassSurface(22, false);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(0);
    const QStringList titles{tr("Your own server"), tr("No data collection"),
                             tr("Turn it off anytime")};
    for (int i = 0; i < titles.size(); ++i) {
        // A divider goes before every badge but the first: three titles give two dividers.
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::VLine);
            divider->setFixedHeight(18);
            row->addWidget(divider);
        }
        auto *badge = new DesignText(titles[i], designFont::system(11, QFont::Medium),
                                     DesignText::Tone::secondary);
        badge->setAlignment(Qt::AlignCenter);
        // Equal stretch gives each badge the same share of the bar's width.
        row->addWidget(badge, 1);
    }
    return bar;
}

QWidget *LocalAISetupPage::makeFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    PeltoButton *back = setupPage::backButton();
    connect(back, &QAbstractButton::clicked, this, [this] { m_onBack(); });
    m_next = PeltoButton::make<PeltoPrimaryButtonStyle>(tr("Next"));
    m_next->setObjectName(QStringLiteral("next"));
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_onContinue(); });
    m_skip = PeltoButton::make<PeltoSecondaryButtonStyle>(tr("Skip for now"));
    m_skip->setObjectName(QStringLiteral("skipDownload"));
    // A running transfer is cancelled before moving on, so none goes on behind the next page.
    connect(m_skip, &QAbstractButton::clicked, this, [this] {
        LocalAIDownloader::shared().cancel();
        m_onContinue();
    });
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(m_next);
    row->addWidget(m_skip);
    return footer;
}

QAbstractButton *LocalAISetupPage::defaultButton() const
{
    // isVisibleTo(this) follows what update() chose even while the page itself is hidden, so
    // exactly one of Next and Skip is answered.
    return m_next->isVisibleTo(this) ? m_next : m_skip;
}

void LocalAISetupPage::update()
{
    const LocalAIDownloader &downloader = LocalAIDownloader::shared();
    const LocalAIDiscovery &discovery = LocalAIDiscovery::shared();
    const LocalAIPhase &phase = downloader.phase();
    const bool installed = phase.kind() == LocalAIPhase::Kind::downloaded;
    m_folderButton->setText(LocalAIPreferences::displayPath());
    // The models folder cannot be changed while a transfer runs.
    m_folderButton->setEnabled(!downloader.isBusy());
    if (downloader.isBusy()) {
        m_status->setCurrentWidget(m_progress);
        // An unknown fraction shows as 0; 0.42 shows as 420, with any remainder cut off.
        m_progress->setValue(int(phase.transferFraction().value_or(0) * 1000));
        m_progress->setFormat(phase.transferLabel());
    } else {
        // With no transfer, index 2 when installed and otherwise 0. The stack hides below unless
        // it is busy or installed.
        m_status->setCurrentIndex(installed ? 2 : 0);
    }
    // The model runs in the server: there is nothing to download, but a copy made elsewhere
    // still shows how it goes.
    m_status->setVisible(downloader.isBusy() || installed);
    // The banner shows only for a found copy that is not yet installed. Its source and busy state
    // are set only when it shows.
    const bool showBanner = discovery.found().has_value() && !installed;
    if (showBanner) {
        m_banner->setSource(*discovery.found());
        m_banner->setBusy(downloader.isBusy());
    }
    m_banner->setVisible(showBanner);
    // The searching note appears only while a search runs with no banner and nothing installed.
    m_searching->setVisible(!showBanner && discovery.isSearching() && !installed);
    const bool failed = phase.kind() == LocalAIPhase::Kind::failed;
    // Cleared when not failed, so an old message does not come back with a later failure's row.
    m_failure->setText(failed ? phase.message() : QString());
    m_failure->setVisible(failed);
    // Exactly one of Next and Skip is visible, chosen by whether the server is ready.
    const bool ready = LocalModelServerStatus::shared().isReady();
    m_next->setVisible(ready);
    m_skip->setVisible(!ready);
}

void LocalAISetupPage::pickFolder()
{
    const std::optional<QString> chosen = FolderDialog::shared().ask(
        {LocalAIPreferences::modelsFolder(), tr("Choose"),
         tr("Vintrel will download the local AI model into this folder."), this});
    // A cancelled dialog or an empty path changes nothing.
    if (!chosen || chosen->isEmpty())
        return;
    LocalAIPreferences::setModelsFolder(*chosen);
    // After the new folder is stored, the downloader and the finder look at it again, and update()
    // shows the new path.
    LocalAIDownloader::shared().refresh();
    LocalAIDiscovery::shared().restart();
    update();
}

void LocalAISetupPage::showEvent(QShowEvent *event)
{
    // On every showing, since files can come or go while the page is hidden.
    QWidget::showEvent(event);
    LocalAIDownloader::shared().refresh();
    LocalAIDiscovery::shared().searchIfMissing();
    update();
}

} // namespace vintrel
