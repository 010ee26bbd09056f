#pragma once

#include "Foundation/Image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vintrel {

// The pixels of one page of a scrolling capture that the comparisons read: every row, and in
// each row every `columnStep()`-th pixel from the left edge (at most 8 apart, closer on narrow
// pages), red, green and blue. Made once per page, then compared with the pages before and
// after it. Immutable; safe to share between threads.
class PageSamples {
public:
    // Pages this size or smaller, either way, are never searched for an overlap.
    static constexpr int minimumSide = 8;
    // Overlaps with fewer rows that show something are not believed.
    static constexpr int minimumEvidenceRows = 4;

    PageSamples() = default;
    explicit PageSamples(const Image &page);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int columnStep() const { return m_step; }

    // Whether `other` shows the same content in the same place: the two pages match at zero
    // shift over their whole width and height, but for a few samples (a blinking caret).
    // Pages of different sizes never do.
    bool showsSameAs(const PageSamples &other) const;

    // How many rows at the top of `next` repeat the bottom rows of this page, in pixel rows:
    // the page moved up by rows() - overlap. Every whole-row shift from 1 to rows() - 1 is
    // weighed, coarse to fine; rows blank on both sides do not count. 0 when the best shift
    // still differs beyond a small tolerance, when the pages differ in size, or when either
    // side is `minimumSide` pixels or less. `expectedShift`, when known, settles between
    // shifts that match equally well (repeating content); otherwise the smaller overlap wins.
    int overlapWith(const PageSamples &next, std::optional<int> expectedShift = {}) const;

private:
    struct Score {
        int shift = 0;
        double mean = 0;    // mean difference per sample over the compared rows
        double trimmed = 0; // the same without the worst quarter of rows (a fixed header)
        int rows = 0;       // rows compared
    };
    Score fineScore(const PageSamples &next, int shift) const;
    std::vector<int> coarseCandidates(const PageSamples &next, std::optional<int> expected) const;

    const uint32_t *row(int y) const { return m_pixels.data() + size_t(y) * size_t(m_columns); }
    const int32_t *profile(int y) const
    {
        return m_profiles.data() + size_t(y) * size_t(m_profileWidth);
    }

    int m_rows = 0;
    int m_columns = 0;
    int m_step = 1;
    int m_profileWidth = 0;
    std::vector<uint32_t> m_pixels;  // rows x columns samples, 0x00rrggbb
    std::vector<uint8_t> m_blank;    // per row: every sample the colour of its first
    std::vector<int32_t> m_profiles; // per row: the mean brightness of a few column blocks
};

} // namespace vintrel
