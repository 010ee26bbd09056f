/*
 * Builds the settings block for the on-device model: a header with folder buttons, a server
 * callout and form, a found-copy banner, a search line, and a glass panel with the model's row and
 * rows for progress, failure and installation. The constructor builds every widget once.
 * refreshView then only shows, hides and fills them from the downloader's phase, the discovery
 * result and the hardware check, and it runs again on each signal the block follows. Button
 * handlers write the use-model preference and call the downloader or discovery, whose signals
 * bring the view back in line. m_useModel mirrors that preference so refreshView can set the check
 * box.
 */
#include "Intelligence/Model/IntelligenceModelsBlock.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoRatingPips.h"
#include "Design/SettingsKit/PeltoSettingsCallout.h"
#include "Design/SettingsKit/PeltoSettingsNote.h"
#include "Design/SettingsKit/PeltoSettingsRow.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Foundation/Brand.h"
#include "Intelligence/Model/LocalAICatalog.h"
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Intelligence/Model/LocalAIDownloader.h"
#include "Intelligence/Model/LocalAIFoundCopyBanner.h"
#include "Intelligence/Model/LocalAIHardware.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Intelligence/Model/LocalModelServerForm.h"
#include "Intelligence/Model/LocalModelServerStatus.h"
#include "Intelligence/Model/QwenMark.h"
#include "Intelligence/Recognition/IntelligencePreferences.h"
#include "Platform/Desktop.h"
#include "Platform/FolderDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace vintrel {

namespace {

// The column header and the model row share these widths, so their columns line up.
constexpr int speedWidth = 68;
constexpr int accuracyWidth = 68;
constexpr int sizeWidth = 52;
constexpr int controlWidth = 72;
constexpr int columnSpacing = 12;

// A hairline across the panel, starting `inset` points in from the leading edge.
class InsetDivider : public QWidget {
public:
    // The default inset of 14 matches the left margin of the panel rows.
    explicit InsetDivider(int inset = 14) : m_inset(inset)
    {
        setFixedHeight(1);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // For example, a width of 300 with inset 14 gives a 286-point line starting at x 14.
        painter.fillRect(QRect(m_inset, 0, width() - m_inset, 1),
                         DesignColors::separator(designContext::scheme(this)));
    }

private:
    int m_inset;
};

// The small indeterminate spinner of a running transfer; it turns only while shown.
class Spinner : public QWidget {
public:
    Spinner()
    {
        setFixedSize(16, 16);
        setAttribute(Qt::WA_TranslucentBackground);
        m_turn.setStartValue(0.0);
        m_turn.setEndValue(360.0);
        m_turn.setDuration(900);
        // A loop count of -1 repeats forever; one turn takes 900 ms.
        m_turn.setLoopCount(-1);
        connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // The animation runs only while the spinner is shown, so a hidden one does no repaints.
    void showEvent(QShowEvent *) override { m_turn.start(); }
    void hideEvent(QHideEvent *) override { m_turn.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(DesignColors::secondary(designContext::scheme(this)), 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // drawArc takes sixteenths of a degree, and positive values turn counter-clockwise.
        // Negating the value turns the arc clockwise: a value of 90 gives start -1440, and a 270°
        // arc is drawn from there.
        const int start = int(-m_turn.currentValue().toDouble() * 16);
        painter.drawArc(QRectF(2, 2, 12, 12), start, 270 * 16);
    }

private:
    QVariantAnimation m_turn;
};

DesignText *headerCell(const QString &text, Qt::Alignment alignment)
{
    auto *cell =
        new DesignText(text, designFont::system(10, QFont::DemiBold), DesignText::Tone::secondary);
    cell->setAlignment(alignment | Qt::AlignVCenter);
    return cell;
}

// The fixed-width box makes a cell of any content take exactly its column's width.
QWidget *fixedWidth(QWidget *widget, int width, Qt::Alignment alignment)
{
    auto *box = new QWidget;
    box->setAttribute(Qt::WA_TranslucentBackground);
    box->setFixedWidth(width);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget, 0, alignment | Qt::AlignVCenter);
    return box;
}

QString percentText(double fraction)
{
    // Truncates instead of rounding, so 0.4567 shows 45% and 0.999 shows 99%.
    return QString::number(static_cast<long long>(std::trunc(fraction * 100.0))) + QLatin1Char('%');
}

} // namespace

IntelligenceModelsBlock::IntelligenceModelsBlock(LocalAIDownloader &downloader,
                                                 LocalAIDiscovery &discovery, QWidget *parent)
    : QWidget(parent), m_downloader(downloader), m_discovery(discovery),
      m_useModel(IntelligencePreferences::useInstalledModel())
{
    setAttribute(Qt::WA_TranslucentBackground);
    const LocalAICatalog &catalog = m_downloader.catalog();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Header: title and subtitle, then the two folder buttons.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new DesignText(tr("Models"), designFont::system(15, QFont::DemiBold),
                                    DesignText::Tone::primary));
    texts->addWidget(new DesignText(tr("Model setup and maintenance."), designFont::system(12),
                                    DesignText::Tone::secondary));
    header->addLayout(texts, 1);
    header->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_changeFolder = PeltoButton::make<PeltoCompactButtonStyle>(tr("Change model folder"));
    m_changeFolder->setObjectName(QStringLiteral("changeFolder"));
    auto *reveal = PeltoButton::make<PeltoCompactButtonStyle>(tr("Show in File Manager"));
    reveal->setObjectName(QStringLiteral("revealFolder"));
    buttons->addWidget(m_changeFolder);
    buttons->addWidget(reveal);
    header->addLayout(buttons);
    header->setAlignment(buttons, Qt::AlignTop);
    column->addLayout(header);
    connect(m_changeFolder, &QAbstractButton::clicked, this, [this] { pickFolder(); });
    connect(reveal, &QAbstractButton::clicked, this, [this] { revealFolder(); });

    m_notAvailable = new PeltoSettingsCallout(
        tr("Start a local model server"), LocalModelServerForm::howToText(), QStringLiteral("cpu"));
    m_notAvailable->setObjectName(QStringLiteral("notAvailable"));
    column->addWidget(m_notAvailable);
    auto *server = new LocalModelServerForm;
    server->setObjectName(QStringLiteral("serverForm"));
    column->addWidget(server);
    // m_followed cuts these connections when the block's members go, before QWidget's destructor
    // runs.
    m_followed += connect(&LocalModelServerStatus::shared(), &LocalModelServerStatus::changed, this,
                          [this] { refreshView(); });
    // The server form sets the same switch.
    m_followed += intelligencePreferenceKeys::useInstalledModel.follow(
        this, [this](bool on) { setUseModel(on); });

    // The banner starts with an empty source; refreshView fills in the discovered copy before
    // showing it.
    m_banner = new LocalAIFoundCopyBanner(QString(), false, [this] { copyFound(); });
    m_banner->setObjectName(QStringLiteral("foundCopyBanner"));
    column->addWidget(m_banner);
    m_searching = new DesignText(tr("Looking for a copy on this computer…"), designFont::system(12),
                                 DesignText::Tone::tertiary);
    m_searching->setObjectName(QStringLiteral("searchLine"));
    column->addWidget(m_searching);

    // The panel: column header, the model's row, and the rows of its state.
    m_panel = new PeltoGlassSurface(16, false);
    m_panel->setObjectName(QStringLiteral("modelPanel"));
    auto *panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    // After the header and model row, progress, failure and installation each get a
    // divider-and-row pair, and refreshView toggles each pair together.
    panelColumn->addWidget(makeColumnHeader());
    panelColumn->addWidget(new InsetDivider);
    // makeModelRow creates m_download, m_useCheck and m_trailing, so it must run before the
    // tooltip below and before refreshView.
    panelColumn->addWidget(makeModelRow());
    m_progressDivider = new InsetDivider;
    panelColumn->addWidget(m_progressDivider);
    m_progressRow = makeProgressRow();
    panelColumn->addWidget(m_progressRow);
    m_failedDivider = new InsetDivider;
    panelColumn->addWidget(m_failedDivider);
    // The colour function receives the note itself, so the red follows that note's scheme.
    m_failedNote = new PeltoSettingsNote(QString(), [](const QWidget *note) {
        return DesignColors::red(designContext::scheme(note));
    });
    m_failedNote->setObjectName(QStringLiteral("failedNote"));
    panelColumn->addWidget(m_failedNote);
    m_installedDivider = new InsetDivider;
    panelColumn->addWidget(m_installedDivider);
    auto *remove = PeltoButton::make<PeltoCompactButtonStyle>(tr("Remove…"));
    remove->setObjectName(QStringLiteral("removeButton"));
    connect(remove, &QAbstractButton::clicked, this, [this] { confirmRemove(); });
    m_installedRow = new PeltoSettingsRow(tr("Installed model"), std::nullopt, false, remove);
    m_installedRow->setObjectName(QStringLiteral("installedRow"));
    panelColumn->addWidget(m_installedRow);
    column->addWidget(m_panel);

    // The panel shows only while a model server offers the model, so a download is a copy of
    // the files, not what the features run on.
    m_download->setToolTip(tr("Download a copy of the model files (%1). Names and summaries "
                              "come from the local model server and need no download.")
                               .arg(catalog.displaySize));

    m_followed +=
        connect(&m_downloader, &LocalAIDownloader::phaseChanged, this, [this] { refreshView(); });
    m_followed +=
        connect(&m_discovery, &LocalAIDiscovery::changed, this, [this] { refreshView(); });
    // The first refresh puts the view in order before any signal arrives.
    refreshView();
}

QWidget *IntelligenceModelsBlock::makeColumnHeader()
{
    auto *row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(14, 10, 14, 8);
    line->setSpacing(columnSpacing);
    line->addWidget(headerCell(tr("Model"), Qt::AlignLeft), 1);
    line->addWidget(fixedWidth(headerCell(tr("Speed"), Qt::AlignLeft), speedWidth, Qt::AlignLeft));
    line->addWidget(
        fixedWidth(headerCell(tr("Accuracy"), Qt::AlignLeft), accuracyWidth, Qt::AlignLeft));
    line->addWidget(fixedWidth(headerCell(tr("Size"), Qt::AlignRight), sizeWidth, Qt::AlignRight));
    // An empty placeholder as wide as the trailing stack keeps the header columns over the row's
    // columns.
    auto *control = new QWidget;
    control->setFixedWidth(controlWidth);
    line->addWidget(control);
    return row;
}

QWidget *IntelligenceModelsBlock::makeModelRow()
{
    const LocalAICatalog &catalog = m_downloader.catalog();
    auto *row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(14, 12, 14, 12);
    line->setSpacing(columnSpacing);
    auto *glyph = new QwenMark;
    glyph->setFixedSize(22, 22);
    line->addWidget(glyph);
    auto *name = new DesignText(catalog.displayName, designFont::system(13, QFont::Medium),
                                DesignText::Tone::primary);
    // The name takes the remaining width (stretch 1), so a long name wraps instead of pushing the
    // fixed columns.
    name->setWraps(true);
    line->addWidget(name, 1);
    line->addWidget(
        fixedWidth(new PeltoRatingPips(catalog.speedRating), speedWidth, Qt::AlignLeft));
    line->addWidget(
        fixedWidth(new PeltoRatingPips(catalog.accuracyRating), accuracyWidth, Qt::AlignLeft));
    // The interface font's digits share one width, so sizes and percentages stay put.
    const QFont sizeFont = designFont::system(12, QFont::Medium);
    auto *size = new DesignText(catalog.displaySize, sizeFont, DesignText::Tone::secondary);
    size->setAlignment(Qt::AlignRight);
    line->addWidget(fixedWidth(size, sizeWidth, Qt::AlignRight));

    m_trailing = new QStackedWidget;
    m_trailing->setAttribute(Qt::WA_TranslucentBackground);
    m_spinner = new Spinner;
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_useCheck = new QCheckBox;
    m_useCheck->setObjectName(QStringLiteral("useModelCheck"));
    m_useCheck->setToolTip(tr("Use this model for names and summaries."));
    m_useCheck->setAccessibleName(tr("Use this model for names and summaries."));
    m_download = PeltoButton::make<PeltoCompactButtonStyle>(tr("Download"));
    m_download->setObjectName(QStringLiteral("downloadButton"));
    // The page order sets the indices refreshView picks: 0 is the spinner, 1 the check box, 2 the
    // download button.
    for (QWidget *control :
         {m_spinner, static_cast<QWidget *>(m_useCheck), static_cast<QWidget *>(m_download)}) {
        // Each control gets a holder so it sits right-aligned within the stack's fixed width.
        auto *holder = new QWidget;
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
        m_trailing->addWidget(holder);
    }
    m_trailing->setFixedWidth(controlWidth);
    line->addWidget(m_trailing);

    connect(m_download, &QAbstractButton::clicked, this, [this] { startDownload(); });
    // clicked comes only from the user, so setChecked in refreshView or setUseModel never writes
    // the preference back.
    connect(m_useCheck, &QCheckBox::clicked, this, [this](bool checked) {
        m_useModel = checked;
        IntelligencePreferences::setUseInstalledModel(checked);
    });
    return row;
}

QWidget *IntelligenceModelsBlock::makeProgressRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("progressRow"));
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(10);
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    // A range of 0 to 1000 gives tenth-of-a-percent steps; refreshView maps a fraction of 0.4567
    // to 457.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(6);
    line->addWidget(m_progressBar, 1);
    const QFont percentFont = designFont::system(11);
    m_percent = new DesignText(QString(), percentFont, DesignText::Tone::secondary);
    m_percent->setObjectName(QStringLiteral("progressPercent"));
    m_percent->setAlignment(Qt::AlignRight);
    line->addWidget(fixedWidth(m_percent, 36, Qt::AlignRight));
    auto *cancel = PeltoButton::make<PeltoCompactButtonStyle>(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel only asks the downloader to stop; its phase signal then updates the view.
    connect(cancel, &QAbstractButton::clicked, this, [this] { m_downloader.cancel(); });
    line->addWidget(cancel);
    return row;
}

void IntelligenceModelsBlock::setUseModel(bool use)
{
    m_useModel = use;
    // setChecked does not emit clicked, so following the preference does not loop.
    m_useCheck->setChecked(use);
}

void IntelligenceModelsBlock::refreshView()
{
    const LocalAIPhase &phase = m_downloader.phase();
    // Without this hardware only the callout shows; the panel, banner and search line stay hidden.
    const bool canRun = LocalAIHardware::isAppleSilicon();
    const bool installed = phase.kind() == LocalAIPhase::Kind::downloaded;
    m_changeFolder->setEnabled(!m_downloader.isBusy());
    m_notAvailable->setVisible(!canRun);

    const auto &found = m_discovery.found();
    // The banner offers a found copy only when nothing is installed, and it takes the place of the
    // search line.
    const bool showBanner = canRun && found && !installed;
    if (showBanner) {
        m_banner->setSource(*found);
        m_banner->setBusy(m_downloader.isBusy());
    }
    m_banner->setVisible(showBanner);
    m_searching->setVisible(canRun && !showBanner && m_discovery.isSearching() && !installed);
    m_panel->setVisible(canRun);

    const auto fraction = phase.transferFraction();
    // A transfer takes precedence: the spinner shows while a fraction exists, then the check box
    // once installed, otherwise the download button.
    m_trailing->setCurrentIndex(fraction ? 0 : installed ? 1 : 2);
    m_useCheck->setChecked(m_useModel);
    m_progressDivider->setVisible(fraction.has_value());
    m_progressRow->setVisible(fraction.has_value());
    if (fraction) {
        // lround maps a fraction of 0.4567 to 457 of 1000.
        m_progressBar->setValue(int(std::lround(*fraction * 1000)));
        m_percent->setText(percentText(*fraction));
    }
    const bool failed = phase.kind() == LocalAIPhase::Kind::failed;
    m_failedDivider->setVisible(failed);
    m_failedNote->setVisible(failed);
    // The message is written only on failure; older text stays hidden otherwise.
    if (failed)
        m_failedNote->label()->setText(phase.message());
    m_installedDivider->setVisible(installed);
    m_installedRow->setVisible(installed);
}

void IntelligenceModelsBlock::startDownload()
{
    // The preference is turned on first, so the check box shows as checked once the install
    // completes.
    IntelligencePreferences::setUseInstalledModel(true);
    m_useModel = true;
    m_downloader.start();
}

void IntelligenceModelsBlock::copyFound()
{
    const auto found = m_discovery.found();
    // The discovery result is read again because it may have changed since the banner showed; if
    // the copy is gone, nothing happens.
    if (!found)
        return;
    IntelligencePreferences::setUseInstalledModel(true);
    m_useModel = true;
    m_downloader.copyFromExisting(*found);
}

void IntelligenceModelsBlock::pickFolder()
{
    // The window is raised first so the dialog appears over it.
    if (QWidget *top = window()) {
        top->raise();
        top->activateWindow();
    }
    const auto chosen = FolderDialog::shared().ask(
        {LocalAIPreferences::modelsFolder(), tr("Choose"),
         tr("Vintrel will keep the on-device model in this folder."), this});
    // A cancelled dialog or an empty path leaves the folder as it was.
    if (!chosen || chosen->isEmpty())
        return;
    LocalAIPreferences::setModelsFolder(*chosen);
    // With a new folder, the downloader re-reads its state and discovery searches again; their
    // signals refresh the view.
    m_downloader.refresh();
    m_discovery.restart();
}

void IntelligenceModelsBlock::revealFolder()
{
    const QString folder = LocalAIPreferences::modelsFolder();
    // The folder is created first so the file manager has something to open before any download.
    QDir().mkpath(folder);
    Desktop::shared().openUrl(QUrl::fromLocalFile(folder));
}

void IntelligenceModelsBlock::confirmRemove()
{
    QMessageBox alert(this);
    alert.setWindowTitle(Brand::displayName());
    alert.setIcon(QMessageBox::Warning);
    alert.setText(tr("Remove the on-device model?"));
    alert.setInformativeText(tr("This frees about %1. You can download it again later. Names and "
                                "summaries won’t run until it’s reinstalled.")
                                 .arg(m_downloader.catalog().displaySize));
    // Plain text keeps the size string from being read as markup.
    alert.setTextFormat(Qt::PlainText);
    QPushButton *remove = alert.addButton(tr("Remove"), QMessageBox::DestructiveRole);
    alert.addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Enter picks Remove.
    alert.setDefaultButton(remove);
    if (QWidget *top = window()) {
        top->raise();
        top->activateWindow();
    }
    // exec blocks in a nested event loop, so signals can refresh the view while the alert is open.
    alert.exec();
    // Escape or Cancel leaves the model in place.
    if (alert.clickedButton() != remove)
        return;
    m_downloader.remove();
    // After removal the preference is turned off, and the check box with it.
    IntelligencePreferences::setUseInstalledModel(false);
    setUseModel(false);
}

} // namespace vintrel
