#pragma once

#include "SQLEngine/ETree/ETNodeTypeList.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// The kind of an execution-tree node, as GetNodeType reports it.
enum ETNodeType : uint8_t
{
#define ET_NODE_TYPE_ENUMERATOR(value, enumerator, cls, operation) enumerator = value,
    ET_NODE_LIST(ET_NODE_TYPE_ENUMERATOR, ET_NODE_TYPE_ENUMERATOR, ET_NODE_LIST_SKIP_VISIT)
#undef ET_NODE_TYPE_ENUMERATOR
};

} // namespace SQLEngine
} // namespace Tavro
