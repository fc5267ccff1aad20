#include "SQLEngine/AETree/Relational/AETableConstructor.h"

#include "SQLEngine/SESqlEngineException.h"


namespace Tavro {
namespace SQLEngine {

namespace {

const char* const TABLE_CONSTRUCTOR_SOURCE_PATH = "AETree/Relational/AETableConstructor";

} // namespace

AETableConstructor::AETableConstructor(Support::AutoPtr<AEValueList> in_row) : AETableConstructorRow(std::move(in_row))
{
    CheckColumnCount(GetOperand()->GetChildCount());
}

AE_DEFINE_NODE_OPERATIONS(AETableConstructor, AE_NT_RX_TABLECONSTRUCTOR, VisitTableConstructor)

uint16_t AETableConstructor::GetColumnCount() const
{
    return static_cast<uint16_t>(GetOperand()->GetChildCount());
}

DSI::IColumn* AETableConstructor::GetColumn(uint16_t in_index) const
{
    if (in_index >= GetColumnCount())
    {
        SETHROW_INVALID_ARG_IN(TABLE_CONSTRUCTOR_SOURCE_PATH);
    }
    return GetOperand()->GetChild(in_index);
}

void AETableConstructor::SetDataNeeded(uint16_t, bool) {}

} // namespace SQLEngine
} // namespace Tavro
