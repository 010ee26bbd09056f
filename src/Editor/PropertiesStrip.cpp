// The strip's frame and its common controls: the colour well, the size menus, the hand-drawn
// chip, the selection buttons and the hint. The per-kind controls are in
// PropertiesStripContext.cpp.

#include "Editor/PropertiesStrip.h"

#include "App/AppModel.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoChromeMenuLabel.h"
#include "Design/Controls/PeltoToolChip.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoMotion.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Editor/EditorMenuButton.h"
#include "Editor/EditorView.h"
#include "Editor/InkWellButton.h"
#include "Editor/InstrumentDivider.h"

#include <QActionGroup>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>

#include <cmath>

namespace vintrel {

namespace {

QString whole(double value)
{
    // Truncates towards zero: 2.9 gives "2" and -1.5 gives "-1".
    return QString::number(std::int64_t(std::trunc(value)));
}

PeltoToolChip *chip(const QString &name, const QString &symbol, const QString &tooltip)
{
    auto *button = new PeltoToolChip(symbol);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    // Strip controls never take the keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QString handDrawnSymbol(bool on)
{
    return on ? peltoSymbols::filledVariant(QStringLiteral("scribble.variable"))
              : QStringLiteral("pencil.and.scribble");
}

// A menu of sizes: one checkable row per size, the current one checked.
void fillSizes(QMenu &menu, const std::vector<double> &sizes, double current,
               const std::function<QString(double)> &title,
               const std::function<void(double)> &choose)
{
    // A QActionGroup is exclusive by default, so checking one row unchecks the others. The group
    // is parented to the menu.
    auto *group = new QActionGroup(&menu);
    for (const double size : sizes) {
        QAction *row = menu.addAction(title(size));
        row->setCheckable(true);
        // The comparison is exact, so a current value that is not in `sizes` leaves no row
        // checked.
        row->setChecked(size == current);
        group->addAction(row);
        // Each row keeps its own size by value. The menu is the connection's context.
        QObject::connect(row, &QAction::triggered, &menu, [choose, size] { choose(size); });
    }
}

} // namespace

// Expects an EditorMenuButton whose face is a PeltoChromeMenuLabel, as the size menus built here
// and the text-size menu are.
void PropertiesStrip::setMenuTitle(QWidget *menu, const QString &title)
{
    auto *label =
        static_cast<PeltoChromeMenuLabel *>(static_cast<EditorMenuButton *>(menu)->face());
    if (label->title() != title)
        label->setTitle(title);
}

PropertiesStrip::PropertiesStrip(EditorView &view)
    : m_view(view), m_scroll(new QScrollArea(this)),
      m_well(new InkWellButton(
          {[&view] { return view.ink(); }, [&view](const QColor &color) { view.setInk(color); }},
          [&view](const QColor &color) { view.applyInk(color); })),
      m_fade(new AnimatedValue(1, this, [this] {
          const qreal t = m_fade->value();
          // The callback can fire before the first rebuild has made any contents.
          if (!m_content)
              return;
          if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_content->graphicsEffect()))
              effect->setOpacity(t);
          // Arrives from 4 points below, unless motion is reduced.
          const int offset = m_view.reduceMotion() ? 0 : int(std::lround(4 * (1 - t)));
          m_content->move(m_content->x(), offset);
          // Once the fade is done, the effect is removed; Qt deletes an effect it replaces.
          if (t >= 1)
              m_content->setGraphicsEffect(nullptr);
      }))
{
    setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *fill = new QHBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(m_scroll);
    // The first contents appear at once, without a fade.
    rebuild(false);
}

qreal PropertiesStrip::transition() const
{
    return m_fade->value();
}

QStringList PropertiesStrip::structure() const
{
    QStringList names{QStringLiteral("inkWell")};
    // A counter gets the counter-size menu in place of the stroke menu and the hand-drawn chip.
    if (m_view.selectedIsCounter())
        names << QStringLiteral("counterSizeMenu");
    else
        names << QStringLiteral("strokeSizeMenu") << QStringLiteral("handDrawnToggle");
    names << QStringLiteral("divider");
    // The selection buttons and their divider appear only while something is selected; Uncrop
    // appears only when the model can undo a crop.
    if (!m_view.model().selectedAnnotationIDs().isEmpty()) {
        if (m_view.model().canUncrop())
            names << QStringLiteral("uncrop");
        names << QStringLiteral("duplicate") << QStringLiteral("delete")
              << QStringLiteral("divider");
    }
    names << contextStructure();
    // The hint always comes last.
    names << QStringLiteral("hint");
    return names;
}

void PropertiesStrip::refresh(bool replaced)
{
    const QStringList wanted = structure();
    // A replacement always rebuilds with a fade. A changed list of names without a replacement
    // rebuilds at once. An identical list only updates values.
    if (replaced || wanted != m_structure)
        rebuild(replaced);
    else
        updateValues();
}

void PropertiesStrip::rebuild(bool animate)
{
    m_structure = structure();
    // The name maps are rebuilt from nothing, to match the new contents.
    m_named.clear();
    m_shown.clear();
    // The well outlives the contents it sits in.
    m_well->setParent(nullptr);
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignVCenter);
    QHBoxLayout *selection = nullptr;
    for (const QString &name : m_structure) {
        const bool selectionButton = name == QLatin1String("uncrop") ||
                                     name == QLatin1String("duplicate") ||
                                     name == QLatin1String("delete");
        // The group is made at the first selection button, and the later ones join the same
        // layout.
        if (selectionButton && !selection) {
            // The selection buttons sit closer together than the strip's elements.
            auto *group = new QWidget;
            group->setObjectName(QStringLiteral("selectionButtons"));
            selection = new QHBoxLayout(group);
            selection->setContentsMargins(0, 0, 0, 0);
            selection->setSpacing(2);
            row->addWidget(group);
        }
        // The stretch before the hint pushes it to the strip's right end.
        if (name == QLatin1String("hint"))
            row->addStretch(1);
        addControl(selectionButton ? *selection : *row, name);
    }
    m_content = content;
    // The old contents may hold the control whose click asked for this rebuild.
    if (QWidget *old = m_scroll->takeWidget()) {
        // Hidden now but deleted later, so a control still handling its click is not freed under
        // it.
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(content);
    // The scroll area turns on its widget's fill; the surface behind shows through instead.
    content->setAutoFillBackground(false);
    // Reparenting the well hid it, so it has to be shown again.
    m_well->show();
    // Loads the current values into the controls just built.
    updateValues();
    if (animate) {
        auto *effect = new QGraphicsOpacityEffect(content);
        effect->setOpacity(0);
        content->setGraphicsEffect(effect);
        // The fade restarts from 0; the m_fade callback raises the effect's opacity and slides the
        // contents up.
        m_fade->jumpTo(0);
        m_fade->animateTo(1, PeltoMotion::insert(m_view.reduceMotion()));
    } else {
        // Without an animation, the fade settles at 1 at once.
        m_fade->jumpTo(1);
    }
}

void PropertiesStrip::addControl(QHBoxLayout &row, const QString &name)
{
    QWidget *control = makeControl(name);
    // A name with no control, as makeContextControl() returns for an unknown name, adds nothing.
    if (!control)
        return;
    row.addWidget(control, 0, Qt::AlignVCenter);
    // Repeated names such as "divider" keep their first control in m_named, while m_shown lists
    // every one.
    if (!m_named.contains(name))
        m_named.insert(name, control);
    m_shown.append(control);
}

QStringList PropertiesStrip::controlNames() const
{
    QStringList names;
    for (const QWidget *control : m_shown)
        names << control->objectName();
    return names;
}

QWidget *PropertiesStrip::control(const QString &name) const
{
    return m_named.value(name);
}

QWidget *PropertiesStrip::makeControl(const QString &name)
{
    EditorView &view = m_view;
    AppModel &model = view.model();
    // The well is reused, not made anew, so it carries over between rebuilds.
    if (name == QLatin1String("inkWell"))
        return m_well;
    if (name == QLatin1String("divider"))
        return new InstrumentDivider;
    if (name == QLatin1String("strokeSizeMenu")) {
        // The face shows the current width truncated, and the menu lists strokeWidths() as "N pt"
        // rows.
        auto *menu = new EditorMenuButton(
            new PeltoChromeMenuLabel(QStringLiteral("lineweight"), whole(view.lineWidth())),
            [&view](QMenu &menu) {
                fillSizes(
                    menu, EditorView::strokeWidths(), view.lineWidth(),
                    [](double width) { return whole(width) + QStringLiteral(" pt"); },
                    [&view](double width) { view.setLineWidth(width); });
            });
        menu->setObjectName(name);
        menu->setToolTip(tr("Stroke width"));
        return menu;
    }
    if (name == QLatin1String("counterSizeMenu")) {
        auto *menu =
            new EditorMenuButton(new PeltoChromeMenuLabel(QStringLiteral("circle.badge.plus"),
                                                          whole(view.counterSize())),
                                 [&view](QMenu &menu) {
                                     // Row titles come from EditorView::counterSizeLabel rather
                                     // than a plain number.
                                     fillSizes(menu, EditorView::counterSizes(), view.counterSize(),
                                               &EditorView::counterSizeLabel,
                                               [&view](double size) { view.setCounterSize(size); });
                                 });
        menu->setObjectName(name);
        menu->setToolTip(tr("Counter size — scales with the shot; this is the relative size"));
        return menu;
    }
    if (name == QLatin1String("handDrawnToggle")) {
        // The symbol reflects the state at build time; updateValues() keeps both the symbol and
        // the selection current.
        auto *toggle = chip(name, handDrawnSymbol(view.handDrawn()), tr("Hand-drawn ink"));
        connect(toggle, &QAbstractButton::clicked, this, [&view] { view.toggleHandDrawn(); });
        return toggle;
    }
    if (name == QLatin1String("uncrop")) {
        auto *button = chip(name, QStringLiteral("arrow.uturn.backward"),
                            tr("Uncrop (restore previous crop)"));
        connect(button, &QAbstractButton::clicked, this, [&model] { model.uncrop(); });
        return button;
    }
    if (name == QLatin1String("duplicate")) {
        auto *button =
            chip(name, QStringLiteral("plus.square.on.square"), tr("Duplicate (Ctrl+Shift+D)"));
        connect(button, &QAbstractButton::clicked, this, [&model] { model.duplicateSelected(); });
        return button;
    }
    if (name == QLatin1String("delete")) {
        auto *button = chip(name, QStringLiteral("trash"), tr("Delete"));
        // The delete chip is tinted red to mark it.
        button->setTint(QColor::fromRgbF(1, 0.23f, 0.19f, 0.85f));
        connect(button, &QAbstractButton::clicked, this, [&model] { model.deleteSelected(); });
        return button;
    }
    if (name == QLatin1String("hint")) {
        // Shown as it stands, on one line.
        auto *hint =
            new DesignText(view.activeHint(), designFont::system(11), DesignText::Tone::tertiary);
        hint->setObjectName(name);
        return hint;
    }
    return makeContextControl(name);
}

void PropertiesStrip::updateValues()
{
    // The well is refreshed first, since it is not in the name dispatch below.
    m_well->inkChanged();
    for (QWidget *control : std::as_const(m_shown)) {
        const QString name = control->objectName();
        // Dispatch is by objectName; any name not handled here goes to updateContextValue().
        if (name == QLatin1String("strokeSizeMenu")) {
            setMenuTitle(control, whole(m_view.lineWidth()));
        } else if (name == QLatin1String("counterSizeMenu")) {
            setMenuTitle(control, whole(m_view.counterSize()));
        } else if (name == QLatin1String("handDrawnToggle")) {
            auto *toggle = static_cast<PeltoToolChip *>(control);
            toggle->setSelected(m_view.handDrawn());
            toggle->setSymbol(handDrawnSymbol(m_view.handDrawn()));
        } else if (name == QLatin1String("hint")) {
            auto *hint = static_cast<DesignText *>(control);
            // The hint text is set only when it differs.
            if (hint->text() != m_view.activeHint())
                hint->setText(m_view.activeHint());
        } else {
            updateContextValue(control);
        }
    }
}

} // namespace vintrel
