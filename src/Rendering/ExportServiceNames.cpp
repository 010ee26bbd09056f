// Names of exported files: cleaned from a title, cut to the file system's limit, numbered
// when taken.
#include "Rendering/ExportService.h"

#include "Foundation/Brand.h"
#include "Foundation/TextUnits.h"

#include <QDateTime>
#include <QDir>

namespace vintrel {

namespace {

// Counted in grapheme clusters through graphemePrefix, not in UTF-16 units.
constexpr qsizetype maxBaseNameCharacters = 80;
// The longest extension the service writes, with its dot (".heic", ".tiff").
constexpr int longestExtensionBytes = 5;

// Rejects path separators, characters reserved on common file systems, NUL, and the Unicode
// next-line, line and paragraph separators.
bool isForbidden(char32_t c)
{
    switch (c) {
    case U'/':
    case U'\\':
    case U':':
    case U'?':
    case U'%':
    case U'*':
    case U'|':
    case U'"':
    case U'<':
    case U'>':
    case 0:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        break;
    }
    // Every control and format character, joiners and direction marks included.
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isSpaceOrNewline(QChar c)
{
    return c.isSpace();
}

// Strips whitespace from both ends and, when dots is set, also periods; for example " .shot. "
// with dots becomes "shot".
QString trimmed(const QString &text, bool dots)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto trims = [&](QChar c) { return isSpaceOrNewline(c) || (dots && c == QLatin1Char('.')); };
    while (begin < end && trims(text.at(begin)))
        ++begin;
    while (end > begin && trims(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The longest prefix of whole characters whose UTF-8 form, with `suffix`, fits `maxBytes`.
QString fitToBytes(const QString &text, const QString &suffix, int maxBytes)
{
    // Bytes left for the text after the suffix. When the suffix alone exceeds maxBytes this is
    // negative, nothing fits, and the result is empty.
    const qsizetype budget = maxBytes - suffix.toUtf8().size();
    if (text.toUtf8().size() <= budget)
        return text;
    // Steps down one grapheme at a time, so a cut never splits a character. Spaces left exposed at
    // the end by a cut are trimmed before the fit is checked.
    for (qsizetype count = text::graphemeCount(text) - 1; count > 0; --count) {
        const QString cut = trimmed(text::graphemePrefix(text, count), false);
        if (cut.toUtf8().size() <= budget && !cut.isEmpty())
            return cut;
    }
    // Empty when no non-blank prefix fits; fileBaseName then uses its fallback and
    // numberedFileName keeps the whole name.
    return {};
}

} // namespace

QString ExportService::timestamp()
{
    // The time uses dots, so the text contains no ':' character, which isForbidden would replace.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
}

QString ExportService::fileBaseName(const std::optional<QString> &suggestion)
{
    const QString fallback = Brand::name() + QLatin1Char('-') + timestamp();
    const QString start = trimmed(suggestion.value_or(QString()), false);
    if (start.isEmpty())
        return fallback;

    QString cleaned;
    cleaned.reserve(start.size());
    // Walking UCS-4 code points judges a surrogate pair as one character.
    for (const char32_t c : start.toUcs4()) {
        if (isForbidden(c))
            cleaned += QLatin1Char(' ');
        else
            cleaned += QString::fromUcs4(&c, 1);
    }
    // Collapses the spaces that replacements leave behind; for example "a:/b" becomes "a  b" and
    // then "a b".
    while (cleaned.contains(QStringLiteral("  ")))
        cleaned.replace(QStringLiteral("  "), QStringLiteral(" "));
    // Leading dots would make the file hidden on Unix-like systems, and trailing dots would run
    // into the extension's dot.
    cleaned = trimmed(cleaned, true);
    // The 80-grapheme cut can leave a space at the end, so the text is trimmed again.
    cleaned = trimmed(text::graphemePrefix(cleaned, maxBaseNameCharacters), false);
    // Room for the dot and extension within the file system's name limit.
    cleaned =
        fitToBytes(cleaned, QString(longestExtensionBytes, QLatin1Char('x')), maxFileNameBytes);
    // A title made only of forbidden characters, spaces or dots, such as "///", ends up empty and
    // falls back to the product name and time.
    return cleaned.isEmpty() ? fallback : cleaned;
}

QString ExportService::numberedFileName(const QString &name, qint64 n, const QString &ext)
{
    // For example, name "shot" with ext "png" gives ".png" for n = 1 and "-3.png" for n = 3, so
    // the results are "shot.png" and "shot-3.png".
    const QString suffix =
        (n == 1 ? QString() : QLatin1Char('-') + QString::number(n)) + QLatin1Char('.') + ext;
    const QString fitted = fitToBytes(name, suffix, maxFileNameBytes);
    // When no prefix of the name fits beside the suffix, the name is used uncut.
    return (fitted.isEmpty() ? name : fitted) + suffix;
}

Result<QString, FileError> ExportService::uniqueURL(const QString &folder, const QString &name,
                                                    const QString &ext)
{
    const QDir dir(folder);
    for (qint64 n = 1;; ++n) {
        const QString path = dir.filePath(numberedFileName(name, n, ext));
        // Exclusive creation reserves the name in one step, so a file created by someone else
        // between attempts is never overwritten.
        auto created = files::createExclusive(path, 0644);
        if (created)
            return path;
        // Only "already exists" moves on to the next number. Any other error, or reaching n =
        // 1000000, returns that error.
        if (created.error().kind != FileError::Kind::alreadyExists || n >= 1000000)
            return created.error();
    }
}

} // namespace vintrel
