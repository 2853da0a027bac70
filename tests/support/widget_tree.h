#pragma once

#include <memory>

#include "gui/widget.h"

namespace zvtest
{

// Deletes a whole widget tree: a widget does not delete its children itself.
struct TreeDeleter {
    void operator()(CWidget* w) const
    {
        w->destroyAllWidgets();
        delete w;
    }
};
typedef std::unique_ptr<CWidget, TreeDeleter> Tree;

} // namespace zvtest
