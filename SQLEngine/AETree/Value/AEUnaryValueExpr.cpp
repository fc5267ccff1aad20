#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

#include "DSI/ICollation.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AETree/Value/AEUnaryValueExpr";

} // namespace

AEValueExpr& AEUnaryValueExpr::Operand(const char* in_operation) const
{
    AEValueExpr* operand = GetOperand();
    if (nullptr == operand)
    {
        SETHROW_INVALID_OPR_IN(in_operation, SOURCE_PATH);
    }
    return *operand;
}

DSI::DSISearchable AEUnaryValueExpr::GetSearchable() { return Operand("GetSearchable").GetSearchable(); }
uint32_t AEUnaryValueExpr::GetColumnSize() { return Operand("GetColumnSize").GetColumnSize(); }
bool AEUnaryValueExpr::IsAutoUnique() { return Operand("IsAutoUnique").IsAutoUnique(); }
bool AEUnaryValueExpr::IsCaseSensitive() { return Operand("IsCaseSensitive").IsCaseSensitive(); }
DSI::DSINullable AEUnaryValueExpr::IsNullable() { return Operand("IsNullable").IsNullable(); }

DSI::DSICollatingCoercibility AEUnaryValueExpr::GetCollatingCoercibility()
{
    return Operand("GetCollatingCoercibility").GetCollatingCoercibility();
}

Support::SharedPtr<DSI::ICollation> AEUnaryValueExpr::GetCollation() { return Operand("GetCollation").GetCollation(); }
Support::SqlTypeMetadata* AEUnaryValueExpr::GetMetadata() { return Operand("GetMetadata").GetMetadata(); }

DSI::DSIColumnMetadata* AEUnaryValueExpr::GetColumnMetadata()
{
    return Operand("GetColumnMetadata").GetColumnMetadata();
}

} // namespace SQLEngine
} // namespace Tavro
