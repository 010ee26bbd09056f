/*
 * Saves whether the variable was set and what it held, and the destructor puts back that state
 * exactly, unset included.
 */
#pragma once

#include <QByteArray>

// Sets or clears an environment variable for the length of a scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_hadValue(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ScopedEnvironment(const char *name, std::nullptr_t)
        : m_name(name), m_hadValue(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // A set but empty variable differs from an unset one, so the flag decides here, not
        // whether m_old is empty.
        if (m_hadValue)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_hadValue;
    QByteArray m_old;
};
