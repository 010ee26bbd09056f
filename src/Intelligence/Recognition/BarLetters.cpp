#include "Intelligence/Recognition/BarLetters.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace vintrel::barLetters {

namespace {

constexpr QChar bar = u'|';

// A bar descends by a fifth to a third of its height above the baseline in the common fonts;
// a letter ends on the baseline, give or take a pixel of anti-aliasing.
constexpr double letterDescent = 0.1;

// Below this difference from the background nothing on the line counts as ink.
constexpr int minimumContrast = 48;

// Letters and digits that end on the baseline, for measuring it. The strokes that are read for
// bars (I, l, 1, i) are left out, as are letters with descenders.
bool endsOnBaseline(const QString &text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text.front();
    if (c.unicode() > 0x7f || !c.isLetterOrNumber())
        return false;
    return !QStringView(u"gjpqyJQIl1i").contains(c);
}

// What is ink on one line: the pixels that differ from the line's background, its median
// grey, by more than half the line's strongest difference.
class LineInk {
public:
    LineInk(const QImage &grey, const QRect &area) : m_grey(grey), m_area(area)
    {
        std::vector<int> levels;
        levels.reserve(std::size_t(area.width()) * std::size_t(area.height()));
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const uchar *row = grey.constScanLine(y);
            for (int x = area.left(); x <= area.right(); ++x)
                levels.push_back(row[x]);
        }
        auto middle = levels.begin() + std::ptrdiff_t(levels.size() / 2);
        std::nth_element(levels.begin(), middle, levels.end());
        m_background = *middle;
        for (const int level : levels)
            m_contrast = std::max(m_contrast, std::abs(level - m_background));
    }

    bool hasContrast() const { return m_contrast >= minimumContrast; }

    bool isInk(int x, int y) const
    {
        return 2 * std::abs(m_grey.constScanLine(y)[x] - m_background) > m_contrast;
    }

    // The lowest row with ink in the box, or just under it.
    std::optional<int> lowestInk(const QRect &box) const
    {
        const QRect within = box.adjusted(0, 0, 0, 2).intersected(m_area);
        for (int y = within.bottom(); y >= within.top(); --y) {
            for (int x = within.left(); x <= within.right(); ++x) {
                if (isInk(x, y))
                    return y;
            }
        }
        return std::nullopt;
    }

    // The first and last rows of the stroke the box holds: the run of columns around the
    // inkiest one, so that a neighbour across a gap does not count.
    std::optional<std::pair<int, int>> stroke(const QRect &box) const
    {
        // Symbol boxes can miss a thin stroke by a pixel or two.
        const int pad = std::max(2, box.height() / 8);
        const QRect window = box.adjusted(-pad, 0, pad, 0).intersected(m_area);
        if (window.isEmpty())
            return std::nullopt;
        std::vector<int> counts(std::size_t(window.width()), 0);
        for (int x = window.left(); x <= window.right(); ++x) {
            for (int y = m_area.top(); y <= m_area.bottom(); ++y)
                counts[std::size_t(x - window.left())] += isInk(x, y);
        }
        // The inkiest column, the nearest to the box's centre among equals.
        const int centre = box.center().x() - window.left();
        int peak = -1;
        for (int i = 0; i < int(counts.size()); ++i) {
            if (peak < 0 || counts[std::size_t(i)] > counts[std::size_t(peak)] ||
                (counts[std::size_t(i)] == counts[std::size_t(peak)] &&
                 std::abs(i - centre) < std::abs(peak - centre)))
                peak = i;
        }
        const int strongest = counts[std::size_t(peak)];
        if (strongest == 0)
            return std::nullopt;
        int first = peak;
        int last = peak;
        while (first > 0 && 2 * counts[std::size_t(first - 1)] >= strongest)
            --first;
        while (last + 1 < int(counts.size()) && 2 * counts[std::size_t(last + 1)] >= strongest)
            ++last;
        std::optional<std::pair<int, int>> rows;
        for (int y = m_area.top(); y <= m_area.bottom(); ++y) {
            for (int x = window.left() + first; x <= window.left() + last; ++x) {
                if (!isInk(x, y))
                    continue;
                rows = rows ? std::pair(rows->first, y) : std::pair(y, y);
                break;
            }
        }
        return rows;
    }

private:
    const QImage &m_grey;
    QRect m_area;
    int m_background = 0;
    int m_contrast = 0;
};

} // namespace

QString mended(const QString &line, const std::vector<Symbol> &symbols, const QImage &grey)
{
    if (!line.contains(bar) || grey.format() != QImage::Format_Grayscale8)
        return line;
    QRect area;
    int bars = 0;
    for (const Symbol &symbol : symbols) {
        area = area.united(symbol.box);
        bars += symbol.text == bar;
    }
    // Two rows of slack below and above, for a stroke whose box stops short of its end.
    area = area.adjusted(0, -2, 0, 2).intersected(grey.rect());
    if (bars != line.count(bar) || area.isEmpty())
        return line;
    const LineInk ink(grey, area);
    if (!ink.hasContrast())
        return line;

    std::vector<int> bottoms;
    for (const Symbol &symbol : symbols) {
        if (!endsOnBaseline(symbol.text))
            continue;
        if (const auto bottom = ink.lowestInk(symbol.box))
            bottoms.push_back(*bottom);
    }
    if (bottoms.empty())
        return line;
    auto middle = bottoms.begin() + std::ptrdiff_t((bottoms.size() - 1) / 2);
    std::nth_element(bottoms.begin(), middle, bottoms.end());
    const int baseline = *middle;

    QString mended = line;
    qsizetype at = -1;
    for (const Symbol &symbol : symbols) {
        if (symbol.text != bar)
            continue;
        at = mended.indexOf(bar, at + 1);
        const auto rows = ink.stroke(symbol.box);
        if (!rows || rows->first >= baseline)
            continue;
        const double descent = rows->second - baseline;
        if (descent <= std::max(1.0, letterDescent * (baseline - rows->first)))
            mended[at] = symbol.startsWord ? u'I' : u'l';
    }
    return mended;
}

} // namespace vintrel::barLetters
