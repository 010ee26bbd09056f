#include "Design/Tokens/DesignContext.h"

#include "Design/Tokens/DesktopAppearance.h"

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

void designContext::setScheme(QWidget *root, std::optional<ColorScheme> scheme)
{
    root->setProperty(schemeProperty, scheme ? QVariant(int(*scheme)) : QVariant());
    root->update();
    for (QWidget *child : root->findChildren<QWidget *>())
        child->update();
}

} // namespace vintrel
