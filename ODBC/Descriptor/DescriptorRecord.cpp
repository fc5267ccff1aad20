/*
 * Keeps a descriptor record's verbose type, datetime or interval subcode and concise type in step,
 * and checks that they fit together. SetType works from the verbose type towards the concise one;
 * SetTypeAndIntervalCode works the other way. CheckConsistency then judges the whole set together
 * with the type's metadata. What counts as a legal type depends on the SQL and C type utilities
 * taken from the connection, so custom types of a driver can pass.
 */
#include "ODBC/DescriptorRecord.h"

#include "DSI/IConnection.h"
#include "ODBC/DescriptorHelper.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TypeMetadata.h"

#include <sqlext.h>

namespace Tavro {
namespace ODBC {

using Support::ErrorException;
using Support::tavro_wstring;

namespace {

[[noreturn]] void RaiseInconsistent(const wchar_t* in_key)
{
    TAVROTHROW(ErrorException(Support::DIAG_INCONSISTENT_DSCPTR_INFO, Support::ODBC_ERROR, tavro_wstring(in_key)));
}

} // namespace

// The connection is used at once and must not be null.
DescriptorRecord::DescriptorRecord(DSI::IConnection* in_connection, int16_t in_verboseType, int16_t in_intervalCode)
    : m_verboseType(in_verboseType),
      m_intervalCode(in_intervalCode),
      m_connection(in_connection),
      m_sqlUtilities(in_connection->GetSqlDataTypeUtilities()),
      m_cUtilities(in_connection->GetSqlCDataTypeUtilities())
{
}

DescriptorRecord::~DescriptorRecord() = default;

// A datetime or interval type needs m_intervalCode to be set beforehand: with code 3, SQL_DATETIME
// leads to SQL_TYPE_TIMESTAMP (93). The checks here come before the first change, so a type
// refused by them leaves the record as it was.
bool DescriptorRecord::SetType(int16_t in_type)
{
    if (SQL_INTERVAL == in_type)
    {
        if (!DescriptorHelper::IsIntervalCode(m_intervalCode))
        {
            RaiseInconsistent(L"InvalidIntervalCode");
        }
        return SetConciseType(DescriptorHelper::GetConciseTypeForIntervalSubcode(m_intervalCode));
    }
    if (SQL_DATETIME == in_type)
    {
        if (!DescriptorHelper::IsDatetimeCode(m_intervalCode))
        {
            RaiseInconsistent(L"InvalidDatetimeCodeIdent");
        }
        return SetConciseType(DescriptorHelper::GetConciseTypeForDatetimeSubcode(m_intervalCode));
    }
    if (!IsLegalGeneralType(in_type))
    {
        RaiseInconsistent(L"IllegalDescType");
    }
    // For other types the verbose and concise types are the same number, so one value serves for
    // both.
    m_verboseType = in_type;
    return SetConciseType(in_type);
}

// Splits a concise type into its two parts: 93 gives SQL_DATETIME with code 3, while SQL_INTEGER
// gives itself with code 0. Both members must change together, or an old subcode would stay beside
// a new type.
void DescriptorRecord::SetTypeAndIntervalCode(int16_t in_conciseType)
{
    m_verboseType = DescriptorHelper::GetDescTypeFromConciseType(in_conciseType);
    m_intervalCode = DescriptorHelper::GetIntervalCodeFromConciseType(in_conciseType);
}

bool DescriptorRecord::IsLegalConciseType(int16_t in_type) const
{
    return IsLegalGeneralType(in_type) || m_sqlUtilities->IsDatetimeType(in_type) ||
           m_sqlUtilities->IsIntervalType(in_type) || m_cUtilities->IsSupportedCustomType(in_type) ||
           m_sqlUtilities->IsSupportedCustomType(in_type);
}

// Changes nothing in the record. in_conciseType and in_metadata should describe the same type, as
// the metadata is checked by itself.
void DescriptorRecord::CheckConsistency(int16_t in_conciseType, const Support::TypeMetadata& in_metadata) const
{
    const int16_t type = m_verboseType;
    // SQL_DATETIME and SQL_INTERVAL pass when the concise type belongs to the same family; a
    // verbose interval over a concise date is refused.
    const bool typeAcceptable = IsLegalGeneralType(type) || m_cUtilities->IsSupportedCustomType(type) ||
                                m_sqlUtilities->IsSupportedCustomType(type) ||
                                ((SQL_INTERVAL == type) && m_sqlUtilities->IsIntervalType(in_conciseType)) ||
                                ((SQL_DATETIME == type) && m_sqlUtilities->IsDatetimeType(in_conciseType));
    if (!typeAcceptable)
    {
        RaiseInconsistent(L"IllegalDescType");
    }
    if (!IsLegalConciseType(in_conciseType))
    {
        RaiseInconsistent(L"IllegalDescConciseType");
    }
    if ((SQL_INTERVAL == type) && !DescriptorHelper::IsIntervalCode(m_intervalCode))
    {
        RaiseInconsistent(L"InvalidIntervalCode");
    }
    if ((SQL_DATETIME == type) && !DescriptorHelper::IsDatetimeCode(m_intervalCode))
    {
        RaiseInconsistent(L"InvalidDatetimeCodeIdent");
    }
    // The metadata's own failure keeps its component and message; only the
    // state says what kind of descriptor problem it is.
    try
    {
        in_metadata.CheckValidity();
    }
    catch (const Support::BadPrecisionException& e)
    {
        // Precision and scale faults get a state of their own, apart from the general
        // inconsistency used for the other metadata failures.
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_PRECISION_OR_SCALE, e.GetLocalizableDiagnostic()));
    }
    catch (const Support::BadScaleException& e)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INVALID_PRECISION_OR_SCALE, e.GetLocalizableDiagnostic()));
    }
    catch (const Support::BadTypeMetadataException& e)
    {
        TAVROTHROW(ErrorException(Support::DIAG_INCONSISTENT_DSCPTR_INFO, e.GetLocalizableDiagnostic()));
    }
}

} // namespace ODBC
} // namespace Tavro
