// The layout of recognised lines as one plain text.
#include "Intelligence/Recognition/OCRService.h"

#include "Foundation/TextUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vintrel {

namespace {

// Beyond these, indents and gaps stop growing.
constexpr double kMinCharacterWidth = 3.0;
// Floor of the median line height, so the paragraph threshold never collapses to zero.
constexpr double kMinHeight = 1.0;
// Caps, in spaces, for a line's indent and for the run of spaces between two hits.
constexpr long kMaxIndent = 24;
constexpr long kMaxGap = 12;
// A hit joins a line when its midpoint lies within 0.55 of the taller box's height from the
// anchor's midpoint: anchor height 20 and hit height 16 give a band of 11 points.
constexpr double kSameLine = 0.55;
// A blank line is written when the vertical gap between lines exceeds 0.7 of the median height: a
// median of 20 needs a gap over 14 points.
constexpr double kParagraphGap = 0.7;
// Points within which two midpoints count as level for reading order.
constexpr double kReadingBand = 10.0;

using Line = std::vector<const OCRHit *>;

double midY(const OCRHit &hit)
{
    return hit.box.midY();
}

// Halves round away from zero, as std::lround does.
long roundedSpaces(double distance, double characterWidth, long least, long most)
{
    const double units = distance / characterWidth;
    // A non-finite ratio, such as a NaN distance, gives the least count; the inner clamp keeps the
    // rounded value within long's range.
    if (!std::isfinite(units))
        return least;
    // A 7.5-point gap at 3 points a character is 2.5, which rounds to 3 spaces before clamping to
    // [least, most].
    return std::clamp(std::lround(std::clamp(units, -1e9, 1e9)), least, most);
}

// The element at index count / 2 of the sorted values: the upper middle for an even count.
double upperMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Needs at least one value: {2, 4, 6, 8} gives 6.
    return values[values.size() / 2];
}

QString lineText(const Line &line, double leftMargin, double characterWidth)
{
    QString text;
    if (line.empty())
        return text;
    const long indent =
        roundedSpaces(line.front()->box.minX() - leftMargin, characterWidth, 0, kMaxIndent);
    // An indent of one space is dropped, so a line a little off the margin still starts flush:
    // minX 40, margin 10 and width 5 give 6 spaces.
    if (indent >= 2)
        text.fill(u' ', indent);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0) {
            // At least one space even when the boxes touch or overlap, so neighbouring hits never
            // run together.
            const long gap = roundedSpaces(line[i]->box.minX() - line[i - 1]->box.maxX(),
                                           characterWidth, 1, kMaxGap);
            text += QString(gap, u' ');
        }
        text += line[i]->text;
    }
    return text;
}

template <typename T, typename Less>
void mergeSort(std::vector<T> &items, std::vector<T> &scratch, std::size_t begin, std::size_t end,
               Less less)
{
    // A range of zero or one item is already sorted.
    if (end - begin < 2)
        return;
    const std::size_t middle = begin + (end - begin) / 2;
    mergeSort(items, scratch, begin, middle, less);
    mergeSort(items, scratch, middle, end, less);
    std::size_t left = begin, right = middle, out = begin;
    // Take from the right only when it truly comes first: equal items keep their order.
    while (left < middle && right < end)
        scratch[out++] = less(items[right], items[left]) ? items[right++] : items[left++];
    while (left < middle)
        scratch[out++] = items[left++];
    while (right < end)
        scratch[out++] = items[right++];
    // The merged run is moved back so the next level up merges two sorted halves of `items`.
    std::move(scratch.begin() + long(begin), scratch.begin() + long(end),
              items.begin() + long(begin));
}

} // namespace

std::vector<OCRHit> OCRService::readingOrder(std::vector<OCRHit> hits)
{
    // Midpoints 100 and 85 differ by more than 10, so the hit at 100 comes first; 100 and 95 are
    // level, so the one further left comes first.
    const auto before = [](const OCRHit &a, const OCRHit &b) {
        const double dy = midY(a) - midY(b);
        if (std::abs(dy) > kReadingBand)
            return dy > 0;
        return a.box.minX() < b.box.minX();
    };
    std::vector<OCRHit> scratch(hits.size());
    mergeSort(hits, scratch, 0, hits.size(), before);
    return hits;
}

QString OCRService::structuredText(const std::vector<OCRHit> &hits)
{
    if (hits.empty())
        return {};

    // Pointers into `hits`, which outlives every use of them here.
    std::vector<const OCRHit *> ordered;
    ordered.reserve(hits.size());
    for (const OCRHit &hit : hits)
        ordered.push_back(&hit);
    // Top to bottom by midpoint, so the hit that starts each line is the highest of the hits
    // placed in it.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const OCRHit *a, const OCRHit *b) { return midY(*a) > midY(*b); });

    // Each line is compared through its anchor, the hit that started it, only.
    std::vector<Line> lines;
    for (const OCRHit *hit : ordered) {
        const auto fits = [hit](const Line &line) {
            const OCRHit *anchor = line.front();
            const double band = kSameLine * std::max(anchor->box.height(), hit->box.height());
            return std::abs(midY(*anchor) - midY(*hit)) <= band;
        };
        // A hit that fits several lines joins the first one made.
        const auto line = std::find_if(lines.begin(), lines.end(), fits);
        if (line != lines.end())
            line->push_back(hit);
        else
            lines.push_back({hit});
    }

    const auto highest = [](const Line &line) {
        double top = -std::numeric_limits<double>::infinity();
        for (const OCRHit *hit : line)
            top = std::max(top, midY(*hit));
        return top;
    };
    // Lines go top to bottom by their highest midpoint, and each line's hits go left to right.
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const Line &a, const Line &b) { return highest(a) > highest(b); });
    for (Line &line : lines) {
        std::stable_sort(line.begin(), line.end(), [](const OCRHit *a, const OCRHit *b) {
            return a->box.minX() < b->box.minX();
        });
    }

    std::vector<double> characterWidths;
    std::vector<double> heights;
    double leftMargin = std::numeric_limits<double>::infinity();
    for (const OCRHit &hit : hits) {
        // Width per grapheme of each hit with text; hits with empty text still count toward the
        // heights and the left margin.
        if (const qsizetype characters = text::graphemeCount(hit.text); characters > 0)
            characterWidths.push_back(hit.box.width() / double(characters));
        heights.push_back(hit.box.height());
        leftMargin = std::min(leftMargin, hit.box.minX());
    }
    // With no text in any hit there is no width to take: the floor stands in.
    const double characterWidth = characterWidths.empty()
                                      ? kMinCharacterWidth
                                      : std::max(upperMedian(characterWidths), kMinCharacterWidth);
    // Heights has one entry for each hit, and hits is not empty, so upperMedian always has a
    // value.
    const double medianHeight = std::max(upperMedian(heights), kMinHeight);

    QString result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            // Y grows upward, so the gap is the lower edge of the line above minus the top of this
            // line: 200 minus 180 is 20, which is over 14 for a median height of 20, giving a
            // blank line.
            double bottomAbove = std::numeric_limits<double>::infinity();
            for (const OCRHit *hit : lines[i - 1])
                bottomAbove = std::min(bottomAbove, hit->box.minY());
            double top = -std::numeric_limits<double>::infinity();
            for (const OCRHit *hit : lines[i])
                top = std::max(top, hit->box.maxY());
            result += bottomAbove - top > kParagraphGap * medianHeight ? QStringLiteral("\n\n")
                                                                       : QStringLiteral("\n");
        }
        // Indents are measured from the leftmost box of any hit, not from the line's own start.
        result += lineText(lines[i], leftMargin, characterWidth);
    }
    return result;
}

} // namespace vintrel
