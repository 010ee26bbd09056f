#include "Design/DesignFont.h"

#include <QGuiApplication>

namespace vintrel {

QFont DesignFont::system(int points, QFont::Weight weight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // DejaVu runs wide; a point less keeps the measured layouts close to their intent.
    font.setPixelSize(std::max(1, points - 1));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont DesignFont::monospaced(int points, QFont::Weight weight)
{
    QFont font = system(points, weight);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace vintrel
