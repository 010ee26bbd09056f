#pragma once

#include <QString>

#include <vector>

namespace vintrel {

// One named check of a self-test run and its outcome. An empty detail means the check gave
// none; the report then leaves the member out.
struct SelftestCase {
    QString name;
    bool ok = false;
    QString detail;

    friend bool operator==(const SelftestCase &, const SelftestCase &) = default;
};

// The cases of one run, in the order the checks were made. check() is the only way a case
// enters; nothing is removed or reordered.
class SelftestRecords {
public:
    void check(const QString &name, bool ok, const QString &detail = {})
    {
        m_cases.push_back({name, ok, detail});
    }

    const std::vector<SelftestCase> &cases() const { return m_cases; }

private:
    std::vector<SelftestCase> m_cases;
};

} // namespace vintrel
