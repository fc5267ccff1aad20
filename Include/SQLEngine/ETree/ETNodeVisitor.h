#pragma once

#include "SQLEngine/ETree/ETNodeClasses.h"

namespace Tavro {
namespace SQLEngine {

// The double-dispatch base of the execution tree: a node's AcceptVisitor
// calls the operation named after its class (a typed member of a family
// calls its family's). Every operation of the base hands its node to
// DefaultVisit, so a visitor overrides only the kinds it treats apart.
class ETNodeVisitor
{
public:
    virtual ~ETNodeVisitor();

#define ET_DECLARE_VISIT(cls, operation) virtual void operation(cls* in_node);
#define ET_DECLARE_VISIT_OF_NODE(value, enumerator, cls, operation) ET_DECLARE_VISIT(cls, operation)
    ET_NODE_LIST(ET_DECLARE_VISIT_OF_NODE, ET_NODE_LIST_SKIP_TYPE, ET_DECLARE_VISIT)
#undef ET_DECLARE_VISIT_OF_NODE
#undef ET_DECLARE_VISIT

    virtual void DefaultVisit(ETNode* in_node) = 0;
};

} // namespace SQLEngine
} // namespace Tavro
