#include "SQLEngine/Parser/PSParser.h"

#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

Support::AutoPtr<PSRootParseNode> PSParser::Parse(DSI::IConnection* in_connection,
                                                  const Support::tavro_wstring& in_sql, bool in_skipLimits)
{
    TAVRO_ASSERT(in_connection);
    PSNonTerminalParseNode::InitializeMaps();
    // Vendor escapes are always read here.
    PSLimitChecker checker(in_connection, true, in_skipLimits);
    PSParseTreeBuilder builder(*in_connection, checker, in_sql);
    return builder.BuildParseTree();
}

} // namespace SQLEngine
} // namespace Tavro
