/*
 * Gives the widget tree's deleter and pointer types short names.
 */
#pragma once

#include "gui/widget_tree.h"

namespace zvtest
{

typedef SWidgetTreeDeleter TreeDeleter;
typedef WidgetTreePtr Tree;

} // namespace zvtest
