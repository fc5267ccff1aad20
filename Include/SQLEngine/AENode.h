#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

// The node kinds of the algebraic tree that the engine's interfaces pass
// around. The tree itself (children, visitors, the concrete nodes) comes with
// the tree builder; until then a node only names itself for the tree logs.
class AENode
{
public:
    virtual ~AENode();

    // The line a tree log writes for the node.
    virtual Support::tavro_wstring GetLogString() const = 0;
};

// A statement: the root of one tree.
class AEStatement : public AENode
{
};

// A value expression (column, literal, parameter, operator).
class AEValueExpr : public AENode
{
};

// A condition (filter, join condition).
class AEBooleanExpr : public AENode
{
};

// A relation (table, join, selection, projection).
class AERelationalExpr : public AENode
{
};

} // namespace SQLEngine
} // namespace Tavro
