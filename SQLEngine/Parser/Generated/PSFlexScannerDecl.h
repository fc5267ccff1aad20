#pragma once

// The scanner's entry as the grammar calls it: the next token's code (0 or
// below at the end of the input), its text for tokens that carry one, and
// its columns.

#include "PSBisonParser.h"

namespace Tavro {
namespace SQLEngine {
class PSAbstractParseTreeBuilder;
class PSLimitChecker;
} // namespace SQLEngine
} // namespace Tavro

int PSFlexlex(PSBISONSTYPE* out_value, PSBISONLTYPE* io_location, void* in_scanner,
              Tavro::SQLEngine::PSAbstractParseTreeBuilder* in_builder, Tavro::SQLEngine::PSLimitChecker* in_checker);

static_assert(T_INVALID_CHAR == 258, "named tokens start after the single bytes");
static_assert(T_YEAR == 410, "named tokens in their fixed order");
