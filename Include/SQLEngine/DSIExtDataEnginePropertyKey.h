#pragma once

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The switches of the SQL engine, held by the data engine and frozen into
// each statement's data-engine context. A switch holds "Y" when on.
enum DSIExtDataEnginePropertyKey : int32_t
{
    DSIEXT_ENGINE_EMPTY_STRING_IS_NULL = 0,
    // 1 and 13 to 16 have no default and no meaning to the engine: a driver
    // may keep values of its own under them.
    DSIEXT_ENGINE_DRIVER_KEY_1 = 1,
    DSIEXT_ENGINE_RESULT_CACHING = 2,
    DSIEXT_ENGINE_OPTIMIZE_TREE = 3,
    // An unsigned 32-bit mask of tree dumps (see the DSIEXT_TREE_LOG_* bits).
    DSIEXT_ENGINE_TREE_LOG_MASK = 4,
    DSIEXT_ENGINE_COALESCE_GROUP_BY = 5,
    DSIEXT_ENGINE_SKIP_PARSER_LIMITS = 6,
    DSIEXT_ENGINE_LOG_PARSE_TREE = 7,
    DSIEXT_ENGINE_LOG_EXECUTION_TREE = 8,
    DSIEXT_ENGINE_USE_INDEXES = 9,
    DSIEXT_ENGINE_INDEX_SELECTION = 10,
    DSIEXT_ENGINE_PARAM_LENGTH_FROM_LITERAL_LIMITS = 11,
    DSIEXT_ENGINE_CONTINUE_AFTER_PARAM_SET_ERROR = 12,
    DSIEXT_ENGINE_DRIVER_KEY_13 = 13,
    DSIEXT_ENGINE_DRIVER_KEY_14 = 14,
    DSIEXT_ENGINE_DRIVER_KEY_15 = 15,
    DSIEXT_ENGINE_DRIVER_KEY_16 = 16,
    DSIEXT_ENGINE_POWER_DOUBLE_EXPONENT = 17,
    DSIEXT_ENGINE_PUSH_PARAMS_DURING_EXECUTE = 18
};

// Bits of DSIEXT_ENGINE_TREE_LOG_MASK.
constexpr uint32_t DSIEXT_TREE_LOG_PRE_OPTIMIZE = 0x1;
constexpr uint32_t DSIEXT_TREE_LOG_AFTER_REORDER = 0x2;
constexpr uint32_t DSIEXT_TREE_LOG_AFTER_FILTER_OPTIMIZATION = 0x4;
constexpr uint32_t DSIEXT_TREE_LOG_AFTER_PASSDOWN = 0x8;
constexpr uint32_t DSIEXT_TREE_LOG_AFTER_DE_MORGAN = 0x10;
constexpr uint32_t DSIEXT_TREE_LOG_GRAPHVIZ = 0x20;
constexpr uint32_t DSIEXT_TREE_LOG_AFTER_SIMPLIFICATION = 0x40;

} // namespace SQLEngine
} // namespace Tavro
