/*
 * Implements the literal node for SQL intervals. The constructor turns the literal kind into an
 * interval SQL type and sets both precisions on it, while the text is kept as given. IntervalKind
 * is the common gate: construction, logging and the column size go through it, and a kind that is
 * not an interval raises.
 */
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"

#include "AELiteralKinds.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AETree/Value/AEIntervalLiteral";

// Find returns a pointer that is followed without a test, so the interval check has to come first.
const AELiteralKinds::Kind& IntervalKind(PSLiteralType in_kind)
{
    if (!AELiteralKinds::IsInterval(in_kind))
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return *AELiteralKinds::Find(in_kind);
}

} // namespace

AEIntervalLiteral::AEIntervalLiteral(PSLiteralType in_literalType, const tavro_wstring& in_value,
                                     uint32_t in_leadingPrecision, uint32_t in_fractionalPrecision)
    : m_literalType(in_literalType), m_value(in_value)
{
    if (in_value.IsNull() || in_value.IsEmpty())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            IntervalKind(in_literalType).m_intervalSqlType, false, Support::TDW_BUFFER_OWNED);
    // For an interval type this field holds the leading precision, not a text length.
    type->SetLengthOrIntervalPrecision(in_leadingPrecision);
    // The fractional seconds precision is a 16-bit field of the type.
    type->SetPrecision(static_cast<int16_t>(in_fractionalPrecision));
    SetMetadata(std::move(type));
}

void AEIntervalLiteral::InitializeColumnMetadata(DSI::DSIColumnMetadata& io_columnMetadata)
{
    // The same coercibility, 0, is given to AELiteral columns.
    io_columnMetadata.m_collatingCoercibility = static_cast<DSI::DSICollatingCoercibility>(0);
}


AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEIntervalLiteral, AE_NT_VX_INTERVALLITERAL, VisitIntervalLiteral)

tavro_wstring AEIntervalLiteral::GetLogString() const
{
    return tavro_wstring("AEIntervalLiteral: ") + m_value + tavro_wstring("; ") +
           tavro_wstring(IntervalKind(m_literalType).m_logText);
}

bool AEIntervalLiteral::IsEqual(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    return (AE_NT_VX_INTERVALLITERAL == in_another->GetNodeType()) &&
           IsEqualComprehensive(static_cast<const AEIntervalLiteral*>(in_another));
}

bool AEIntervalLiteral::IsEqualComprehensive(const AEIntervalLiteral* in_another) const
{
    TAVRO_ASSERT(in_another);
    // The texts are compared as written, so two spellings of the same interval are not equal; the
    // precisions are not compared.
    return (m_literalType == in_another->m_literalType) && AELiteralKinds::IsInterval(m_literalType) &&
           (m_value == in_another->m_value);
}

uint32_t AEIntervalLiteral::GetColumnSize()
{
    // Called for its check alone; the size itself comes from the base class.
    IntervalKind(m_literalType);
    return AEValueExpr::GetColumnSize();
}

} // namespace SQLEngine
} // namespace Tavro
