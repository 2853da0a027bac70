#include "low/a.h"
#include "low/deep/d.h"
#include "tests/support/x.h"
