/*
 * Builds the Intelligence settings page by stacking four blocks in a fixed order: the models
 * block, the metadata switches, browser access and re-annotation. Each toggle row is built with
 * its current stored value and the matching setter from IntelligencePreferences. Browser rows come
 * from the browser list and each shows its access status through a StatusBadge. Every time the
 * page is shown, showEvent refreshes the downloader, pushes the stored values back into the rows
 * and the models block, and asks discovery to search if the model is missing.
 */
#include "Intelligence/Model/IntelligenceSettings.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/SettingsKit/PeltoSettingsBlock.h"
#include "Design/SettingsKit/PeltoSettingsNote.h"
#include "Design/SettingsKit/PeltoSettingsToggleRow.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Intelligence/Model/IntelligenceModelsBlock.h"
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Intelligence/Model/LocalAIDownloader.h"
#include "Intelligence/Recognition/IntelligenceBrowser.h"
#include "Intelligence/Recognition/IntelligencePreferences.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vintrel {

namespace {

// The status of a browser: its symbol and its title in capitals, both in the status's tint.
class StatusBadge : public QWidget {
public:
    // The title's colour is supplied as a callback that reads the widget's scheme, not fixed here,
    // so it follows the scheme the badge is drawn in.
    explicit StatusBadge(IntelligenceBrowserStatus status)
    {
        setObjectName(QStringLiteral("statusBadge"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto *symbol = new SymbolWell(status);
        line->addWidget(symbol);
        // A 10-point demibold face with 0.4 pixels of extra letter spacing between characters.
        QFont font = designFont::system(10, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        auto *title =
            new DesignText(intelligenceBrowsers::title(status), font, DesignText::Tone::custom);
        title->setObjectName(QStringLiteral("statusTitle"));
        // The status is captured by value, so the callback stays valid for as long as the title
        // exists.
        title->setCustomColor([status](const QWidget *widget) {
            return intelligenceBrowsers::tint(status, designContext::scheme(widget));
        });
        line->addWidget(title);
    }

private:
    // A fixed 13×13 well that paints the status's system image in the same tint as the title. It
    // reads the scheme again on every paint.
    class SymbolWell : public QWidget {
    public:
        explicit SymbolWell(IntelligenceBrowserStatus status) : m_status(status)
        {
            setFixedSize(13, 13);
            setAttribute(Qt::WA_TranslucentBackground);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            peltoSymbols::paint(painter, intelligenceBrowsers::systemImage(m_status),
                                QRectF(rect()),
                                intelligenceBrowsers::tint(m_status, designContext::scheme(this)));
        }

    private:
        IntelligenceBrowserStatus m_status;
    };
};

// One browser: icon, name, and its access status, with a divider that starts under the name.
class BrowserRow : public QWidget {
public:
    // The object name is "browser." followed by the browser's raw text, which gives each row a
    // distinct name to look up.
    BrowserRow(IntelligenceBrowser browser, bool showDivider) : m_showDivider(showDivider)
    {
        setObjectName(QStringLiteral("browser.") + rawText(browser));
        setAttribute(Qt::WA_TranslucentBackground);
        auto *line = new QHBoxLayout(this);
        // When a divider is drawn, the bottom margin grows from 11 to 12. That reserves the
        // one-pixel line painted at height() - 1 so it never crosses the content.
        line->setContentsMargins(14, 11, 14, 11 + (showDivider ? 1 : 0));
        line->setSpacing(12);
        auto *icon = new QLabel;
        icon->setPixmap(intelligenceBrowsers::icon(browser).pixmap(QSize(22, 22)));
        icon->setFixedSize(22, 22);
        icon->setScaledContents(true);
        line->addWidget(icon);
        line->addWidget(new DesignText(intelligenceBrowsers::name(browser),
                                       designFont::system(13, QFont::Medium),
                                       DesignText::Tone::primary));
        // The stretch pushes the badge to the right edge. The 8-pixel spacing keeps a minimum gap
        // when the name is long.
        line->addStretch(1);
        line->addSpacing(8);
        line->addWidget(new StatusBadge(IntelligenceBrowserAccess::status(browser)));
    }

    bool showsDivider() const { return m_showDivider; }

protected:
    // The divider starts at x = 48, which is the 14-pixel left margin, the 22-pixel icon and the
    // 12-pixel spacing added together. That puts its start under the name, not the icon.
    void paintEvent(QPaintEvent *) override
    {
        if (!m_showDivider)
            return;
        QPainter painter(this);
        painter.fillRect(QRect(48, height() - 1, width() - 48, 1),
                         DesignColors::separator(designContext::scheme(this)));
    }

private:
    bool m_showDivider;
};

} // namespace

// Delegates to the main constructor with the process-wide shared downloader and discovery.
IntelligenceSettings::IntelligenceSettings(QWidget *parent)
    : IntelligenceSettings(LocalAIDownloader::shared(), LocalAIDiscovery::shared(), parent)
{
}

// The order of the addWidget calls sets the order of the blocks from top to bottom.
IntelligenceSettings::IntelligenceSettings(LocalAIDownloader &downloader,
                                           LocalAIDiscovery &discovery, QWidget *parent)
    : PeltoSettingsPage(parent), m_downloader(downloader), m_discovery(discovery),
      m_models(new IntelligenceModelsBlock(downloader, discovery))
{
    addWidget(m_models);
    addWidget(makeMetadataBlock());
    addWidget(makeBrowserBlock());
    addWidget(makeReannotationBlock());
}

QWidget *IntelligenceSettings::makeMetadataBlock()
{
    auto *block = new PeltoSettingsBlock(
        tr("AI Metadata"), tr("Primary controls for what Vintrel generates after captures."));
    // The row gets the stored value now. readPreferences overwrites it on each show, so a change
    // made elsewhere still appears.
    m_generateMetadata = new PeltoSettingsToggleRow(
        tr("Generate AI metadata"), tr("Create names and summaries for captures."), true,
        IntelligencePreferences::generateMetadata(), &IntelligencePreferences::setGenerateMetadata);
    m_generateMetadata->setObjectName(QStringLiteral("generateMetadata"));
    m_pauseWhileRecording = new PeltoSettingsToggleRow(
        tr("Pause AI annotations while recording"),
        tr("Pause AI annotations while you’re recording for better performance."), false,
        IntelligencePreferences::pauseWhileRecording(),
        &IntelligencePreferences::setPauseWhileRecording);
    m_pauseWhileRecording->setObjectName(QStringLiteral("pauseWhileRecording"));
    block->addContent(m_generateMetadata);
    block->addContent(m_pauseWhileRecording);
    return block;
}

QWidget *IntelligenceSettings::makeBrowserBlock()
{
    const QString title = tr("Browser URL access");
    const QString subtitle =
        tr("Use active browser page details to improve website names and summaries.");
    // Availability is checked only once, while the page is built. showEvent does not rebuild this
    // block, so the note or the rows stay as chosen here.
    if (!IntelligenceBrowserAccess::isAvailable()) {
        // Rows of browsers that can never be set up here, and a Manage button that can never
        // be pressed, would promise what this system does not have.
        auto *block = new PeltoSettingsBlock(title, subtitle);
        auto *note = new PeltoSettingsNote(
            tr("Reading the browser’s address isn’t available on this system."));
        note->setObjectName(QStringLiteral("browserAccessUnavailable"));
        block->addContent(note);
        return block;
    }
    auto *manage = PeltoButton::make<PeltoCompactButtonStyle>(tr("Manage"));
    manage->setObjectName(QStringLiteral("manageBrowsers"));
    // Readiness is also read only once, here. The Manage button's enabled state and tooltip are
    // not updated when the page is shown again.
    const bool ready = IntelligenceBrowserAccess::isReady();
    manage->setEnabled(ready);
    manage->setToolTip(ready ? tr("Choose which browsers Vintrel may read.")
                             : tr("Browser page details aren’t connected yet."));
    // The lambda captures nothing. Passing this as the context ends the connection when the page
    // is destroyed.
    connect(manage, &QAbstractButton::clicked, this, [] { IntelligenceBrowserAccess::manage(); });
    auto *block = new PeltoSettingsBlock(title, subtitle, manage);
    const auto browsers = allCases<IntelligenceBrowser>();
    // Every row except the last gets a divider. With three browsers, i + 1 < 3 holds for rows 0
    // and 1 but not for row 2.
    for (std::size_t i = 0; i < browsers.size(); ++i)
        block->addContent(new BrowserRow(browsers[i], i + 1 < browsers.size()));
    return block;
}

QWidget *IntelligenceSettings::makeReannotationBlock()
{
    auto *block = new PeltoSettingsBlock(
        tr("Auto re-annotation"),
        tr("When a detail is toggled on, it will be regenerated when you save an edited "
           "capture."));
    m_regenerateTitles = new PeltoSettingsToggleRow(
        tr("Regenerate titles"), tr("Create a fresh title after saved changes in the editor."),
        true, IntelligencePreferences::regenerateTitles(),
        &IntelligencePreferences::setRegenerateTitles);
    m_regenerateTitles->setObjectName(QStringLiteral("regenerateTitles"));
    m_regenerateSummaries = new PeltoSettingsToggleRow(
        tr("Regenerate summaries"), tr("Create a fresh summary after saved changes in the editor."),
        false, IntelligencePreferences::regenerateSummaries(),
        &IntelligencePreferences::setRegenerateSummaries);
    m_regenerateSummaries->setObjectName(QStringLiteral("regenerateSummaries"));
    block->addContent(m_regenerateTitles);
    block->addContent(m_regenerateSummaries);
    return block;
}

// Re-reads every stored switch, including the use-installed-model flag, which goes to the models
// block.
void IntelligenceSettings::readPreferences()
{
    m_generateMetadata->setOn(IntelligencePreferences::generateMetadata());
    m_pauseWhileRecording->setOn(IntelligencePreferences::pauseWhileRecording());
    m_regenerateTitles->setOn(IntelligencePreferences::regenerateTitles());
    m_regenerateSummaries->setOn(IntelligencePreferences::regenerateSummaries());
    m_models->setUseModel(IntelligencePreferences::useInstalledModel());
}

// The base handler runs first. The downloader is then refreshed and the preferences re-read, and
// the search for an existing copy is started last.
void IntelligenceSettings::showEvent(QShowEvent *event)
{
    PeltoSettingsPage::showEvent(event);
    m_downloader.refresh();
    readPreferences();
    m_discovery.searchIfMissing();
}

} // namespace vintrel
