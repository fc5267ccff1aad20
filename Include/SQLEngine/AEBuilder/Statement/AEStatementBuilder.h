#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// The base of the statement builders.
using AEStatementBuilderBase = AEBuilderBaseT<AEStatement>;

// Builds the statement node for the root of a parse tree, in a new topmost
// query scope of the data engine. The statement kinds are not built yet:
// every parse tree is refused with SE_ERR_OPT_FEAT_NOT_IMPL, so that the
// data engine sends the statement to the server as written.
class AEStatementBuilder : public AEStatementBuilderBase
{
public:
    // The engine is not owned and must outlive the builder.
    explicit AEStatementBuilder(DSIExtSqlDataEngine* in_dataEngine);
    ~AEStatementBuilder() override;

protected:
    [[noreturn]] void DefaultVisit(PSParseNode* in_node) override;

private:
    DSIExtSqlDataEngine* m_dataEngine;
};

} // namespace SQLEngine
} // namespace Tavro
