/*
 * Resolves the colour scheme, accent and reduce-motion setting that a design component reads, and
 * keeps colours a widget stores in step with the scheme. scheme() walks up the parent chain for a
 * scheme fixed by setScheme(), else asks DesktopAppearance. Followers are QObject children of
 * their widget, named so that followSchemePalette() and setScheme() can find them. Each follower
 * reapplies its colours when it is created, on each Show event and on every
 * DesktopAppearance::changed signal. Because a follower is a child object, it is deleted along
 * with its widget.
 */
#include "Design/Tokens/DesignContext.h"

#include "Design/Tokens/ApplicationPalette.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesktopAppearance.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <vector>

namespace vintrel {

namespace {

// Dynamic property that holds int(ColorScheme); an invalid (absent) QVariant means the widget
// follows what lies above it.
constexpr const char *schemeProperty = "vintrelColorScheme";

} // namespace

ColorScheme designContext::scheme(const QWidget *widget)
{
    // The nearest ancestor with the property wins, so an inner fixed scheme overrides an outer
    // one; any stored value other than dark's counts as light.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant fixed = w->property(schemeProperty);
        if (fixed.isValid())
            return fixed.toInt() == int(ColorScheme::dark) ? ColorScheme::dark : ColorScheme::light;
    }
    // No widget up the chain fixes a scheme, or `widget` is null.
    return DesktopAppearance::shared().colorScheme();
}

QColor designContext::accent(const QWidget *widget)
{
    // Reads the Active group, so the accent does not change when the window loses focus; with no
    // widget, the default-constructed palette is used.
    return widget ? widget->palette().color(QPalette::Active, QPalette::Highlight)
                  : QPalette().color(QPalette::Active, QPalette::Highlight);
}

bool designContext::reduceMotion()
{
    return DesktopAppearance::shared().reduceMotion();
}

namespace {

void applySchemePalette(QWidget *window)
{
    // Called before QApplication::palette() is read below as the base.
    ApplicationPalette::bringUpToDate();
    window->setPalette(
        DesignColors::palette(designContext::scheme(window), QApplication::palette()));
}

constexpr const char *paletteFollowerName = "vintrelSchemePalette";
constexpr const char *coloursFollowerName = "vintrelSchemeColours";

// Applies a widget's scheme colours when it is made, each time it is shown and whenever the
// desktop's scheme changes while it exists.
class SchemeFollower final : public QObject {
public:
    // Parenting to `widget` ties the follower's life to it; using `this` as the connection context
    // drops the lambda when the follower goes.
    SchemeFollower(QWidget *widget, const char *name, std::function<void()> apply)
        : QObject(widget), m_widget(widget), m_apply(std::move(apply))
    {
        // The object name is what followSchemePalette() and within() search for.
        setObjectName(QString::fromLatin1(name));
        widget->installEventFilter(this);
        connect(&DesktopAppearance::shared(), &DesktopAppearance::changed, this,
                [this] { m_apply(); });
        // Applies once at creation, so the colours are right before the first show.
        m_apply();
    }

    void apply() { m_apply(); }

    // The followers of `root` and of everything inside it.
    static std::vector<SchemeFollower *> within(QWidget *root)
    {
        std::vector<SchemeFollower *> found;
        // findChildren() searches recursively, so this finds followers of nested widgets as well
        // as those of `root` itself.
        for (QObject *object : root->findChildren<QObject *>()) {
            if (object->objectName() == QLatin1String(paletteFollowerName) ||
                object->objectName() == QLatin1String(coloursFollowerName))
                found.push_back(static_cast<SchemeFollower *>(object));
        }
        return found;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Reapplies on Show because the widget may now sit under an ancestor that fixes another
        // scheme; returning false lets the event through.
        if (watched == m_widget && event->type() == QEvent::Show)
            m_apply();
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void()> m_apply;
};

} // namespace

void designContext::followSchemePalette(QWidget *window)
{
    // Only direct children are checked; a window that already has a palette follower is simply
    // reapplied, so repeated calls do not pile up followers.
    if (window->findChild<QObject *>(QString::fromLatin1(paletteFollowerName),
                                     Qt::FindDirectChildrenOnly))
        applySchemePalette(window);
    else
        new SchemeFollower(window, paletteFollowerName, [window] { applySchemePalette(window); });
}

void designContext::followScheme(QWidget *widget, std::function<void(ColorScheme)> apply)
{
    // The scheme is looked up on every call rather than captured, so it reflects any fixed scheme
    // above the widget at that moment.
    new SchemeFollower(widget, coloursFollowerName,
                       [widget, apply = std::move(apply)] { apply(scheme(widget)); });
}

void designContext::followTextColour(QWidget *label, std::function<QColor(ColorScheme)> colour)
{
    followScheme(label, [label, colour = std::move(colour)](ColorScheme scheme) {
        QPalette palette = label->palette();
        // Sets both roles, so plain labels and text-field contents both take the colour.
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
            palette.setColor(role, colour(scheme));
        label->setPalette(palette);
    });
}

void designContext::setScheme(QWidget *root, std::optional<ColorScheme> scheme)
{
    // nullopt clears the property, so scheme() looks past `root` again.
    root->setProperty(schemeProperty, scheme ? QVariant(int(*scheme)) : QVariant());
    // Changing a property notifies no one, so every follower under the root is reapplied by hand.
    for (SchemeFollower *follower : SchemeFollower::within(root))
        follower->apply();
    // Repaints the root and every descendant, for widgets that read the scheme at paint time
    // instead of storing it.
    root->update();
    for (QWidget *child : root->findChildren<QWidget *>())
        child->update();
}

} // namespace vintrel
