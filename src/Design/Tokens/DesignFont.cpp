#include "Design/Tokens/DesignFont.h"

#include <QGuiApplication>

namespace vintrel {

QFont designFont::system(int points, QFont::Weight weight)
{
    QFont font;
    // Inter is the interface face; DejaVu Sans stands in where it is not installed.
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, points));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont designFont::monospaced(int points, QFont::Weight weight)
{
    QFont font = system(points, weight);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace vintrel
