// VoidPtrConverter is header-only: its readers are single casts that callers
// want inlined. This file keeps the header compiled on its own.
#include "Support/VoidPtrConverter.h"
