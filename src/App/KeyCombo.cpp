#include "App/KeyCombo.h"

#include <QtEndian>

namespace vintrel {

QByteArray KeyCombo::storedBytes() const
{
    const std::uint64_t value = (std::uint64_t(keyCode) << 32) | modifiers;
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

std::optional<KeyCombo> KeyCombo::fromStoredBytes(const QByteArray &bytes)
{
    if (bytes.size() != 8)
        return std::nullopt;
    const auto value = qFromLittleEndian<std::uint64_t>(bytes.constData());
    return KeyCombo{std::uint32_t(value >> 32), std::uint32_t(value & 0xFFFFFFFFu)};
}

} // namespace vintrel
