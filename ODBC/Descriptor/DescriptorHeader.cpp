/*
 * Stores the header fields of a descriptor and moves them in and out of untyped buffers by field
 * code. SetField and GetField are two switches over the same codes: numbers pass through Read and
 * Write at the member's own width, while pointer fields are kept as bare addresses. A code that a
 * switch does not know raises an internal exception, so callers sort out header fields from record
 * fields first.
 */
#include "ODBC/DescriptorHeader.h"

#include "DescriptorFieldIO.h"
#include "ODBC/ODBCInternalException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"

#include <sqlext.h>


namespace Tavro {
namespace ODBC {

using DescriptorFieldIO::Read;
using DescriptorFieldIO::Write;
using Support::tavro_wstring;

DescriptorHeader::DescriptorHeader()
    : m_allocType(SQL_DESC_ALLOC_AUTO),
      m_arrayStatusPtr(nullptr),
      m_count(0),
      m_arraySize(1),
      m_bindOffsetPtr(nullptr),
      m_bindType(SQL_BIND_BY_COLUMN),
      m_rowsProcessedPtr(nullptr)
{
}

// For the numeric fields in_value points at the number and must be readable for its full width:
// eight bytes for the array size and bind type, two for the count.
void DescriptorHeader::SetField(int16_t in_field, void* in_value)
{
    switch (in_field)
    {
    case SQL_DESC_ARRAY_SIZE:
        m_arraySize = Read<uint64_t>(in_value);
        return;
    case SQL_DESC_BIND_TYPE:
        m_bindType = Read<uint64_t>(in_value);
        return;
    case SQL_DESC_ARRAY_STATUS_PTR:
        // For the pointer fields in_value is itself the value: the address is stored, not read
        // through, and null is accepted.
        m_arrayStatusPtr = in_value;
        return;
    case SQL_DESC_BIND_OFFSET_PTR:
        m_bindOffsetPtr = in_value;
        return;
    case SQL_DESC_ROWS_PROCESSED_PTR:
        m_rowsProcessedPtr = in_value;
        return;
    case SQL_DESC_COUNT:
    {
        const int16_t count = Read<int16_t>(in_value);
        // Tested before the assignment, so a refused count such as -1 leaves the old one in place.
        // Zero is accepted.
        if (count < 0)
        {
            TAVROTHROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX, Support::SUPPORT_ERROR,
                                               tavro_wstring(L"IllegalArgument")));
        }
        m_count = count;
        return;
    }
    // The allocation type can be read through GetField but not set through here.
    case SQL_DESC_ALLOC_TYPE:
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"CannotSetDescAllocType")));
    default:
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidDescFieldIdent")));
    }
}

// Either output may be null, because Write skips what it is not given; asking for the length alone
// gives the width, for example 2 for the count.
void DescriptorHeader::GetField(int16_t in_field, void* out_value, int32_t* out_length) const
{
    switch (in_field)
    {
    case SQL_DESC_ARRAY_SIZE:
        Write(m_arraySize, out_value, out_length);
        return;
    case SQL_DESC_BIND_TYPE:
        Write(m_bindType, out_value, out_length);
        return;
    case SQL_DESC_ARRAY_STATUS_PTR:
        Write(m_arrayStatusPtr, out_value, out_length);
        return;
    case SQL_DESC_BIND_OFFSET_PTR:
        Write(m_bindOffsetPtr, out_value, out_length);
        return;
    case SQL_DESC_ROWS_PROCESSED_PTR:
        Write(m_rowsProcessedPtr, out_value, out_length);
        return;
    case SQL_DESC_COUNT:
        Write(m_count, out_value, out_length);
        return;
    case SQL_DESC_ALLOC_TYPE:
        Write(m_allocType, out_value, out_length);
        return;
    default:
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidDescFieldIdent")));
    }
}

} // namespace ODBC
} // namespace Tavro
