/*
 * Frees a widget tree by destroying all descendants before the root.
 */
#include "gui/widget_tree.h"

#include "gui/widget.h"

void SWidgetTreeDeleter::operator()(CWidget* root) const
{
    root->destroyAllWidgets();
    delete root;
}
