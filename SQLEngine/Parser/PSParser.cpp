#include "SQLEngine/Parser/PSParser.h"

#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

Support::AutoPtr<PSRootParseNode> PSParser::Parse(DSI::IConnection*, const Support::tavro_wstring&, bool)
{
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
}

} // namespace SQLEngine
} // namespace Tavro
