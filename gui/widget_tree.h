#pragma once

#include <memory>

class CWidget;

// Deletes a whole widget tree: destroyAllWidgets, then the root. A widget's
// destructor leaves its children alone, so a plain delete would leak them.
struct SWidgetTreeDeleter {
    void operator()(CWidget* root) const;
};

// The owner of a widget tree: screen roots, the cursor, trees being built.
// A tree whose root is of a derived kind is a std::unique_ptr<Kind,
// SWidgetTreeDeleter>, which converts to this.
typedef std::unique_ptr<CWidget, SWidgetTreeDeleter> WidgetTreePtr;
