// The server dialect's literals, inlined parameter values and INSERT with
// the rows of parameter sets.
#include "sqlizer_dialect_testing.h"

#include <gtest/gtest.h>

using namespace DialectTesting;

namespace {

} // namespace
