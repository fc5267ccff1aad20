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
    // parser checks no limit of the connection but the identifier length.
    // Syntax errors raise PSParserException "ParsingFailure" with the
    // grammar's text and the statement marked where it went wrong.
    static Support::AutoPtr<PSRootParseNode> Parse(DSI::IConnection* in_connection,
                                                   const Support::tavro_wstring& in_sql, bool in_skipLimits);
};

} // namespace SQLEngine
} // namespace Tavro
