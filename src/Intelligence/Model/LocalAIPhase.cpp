/*
 * Builds `LocalAIPhase` values through named constructors that clamp the fraction, and derives
 * from a busy phase its optional fraction and a translated progress label.
 */
#include "Intelligence/Model/LocalAIPhase.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

double clampedFraction(double fraction)
{
    // NaN is tested first because `std::clamp` would return NaN unchanged: neither comparison
    // holds for it.
    if (std::isnan(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("LocalAIPhase", text);
}

// "Downloading…" alone at the start, else followed by the truncated percentage.
QString labelWithPercent(const QString &word, double fraction)
{
    // `!(fraction > 0)` catches 0, so the bare word is shown.
    if (!(fraction > 0))
        return word;
    // Truncation toward zero: 0.999 shows "99%" and 0.005 shows "0%", since 0.5 truncates to 0.
    const auto percent = static_cast<long long>(std::trunc(fraction * 100.0));
    return word + QLatin1Char(' ') + QString::number(percent) + QLatin1Char('%');
}

} // namespace

LocalAIPhase LocalAIPhase::downloading(double fraction)
{
    return LocalAIPhase(Kind::downloading, clampedFraction(fraction), {});
}

LocalAIPhase LocalAIPhase::copying(double fraction)
{
    return LocalAIPhase(Kind::copying, clampedFraction(fraction), {});
}

LocalAIPhase LocalAIPhase::downloaded()
{
    // Kinds without a fraction store 0, so `==` treats two such phases of the same kind as equal.
    return LocalAIPhase(Kind::downloaded, 0, {});
}

LocalAIPhase LocalAIPhase::failed(const QString &message)
{
    return LocalAIPhase(Kind::failed, 0, message);
}

bool LocalAIPhase::isBusy() const
{
    return m_kind == Kind::downloading || m_kind == Kind::copying;
}

std::optional<double> LocalAIPhase::transferFraction() const
{
    if (!isBusy())
        return std::nullopt;
    return m_fraction;
}

QString LocalAIPhase::transferLabel() const
{
    switch (m_kind) {
    case Kind::downloading:
        return labelWithPercent(tr("Downloading…"), m_fraction);
    case Kind::copying:
        return labelWithPercent(tr("Copying…"), m_fraction);
    // The kinds without a transfer leave the switch and yield an empty label.
    case Kind::idle:
    case Kind::downloaded:
    case Kind::failed:
        break;
    }
    return {};
}

} // namespace vintrel
