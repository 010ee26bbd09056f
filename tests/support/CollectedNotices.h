#pragma once

#include "Foundation/FileNotices.h"

#include <QString>

#include <vector>

namespace vintrel::testing {

// Listens to fileNotices for the length of a scope, starting from a clean slate.
class CollectedNotices {
public:
    CollectedNotices()
    {
        fileNotices::resetForTesting();
        fileNotices::listen([this](const QString &message) { m_messages.push_back(message); });
    }
    ~CollectedNotices() { fileNotices::resetForTesting(); }
    CollectedNotices(const CollectedNotices &) = delete;
    CollectedNotices &operator=(const CollectedNotices &) = delete;

    const std::vector<QString> &messages() const { return m_messages; }

private:
    std::vector<QString> m_messages;
};

} // namespace vintrel::testing
