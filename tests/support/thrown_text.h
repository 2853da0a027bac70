#pragma once

#include <string>

#include "platform/kscommon/exception.h"

namespace zvtest
{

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

// "code message" of the CException that action throws, or "no exception".
template <typename Action> std::string thrownException(Action action)
{
    try {
        action();
    } catch (const CException& e) {
        return std::to_string(e.obtenerCodigo()) + " " + e.obtenerDescripcion();
    }
    return "no exception";
}

} // namespace zvtest
