/*
 * Defines the counter that drawables take their ids from.
 */
#include "media/drawable.h"

int IDrawable::ms_ids = 0;
