#include "SQLEngine/AEBuilder/Statement/AEStatementBuilder.h"

namespace Tavro {
namespace SQLEngine {

AEStatementBuilder::AEStatementBuilder(DSIExtSqlDataEngine* in_dataEngine) : m_dataEngine(in_dataEngine)
{
    if (nullptr == m_dataEngine)
    {
        SETHROW_INVALID_ARG_IN("AEBuilder/Statement/AEStatementBuilder");
    }
}

AEStatementBuilder::~AEStatementBuilder() = default;

void AEStatementBuilder::DefaultVisit(PSParseNode*)
{
    SETHROW(SE_ERR_OPT_FEAT_NOT_IMPL);
}

} // namespace SQLEngine
} // namespace Tavro
