#include "SQLEngine/AETree/Relational/AETableConstructor.h"

#include "SQLEngine/SESqlEngineException.h"

#include <limits>
#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const TABLE_CONSTRUCTOR_SOURCE_PATH = "AETree/Relational/AETableConstructor";
constexpr size_t MAX_COLUMN_COUNT = std::numeric_limits<uint16_t>::max();

} // namespace

AETableConstructor::AETableConstructor(Support::AutoPtr<AEValueList> in_row) : AETableConstructorRow(std::move(in_row))
{
    if (MAX_COLUMN_COUNT < GetOperand()->GetChildCount())
    {
        // A column count is 16 bits: a longer row would misdescribe the result.
        SETHROW(SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED, std::to_string(MAX_COLUMN_COUNT));
    }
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
