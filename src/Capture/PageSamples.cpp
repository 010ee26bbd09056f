/*
 * Reduces a page image to a grid of samples, taking every step-th column of every row, plus a
 * blank flag per row and a brightness profile of up to 16 blocks per row. showsSameAs compares two
 * grids while tolerating a few changed samples. overlapWith finds how far the next page scrolled.
 * It scores every shift coarsely on the profiles, checks the best six (plus any near an expected
 * shift) on the full samples, picks the lowest mean, prefers a near-tie closest to the expected
 * shift, and rejects weak evidence. Both comparisons need grids of equal dimensions.
 */
#include "Capture/PageSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vintrel {

namespace {

// At most 8 columns are skipped per sample, and each row's profile has at most 16 blocks.
constexpr int maxColumnStep = 8;
constexpr int profileBlocks = 16;
// A row whose samples all lie this close to its first one is blank (a plain band or line).
constexpr int blankTolerance = 12;
// A sample that differs by more than this counts against "the same page".
constexpr int sampleTolerance = 48;
// A join whose trimmed mean difference per sample (red + green + blue, 0 to 765) stays above
// this is no join.
constexpr double matchTolerance = 12.0;
// Scores this close to the best are ties.
constexpr double tieMargin = 1.0;
// Coarse candidates checked in full.
constexpr int fineCandidates = 6;

int channelDistance(uint32_t a, uint32_t b)
{
    // The distance sums the absolute differences of the red, green and blue bytes, from 0 to 765;
    // the top byte is ignored.
    return std::abs(int(a >> 16 & 0xff) - int(b >> 16 & 0xff)) +
           std::abs(int(a >> 8 & 0xff) - int(b >> 8 & 0xff)) +
           std::abs(int(a & 0xff) - int(b & 0xff));
}

int brightness(uint32_t p)
{
    // Green counts most in this weighting, giving 0 to 2550 per sample.
    return 3 * int(p >> 16 & 0xff) + 6 * int(p >> 8 & 0xff) + int(p & 0xff);
}

} // namespace

PageSamples::PageSamples(const Image &page)
{
    if (page.isNull())
        return;
    const QImage &bitmap = page.bitmap();
    const int width = bitmap.width();
    m_rows = bitmap.height();
    // One sample about every 64th of the width, between 1 and 8 pixels apart. A width of 1440
    // gives step 8 and 180 columns; a width of 200 gives step 3 and 67 columns.
    m_step = std::clamp(width / 64, 1, maxColumnStep);
    m_columns = (width + m_step - 1) / m_step;
    // A grid narrower than 16 columns gets one block per column.
    m_profileWidth = std::min(profileBlocks, m_columns);
    m_pixels.resize(size_t(m_rows) * size_t(m_columns));
    m_blank.resize(size_t(m_rows));
    m_profiles.resize(size_t(m_rows) * size_t(m_profileWidth));
    for (int y = 0; y < m_rows; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
        uint32_t *samples = m_pixels.data() + size_t(y) * size_t(m_columns);
        bool blank = true;
        for (int c = 0; c < m_columns; ++c) {
            // The alpha byte is masked off, so only colour is compared.
            samples[c] = line[c * m_step] & 0xffffffu;
            // A row is blank when every sample lies within 12 of its first sample.
            blank = blank && channelDistance(samples[c], samples[0]) <= blankTolerance;
        }
        m_blank[size_t(y)] = blank;
        int32_t *blocks = m_profiles.data() + size_t(y) * size_t(m_profileWidth);
        for (int b = 0; b < m_profileWidth; ++b) {
            // The columns are split evenly into blocks: 180 columns give blocks of 11 or 12
            // columns, and each block stores its mean brightness.
            const int from = b * m_columns / m_profileWidth;
            const int to = (b + 1) * m_columns / m_profileWidth;
            int sum = 0;
            for (int c = from; c < to; ++c)
                sum += brightness(samples[c]);
            blocks[b] = sum / std::max(1, to - from);
        }
    }
}

bool PageSamples::showsSameAs(const PageSamples &other) const
{
    // Grids of different sizes or steps never count as the same.
    if (m_rows != other.m_rows || m_columns != other.m_columns || m_step != other.m_step)
        return false;
    const size_t total = m_pixels.size();
    // A caret blinking in a text field changes a few dozen samples; a page that moved by even
    // one row changes far more wherever it shows anything.
    const size_t allowed = std::max<size_t>(16, total / 500);
    size_t differing = 0;
    for (size_t i = 0; i < total; ++i) {
        // The loop returns as soon as the count passes the allowance, without scanning the rest.
        if (channelDistance(m_pixels[i], other.m_pixels[i]) > sampleTolerance &&
            ++differing > allowed)
            return false;
    }
    return true;
}

std::vector<int> PageSamples::coarseCandidates(const PageSamples &next,
                                               std::optional<int> expected) const
{
    const int h = m_rows;
    const int width = m_profileWidth;
    struct Coarse {
        double score;
        int shift;
    };
    std::vector<Coarse> scored;
    scored.reserve(size_t(h));
    // A shift of s compares this page's row r + s with the next page's row r, which is content
    // moved up by s rows. Shifts run from 1 to h - 1.
    for (int shift = 1; shift < h; ++shift) {
        int64_t sum = 0;
        int compared = 0;
        for (int r = 0; r + shift < h; ++r) {
            // Rows blank on both pages are skipped, since plain bands match at any shift and prove
            // nothing.
            if (m_blank[size_t(r + shift)] && next.m_blank[size_t(r)])
                continue;
            const int32_t *a = profile(r + shift);
            const int32_t *b = next.profile(r);
            int rowSum = 0;
            for (int i = 0; i < width; ++i)
                rowSum += std::abs(a[i] - b[i]);
            sum += rowSum;
            ++compared;
        }
        // Shifts with too few compared rows are left out rather than scored.
        if (compared >= minimumEvidenceRows)
            scored.push_back({double(sum) / double(compared), shift});
    }
    // Only the six best coarse scores are checked in full.
    const size_t keep = std::min<size_t>(fineCandidates, scored.size());
    // Equal scores keep the larger shift first: ties go to the smaller overlap.
    std::partial_sort(scored.begin(), scored.begin() + ptrdiff_t(keep), scored.end(),
                      [](const Coarse &a, const Coarse &b) {
                          return a.score < b.score || (a.score == b.score && a.shift > b.shift);
                      });
    std::vector<int> shifts;
    for (size_t i = 0; i < keep; ++i)
        shifts.push_back(scored[i].shift);
    if (expected) {
        // Shifts within 2 of the expected one are always checked, even when their coarse score is
        // poor, as long as they fall in 1 to h - 1.
        for (int s = *expected - 2; s <= *expected + 2; ++s) {
            if (s >= 1 && s < h && std::find(shifts.begin(), shifts.end(), s) == shifts.end())
                shifts.push_back(s);
        }
    }
    return shifts;
}

PageSamples::Score PageSamples::fineScore(const PageSamples &next, int shift) const
{
    // The means start at the largest double, so a shift without enough evidence loses every
    // comparison in overlapWith.
    Score score{shift, std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0};
    std::vector<double> rowMeans;
    rowMeans.reserve(size_t(m_rows - shift));
    for (int r = 0; r + shift < m_rows; ++r) {
        if (m_blank[size_t(r + shift)] && next.m_blank[size_t(r)])
            continue;
        const uint32_t *a = row(r + shift);
        const uint32_t *b = next.row(r);
        int sum = 0;
        for (int c = 0; c < m_columns; ++c)
            sum += channelDistance(a[c], b[c]);
        // Each row's difference is its mean per sample, so different widths give comparable
        // numbers.
        rowMeans.push_back(double(sum) / m_columns);
    }
    score.rows = int(rowMeans.size());
    if (score.rows < minimumEvidenceRows)
        return score;
    double total = 0;
    for (const double mean : rowMeans)
        total += mean;
    score.mean = total / score.rows;
    // The trimmed mean keeps the lowest three quarters of the row means, but never fewer than
    // minimumEvidenceRows. 400 rows keep 300, which ignores rows changed by something other than
    // the scroll.
    const size_t kept = std::max<size_t>(minimumEvidenceRows, rowMeans.size() * 3 / 4);
    // This moves the kept smallest means to the front, in no particular order, which is enough for
    // their sum.
    std::nth_element(rowMeans.begin(), rowMeans.begin() + ptrdiff_t(kept - 1), rowMeans.end());
    double best = 0;
    for (size_t i = 0; i < kept; ++i)
        best += rowMeans[i];
    score.trimmed = best / double(kept);
    return score;
}

int PageSamples::overlapWith(const PageSamples &next, std::optional<int> expectedShift) const
{
    if (m_rows != next.m_rows || m_columns != next.m_columns || m_step != next.m_step)
        return 0;
    // This also rejects an image too narrow in pixels, not only one with few rows.
    if (m_rows <= minimumSide || m_columns * m_step <= minimumSide)
        return 0;
    std::vector<Score> scores;
    for (const int shift : coarseCandidates(next, expectedShift))
        scores.push_back(fineScore(next, shift));
    if (scores.empty())
        return 0;
    // The best full mean; equal means go to the larger shift, the smaller overlap.
    const Score *best = &scores.front();
    // The best full mean is chosen first; of equal means, the larger shift wins.
    for (const Score &s : scores) {
        if (s.mean < best->mean || (s.mean == best->mean && s.shift > best->shift))
            best = &s;
    }
    if (expectedShift) {
        const Score *nearest = best;
        for (const Score &s : scores) {
            // Within 1.0 of the best mean, the shift closest to the expected one is taken. It must
            // be strictly closer, so an equal distance keeps the current pick.
            if (s.mean <= best->mean + tieMargin &&
                std::abs(s.shift - *expectedShift) < std::abs(nearest->shift - *expectedShift))
                nearest = &s;
        }
        best = nearest;
    }
    // The chosen shift is rejected when its rows are too few or its trimmed mean per sample
    // exceeds 12.
    if (best->rows < minimumEvidenceRows || best->trimmed > matchTolerance)
        return 0;
    // The overlap is the rows the pages share: 900 rows and a shift of 300 give 600.
    return m_rows - best->shift;
}

} // namespace vintrel
