#pragma once

#include "Selftest/SelftestRecords.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <vector>

namespace vintrel {

// The document a self-test run hands out: whether it passed, when it started, how long it
// took and every case in run order.
class SelftestReport {
public:
    // `startedAt` is printed in UTC to whole seconds; `milliseconds` is the run's duration.
    SelftestReport(std::vector<SelftestCase> cases, QDateTime startedAt, std::int64_t milliseconds);

    // True when no case failed.
    bool ok() const { return failures() == 0; }
    int checks() const { return int(m_cases.size()); }
    int failures() const;
    const std::vector<SelftestCase> &cases() const { return m_cases; }
    const QDateTime &startedAt() const { return m_startedAt; }
    std::int64_t milliseconds() const { return m_milliseconds; }

    // UTF-8 JSON, without a final line feed: one member or element per line, two spaces per
    // level, " : " between a key and its value, keys in ascending order at every level. The
    // members are "at", "cases", "checks", "failures", "ms" and "ok"; a case lists "detail"
    // (only when it has one), "name" and "ok".
    QByteArray json() const;

    // The ISO 8601 internet date-time in UTC to whole seconds: "2026-03-01T09:05:07Z".
    static QString iso(const QDateTime &moment);

private:
    std::vector<SelftestCase> m_cases;
    QDateTime m_startedAt;
    std::int64_t m_milliseconds = 0;
};

} // namespace vintrel
