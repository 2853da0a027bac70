#pragma once

#include <string>

namespace zvtest {

// The std::string that action throws, or "(nothing thrown)".
template <typename Action> std::string thrownText(Action action)
{
    try {
        action();
    } catch (const std::string& text) {
        return text;
    }
    return "(nothing thrown)";
}

} // namespace zvtest
