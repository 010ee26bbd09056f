#include "Preferences/ShortcutSetupPage.h"

#include "App/CapturePreferences.h"
#include "App/HotkeyCenter.h"
#include "Design/Confetti/ConfettiBurst.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignFont.h"
#include "Foundation/EnumTable.h"
#include "Preferences/ShortcutRecorder.h"
#include "Preferences/ShortcutSettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vintrel {

namespace {
// One key of the combination, drawn as a raised cap.
class Keycap : public QLabel {
public:
    explicit Keycap(const QString &glyph) : QLabel(glyph)
    {
        setObjectName(QStringLiteral("keycap"));
        setFont(designFont::system(16, QFont::DemiBold));
        setAlignment(Qt::AlignCenter);
        // The cap is at least 36 wide before the extra 16. With a glyph 10 wide, max(36, 10 + 16)
        // + 16 = 52, so every glyph under 20 wide gets the same width.
        setMinimumSize(std::max(36, fontMetrics().horizontalAdvance(glyph) + 16) + 16, 36);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The cap leaves 3 spare at the bottom for the shadow drawn 2 lower, which shows as the
        // key's raised edge.
        const QRectF cap = QRectF(rect()).adjusted(1, 1, -1, -3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 30));
        painter.drawRoundedRect(cap.translated(0, 2), 8, 8);
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(cap, 8, 8);
        painter.setPen(QPen(QColor(255, 255, 255, 115), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(cap.adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
        // The label paints last, so the glyph sits on top of the cap.
        QLabel::paintEvent(event);
    }
};
} // namespace

ShortcutSetupPage::ShortcutSetupPage(std::function<void()> onBack, std::function<void()> onFinish,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("shortcutsPage"));
    QVBoxLayout *column = setupPage::column(this);
    column->addWidget(setupPage::title(tr("Learn the shortcuts")));
    column->addSpacing(8);
    m_sentence = setupPage::lede(QString());
    m_sentence->setObjectName(QStringLiteral("shortcutSentence"));
    column->addWidget(m_sentence);
    column->addSpacing(16);

    auto *bar = new PeltoGlassSurface(16, false);
    bar->setObjectName(QStringLiteral("keycapBar"));
    m_keycaps = new QHBoxLayout(bar);
    m_keycaps->setContentsMargins(0, 16, 0, 16);
    m_keycaps->setSpacing(8);
    // Room for one 36-high keycap plus the layout's 16 top and bottom margins.
    bar->setMinimumHeight(36 + 32);
    column->addWidget(bar);
    column->addSpacing(14);
    // Stretch factor 1 gives the list all the height the other rows leave.
    column->addWidget(makeShortcutList(), 1);
    column->addSpacing(8);
    auto *restore = PeltoButton::make<PeltoGhostButtonStyle>(tr("Restore defaults"));
    restore->setObjectName(QStringLiteral("restoreDefaults"));
    connect(restore, &QAbstractButton::clicked, this, [this] { restoreDefaults(); });
    column->addWidget(restore, 0, Qt::AlignLeft);
    column->addSpacing(12);

    auto *row = new QHBoxLayout;
    PeltoButton *back = setupPage::backButton();
    connect(back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    m_ready = PeltoButton::make<PeltoPrimaryButtonStyle>(tr("I’m ready") + QStringLiteral("  ↩"));
    m_ready->setObjectName(QStringLiteral("ready"));
    // The confetti plays even when no finish callback was given.
    connect(m_ready, &QAbstractButton::clicked, this, [onFinish = std::move(onFinish)] {
        ConfettiBurst::play();
        if (onFinish)
            onFinish();
    });
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(m_ready);
    column->addLayout(row);
    // This fills the sentence, keycaps and marks before the first show. m_failed is still empty
    // here, so only shared combinations can be marked.
    showCombos();
}

QWidget *ShortcutSetupPage::makeShortcutList()
{
    auto *surface = new PeltoGlassSurface(16, false);
    auto *outer = new QVBoxLayout(surface);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const auto actions = allCases<HotkeyAction>();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const HotkeyAction action = actions[i];
        auto *line = new QHBoxLayout;
        line->setContentsMargins(14, 7, 14, 7);
        line->addWidget(new DesignText(hotkeyActions::label(action),
                                       designFont::system(13, QFont::Medium),
                                       DesignText::Tone::primary));
        line->addStretch(1);
        auto *recorder = new ShortcutRecorder(hotkeyActions::effectiveCombo(action));
        recorder->setObjectName(QStringLiteral("shortcut.") + rawText(action));
        recorder->setOnChange(
            [this, action](std::optional<KeyCombo> combo) { apply(combo, action); });
        m_recorders[action] = recorder;
        line->addWidget(recorder);
        rows->addLayout(line);
        // Dividers go only between rows; for example, four actions get three.
        if (i + 1 < actions.size()) {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(
                QStringLiteral("color: rgba(128,128,128,60); margin-left: 14px;"));
            rows->addWidget(divider);
        }
    }
    scroll->setWidget(content);
    // The scroll area turns on its widget's fill; the surface behind shows through instead.
    content->setAutoFillBackground(false);
    outer->addWidget(scroll);
    return surface;
}

QAbstractButton *ShortcutSetupPage::defaultButton() const
{
    // A recorder waiting for keys takes Return itself.
    for (const auto &[action, recorder] : m_recorders) {
        if (recorder->isRecording())
            return nullptr;
    }
    return m_ready;
}

KeyCombo ShortcutSetupPage::captureCombo() const
{
    const auto found = m_combos.find(HotkeyAction::region);
    // Before the first reload() m_combos is empty, so the effective combination is asked for
    // directly.
    return found != m_combos.end() ? found->second
                                   : hotkeyActions::effectiveCombo(HotkeyAction::region);
}

QStringList ShortcutSetupPage::keycaps() const
{
    // One string per key of the region combination; each becomes one Keycap.
    return captureCombo().glyphs();
}

QString ShortcutSetupPage::sentence() const
{
    return tr("You’ll capture with %1. Keep the defaults, or click a shortcut to change it.")
        .arg(captureCombo().display());
}

void ShortcutSetupPage::reload()
{
    m_combos.clear();
    for (const HotkeyAction action : allCases<HotkeyAction>())
        m_combos[action] = hotkeyActions::effectiveCombo(action);
    m_failed = HotkeyCenter::shared().failedActions();
    showCombos();
}

void ShortcutSetupPage::showCombos()
{
    m_sentence->setText(sentence());
    // takeAt removes stretches as well as keycaps. A stretch item has no widget, and deleting the
    // null pointer does nothing.
    while (QLayoutItem *item = m_keycaps->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Stretches on both sides centre the keycaps in the bar.
    m_keycaps->addStretch(1);
    for (const QString &glyph : keycaps())
        m_keycaps->addWidget(new Keycap(glyph));
    m_keycaps->addStretch(1);
    std::map<HotkeyAction, KeyCombo> combos;
    // Combinations are gathered only for actions that have a recorder, with the same fallback as
    // captureCombo().
    for (const auto &[action, recorder] : m_recorders)
        combos[action] =
            m_combos.count(action) ? m_combos.at(action) : hotkeyActions::effectiveCombo(action);
    const std::set<HotkeyAction> shared = ShortcutSettings::sharedCombinations(combos);
    for (const auto &[action, recorder] : m_recorders) {
        recorder->setCombo(combos[action]);
        // As on the Shortcuts tab, a refused registration takes precedence over a shared
        // combination.
        if (m_failed.contains(rawText(action)))
            recorder->setConflicted(true);
        else if (shared.count(action))
            recorder->setConflicted(true, tr(ShortcutSettings::sharedComboTooltip));
        else
            recorder->setConflicted(false);
    }
}

void ShortcutSetupPage::apply(std::optional<KeyCombo> combo, HotkeyAction action)
{
    if (!combo)
        CapturePreferences::disableHotkey(rawText(action));
    else
        CapturePreferences::setHotkey(rawText(action), combo->keyCode, combo->modifiers);
    // Registering before reload() lets failedActions() report on the new combination.
    HotkeyCenter::shared().reinstall();
    reload();
}

void ShortcutSetupPage::restoreDefaults()
{
    for (const HotkeyAction action : allCases<HotkeyAction>())
        CapturePreferences::resetHotkey(rawText(action));
    HotkeyCenter::shared().reinstall();
    reload();
}

void ShortcutSetupPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reloading on each show picks up combinations changed since the page was built, such as on
    // the Shortcuts tab. SetupView also builds this page afresh for each visit.
    reload();
}

} // namespace vintrel
