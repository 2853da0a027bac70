#pragma once

#include <memory>

#include "gui/widget.h"

// Deletes a whole widget tree: a widget does not delete its children itself.
struct SWidgetTreeDeleter {
    void operator()(CWidget* widget) const
    {
        widget->destroyAllWidgets();
        delete widget;
    }
};

// The owner of a widget tree (a built GUI file, a sprite widget).
typedef std::unique_ptr<CWidget, SWidgetTreeDeleter> WidgetTreePtr;
