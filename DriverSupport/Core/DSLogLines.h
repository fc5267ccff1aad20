// The lines of a driver-support operation: the class is public, since the
// OAuth layer writes its lines the same way under its own namespaces.
#pragma once

#include "DriverSupport/DSLogLines.h"
