/*
 * Implements the NULL value node, which has no type from its surroundings and describes itself as
 * wide text of length one. The type is made on the first GetMetadata call and kept for later ones.
 */
#include "SQLEngine/AETree/Value/AENull.h"

#include "Support/EncodingInfo.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Tavro {
namespace SQLEngine {

AENull::AENull()
{
    SetIsNullValue(true);
}

void AENull::InitializeColumnMetadata(DSI::DSIColumnMetadata& io_columnMetadata)
{
    io_columnMetadata.m_collatingCoercibility = static_cast<DSI::DSICollatingCoercibility>(0);
}


// Only the base is copied: the new node makes its own type when first asked.
AENull::AENull(const AENull& in_other) : AETerminalExprT<AEValueExpr>(in_other) {}

AE_DEFINE_NODE_OPERATIONS(AENull, AE_NT_VX_NULL, VisitNull)

Support::SqlTypeMetadata* AENull::GetMetadata()
{
    if (m_nullTypeMetadata.IsNull())
    {
        m_nullTypeMetadata =
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                SQL_WCHAR, false, Support::TDW_BUFFER_OWNED);
        // The octet length is that of one code unit, for example 2 with a two-byte encoding.
        m_nullTypeMetadata->SetOctetLength(
            Support::EncodingInfo::GetNumBytesInCodeUnit(m_nullTypeMetadata->GetEncoding()));
        m_nullTypeMetadata->SetLengthOrIntervalPrecision(1);
    }
    return m_nullTypeMetadata.Get();
}

} // namespace SQLEngine
} // namespace Tavro
