#pragma once

#include <string>

namespace zvtest
{

// The options of a small loadable world: 1000 x 800, gravity (0, 10).
const char* const WORLD_OPTIONS = "<options><size w=\"1000\" h=\"800\" /><gravity x=\"0\" y=\"10\" />"
                                  "<simulation time_factor=\"1\" /><name>Test</name><desc>A test world</desc>"
                                  "</options>";
// A start point at (100, 100) and a finish point at (900, 100).
const char* const WORLD_POINTS = "<start><position x=\"100\" y=\"100\" /></start>"
                                 "<finish><position x=\"900\" y=\"100\" /></finish>";

// A world file's text from its parts.
inline std::string worldText(const std::string& entities = WORLD_POINTS, const std::string& passengers = "",
                             const std::string& options = WORLD_OPTIONS, const std::string& extra = "")
{
    return "<world>" + options + "<passengers>" + passengers + "</passengers>" + extra + "<entities>" + entities +
           "</entities></world>";
}

} // namespace zvtest
