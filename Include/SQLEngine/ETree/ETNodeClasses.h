#pragma once

#include "SQLEngine/ETree/ETNodeTypeList.h"

namespace Tavro {
namespace SQLEngine {

// Every node class the visitor names. The classes of the other node types
// are visited through another row's operation and declare themselves (the
// DISTINCT aggregates are a class template).
class ETNode;
#define ET_FORWARD_DECLARE_CLASS(cls, operation) class cls;
#define ET_FORWARD_DECLARE_NODE(value, enumerator, cls, operation) ET_FORWARD_DECLARE_CLASS(cls, operation)
ET_NODE_LIST(ET_FORWARD_DECLARE_NODE, ET_NODE_LIST_SKIP_TYPE, ET_FORWARD_DECLARE_CLASS)
#undef ET_FORWARD_DECLARE_NODE
#undef ET_FORWARD_DECLARE_CLASS

} // namespace SQLEngine
} // namespace Tavro
