#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

class PSParseNode;
class PSRootParseNode;

// A writer of parse trees as SQL text.
class ISqlGenerator
{
public:
    virtual ~ISqlGenerator() = default;

    // The text of the statement given to SetRootNode.
    virtual Support::tavro_wstring GenerateSqlStatement() = 0;

    // The parsed statement, borrowed: it must outlive the calls that read it.
    virtual void SetRootNode(PSRootParseNode* in_root) = 0;

    // The text of any node the writer knows: a statement, a query, an
    // expression, a predicate.
    virtual Support::tavro_wstring GenerateSqlFragment(PSParseNode* in_node) = 0;

    // The text of a query statement node.
    virtual Support::tavro_wstring GenerateSqlStatement(PSParseNode* in_node) = 0;
};

} // namespace SQLEngine
} // namespace Tavro
