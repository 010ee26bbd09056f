#pragma once

#include <QString>

#include <optional>

namespace vintrel {

// Which Debian package brings the Apertium language pair that translates one language into
// another, so a missing pair can be named for the user to install.
namespace apertiumPackages {

// The package whose pair translates `source` into `target` (language codes in any spelling
// LanguageDetector::canonical folds), or nothing when Debian has no such pair.
std::optional<QString> providing(const QString &source, const QString &target);

} // namespace apertiumPackages

} // namespace vintrel
