#pragma once

#include <string>

namespace zvtest
{

// Sets an environment variable for the life of the object (programs started
// meanwhile inherit it), then puts back what was there, or nothing.
class CScopedEnv
{
public:
    CScopedEnv(const std::string& name, const std::string& value);
    ~CScopedEnv();
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had;
    std::string m_before;
};

} // namespace zvtest
