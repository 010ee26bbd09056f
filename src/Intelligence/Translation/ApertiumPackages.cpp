/*
 * Finds the Debian package that carries the Apertium pair for one translation direction. It
 * reduces both codes to their lowercase base language, then scans a fixed table of directed pairs,
 * so regional variants share their base language's entry.
 */
#include "Intelligence/Translation/ApertiumPackages.h"

#include "Intelligence/Translation/LanguageDetector.h"

#include <array>

namespace vintrel::apertiumPackages {

namespace {

// One direction only: a package that translates both ways has two entries, one per direction.
struct PairPackage {
    const char *source; // canonical language codes
    const char *target;
    const char *package;
};

// The pairs to and from English that Debian 12 ships, each in the directions its package
// really translates (some pairs go one way only).
constexpr std::array<PairPackage, 19> pairs{{
    {"en", "es", "apertium-eng-spa"}, {"es", "en", "apertium-eng-spa"},
    {"en", "ca", "apertium-eng-cat"}, {"ca", "en", "apertium-eng-cat"},
    {"en", "gl", "apertium-en-gl"},   {"gl", "en", "apertium-en-gl"},
    {"en", "eo", "apertium-eo-en"},   {"eo", "en", "apertium-eo-en"},
    {"eu", "en", "apertium-eu-en"},   {"is", "en", "apertium-isl-eng"},
    {"mk", "en", "apertium-mkd-eng"}, {"hr", "en", "apertium-hbs-eng"},
    {"sr", "en", "apertium-hbs-eng"}, {"bs", "en", "apertium-hbs-eng"},
    {"sh", "en", "apertium-hbs-eng"}, {"en", "hr", "apertium-hbs-eng"},
    {"en", "sr", "apertium-hbs-eng"}, {"en", "bs", "apertium-hbs-eng"},
    {"en", "sh", "apertium-hbs-eng"},
}};

QString base(const QString &code)
{
    // Keeps only the text before the first hyphen of the canonical code, so a code such as "pt-BR"
    // becomes "pt". A code with no hyphen comes back whole.
    return LanguageDetector::canonical(code).section(QLatin1Char('-'), 0, 0).toLower();
}

} // namespace

std::optional<QString> providing(const QString &source, const QString &target)
{
    const QString from = base(source);
    const QString to = base(target);
    // The first matching entry wins. A direction missing from the table yields nothing even when
    // the reverse is listed: "eu" into "en" finds a package, but "en" into "eu" does not.
    for (const PairPackage &pair : pairs) {
        if (from == QLatin1String(pair.source) && to == QLatin1String(pair.target))
            return QString::fromLatin1(pair.package);
    }
    return std::nullopt;
}

} // namespace vintrel::apertiumPackages
