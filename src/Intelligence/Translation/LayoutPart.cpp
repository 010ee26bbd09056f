/*
 * Splits a line into leading layout, content and trailing layout by walking grapheme clusters
 * rather than UTF-16 units, so a space followed by a combining mark counts as one content cluster.
 */
#include "Intelligence/Translation/LayoutPart.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace vintrel {

namespace {

// Start offsets of the line's user-perceived characters, with the line's length at the end.
std::vector<qsizetype> clusterBounds(const QString &line)
{
    std::vector<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    while (finder.toNextBoundary() > 0)
        bounds.push_back(finder.position());
    // Makes the last bound the line's length, so bounds[i + 1] exists for every cluster. An empty
    // line yields just {0}, which means no clusters.
    if (bounds.back() != line.size())
        bounds.push_back(line.size());
    return bounds;
}

bool isLayout(QStringView cluster)
{
    return cluster == u" " || cluster == u"\t";
}

} // namespace

LayoutPart::LayoutPart(const QString &line)
{
    const std::vector<qsizetype> bounds = clusterBounds(line);
    const std::size_t clusters = bounds.size() - 1;
    auto cluster = [&](std::size_t i) {
        return QStringView(line).mid(bounds[i], bounds[i + 1] - bounds[i]);
    };
    std::size_t first = 0;
    while (first < clusters && isLayout(cluster(first)))
        ++first;
    std::size_t end = clusters;
    // The backward scan stops at first, so an all-blank line leaves content and trailing empty.
    while (end > first && isLayout(cluster(end - 1)))
        --end;
    leading = line.left(bounds[first]);
    content = line.mid(bounds[first], bounds[end] - bounds[first]);
    trailing = line.mid(bounds[end]);
}

} // namespace vintrel
