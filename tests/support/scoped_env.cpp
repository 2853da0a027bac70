/*
 * Overrides one environment variable and restores it, with m_had telling a variable that was unset
 * from one that was set but empty.
 */
#include "tests/support/scoped_env.h"

#include <cstdlib>

namespace zvtest
{

CScopedEnv::CScopedEnv(const std::string& name, const std::string& value) : m_name(name), m_had(false)
{
    if (const char* before = std::getenv(name.c_str())) {
        m_had = true;
        // Copied, since the setenv below may invalidate the pointer from getenv.
        m_before = before;
    }
    setenv(name.c_str(), value.c_str(), 1);
}

CScopedEnv::~CScopedEnv()
{
    if (m_had)
        setenv(m_name.c_str(), m_before.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

} // namespace zvtest
