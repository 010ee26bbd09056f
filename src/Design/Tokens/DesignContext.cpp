#include "Design/Tokens/DesignContext.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesktopAppearance.h"

#include <QApplication>
#include <QEvent>

#include <QWidget>

namespace vintrel {

namespace {

constexpr const char *schemeProperty = "vintrelColorScheme";

} // namespace

ColorScheme designContext::scheme(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant fixed = w->property(schemeProperty);
        if (fixed.isValid())
            return fixed.toInt() == int(ColorScheme::dark) ? ColorScheme::dark : ColorScheme::light;
    }
    return DesktopAppearance::shared().colorScheme();
}

QColor designContext::accent(const QWidget *widget)
{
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
    window->setPalette(
        DesignColors::palette(designContext::scheme(window), QApplication::palette()));
}

// Puts the scheme's palette on its window each time the window is shown and whenever the
// desktop's scheme changes while it exists.
class SchemePaletteFollower final : public QObject {
public:
    explicit SchemePaletteFollower(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QString::fromLatin1(followerName));
        window->installEventFilter(this);
        connect(&DesktopAppearance::shared(), &DesktopAppearance::changed, this,
                [this] { applySchemePalette(m_window); });
        applySchemePalette(window);
    }

    static constexpr const char *followerName = "vintrelSchemePalette";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            applySchemePalette(m_window);
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

void designContext::followSchemePalette(QWidget *window)
{
    if (window->findChild<QObject *>(QString::fromLatin1(SchemePaletteFollower::followerName),
                                     Qt::FindDirectChildrenOnly))
        applySchemePalette(window);
    else
        new SchemePaletteFollower(window);
}

void designContext::setScheme(QWidget *root, std::optional<ColorScheme> scheme)
{
    root->setProperty(schemeProperty, scheme ? QVariant(int(*scheme)) : QVariant());
    if (root->findChild<QObject *>(QString::fromLatin1(SchemePaletteFollower::followerName),
                                   Qt::FindDirectChildrenOnly))
        applySchemePalette(root);
    root->update();
    for (QWidget *child : root->findChildren<QWidget *>())
        child->update();
}

} // namespace vintrel
