#pragma once

#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtSqlDataEngine;
class PSParseNode;

// The tree builder's entry point.
class AEAetBuilder
{
public:
    // The algebraic tree of the parsed statement, owned by the caller; every
    // dynamic parameter is registered with the engine's context. Built by the
    // statement builder, which refuses every tree with SE_ERR_OPT_FEAT_NOT_IMPL
    // until the statement kinds are built.
    static Support::AutoPtr<AEStatement> Build(PSParseNode* in_root, DSIExtSqlDataEngine* in_dataEngine);
};

} // namespace SQLEngine
} // namespace Tavro
