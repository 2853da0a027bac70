#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include <tinyxml.h>

namespace zvtest
{

// The deepest element level of a parsed (or partly parsed) tree, found
// without recursion. TinyXML keeps every element it started, also when it
// then reports an error, so this is the depth its parser recursed to.
// Header only: fuzz targets use it too.
inline int elementDepth(const TiXmlNode& root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        for (const TiXmlElement* child = node->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            deepest = std::max(deepest, depth + 1);
            pending.emplace_back(child, depth + 1);
        }
    }
    return deepest;
}

} // namespace zvtest
