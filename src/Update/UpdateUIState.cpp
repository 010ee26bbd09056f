/*
 * Builds the cases that carry a payload. Each factory starts from the private constructor, which
 * sets only the kind, and fills just the members its case carries. The other members stay empty,
 * so two states of the same case compare equal on them.
 */
#include "Update/UpdateUIState.h"

namespace vintrel {

UpdateUIState UpdateUIState::upToDate(const QString &current)
{
    UpdateUIState state(Kind::upToDate);
    state.m_current = current;
    return state;
}

UpdateUIState UpdateUIState::available(const QString &version, const QString &current,
                                       const QUrl &url, const std::optional<QString> &notes)
{
    UpdateUIState state(Kind::available);
    state.m_version = version;
    state.m_current = current;
    state.m_url = url;
    state.m_notes = notes;
    return state;
}

UpdateUIState UpdateUIState::downloading(const QString &version, double fraction)
{
    UpdateUIState state(Kind::downloading);
    state.m_version = version;
    // Stored as given, so equality compares the exact double that was passed.
    state.m_fraction = fraction;
    return state;
}

UpdateUIState UpdateUIState::installing(const QString &version)
{
    UpdateUIState state(Kind::installing);
    state.m_version = version;
    return state;
}

UpdateUIState UpdateUIState::failed(const QString &message)
{
    UpdateUIState state(Kind::failed);
    state.m_message = message;
    return state;
}

} // namespace vintrel
