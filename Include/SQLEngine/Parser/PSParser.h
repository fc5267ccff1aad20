#pragma once

#include "SQLEngine/Parser/PSRootParseNode.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace DSI {
class IConnection;
} // namespace DSI

namespace SQLEngine {

// The SQL parser's entry point.
class PSParser
{
public:
    // The parse tree of the text, owned by the caller. With in_skipLimits the
    // parser neither reads nor checks the connection's limits. Syntax errors
    // are raised. No grammar is built yet: every text raises
    // SE_ERR_OPT_FEAT_NOT_IMPL, so a driver sends such text as written.
    static Support::AutoPtr<PSRootParseNode> Parse(DSI::IConnection* in_connection,
                                                   const Support::tavro_wstring& in_sql, bool in_skipLimits);
};

} // namespace SQLEngine
} // namespace Tavro
