/*
 * Builds the replacement columns and value holders of the schema-rowset adapters, and reads and
 * writes single values for them. A holder is made from a column's metadata, filled by the wrapped
 * result and then read through IntegerOf or IsYes; fixed-size outcomes go to the caller's data
 * through PutByte or PutUInt16. Both end in PutBytes, which copes with data that owns its buffer
 * and data that is attached to one. Between calls, the only changing state is a small per-thread
 * buffer.
 */
#include "SchemaValues.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/tavro_wstring.h"

#include <array>
#include <cstring>

namespace Tavro {
namespace DSI {
namespace SchemaValues {

namespace {

const Support::tavro_wstring YES(L"YES");

} // namespace

Support::AutoPtr<IColumn> MakeColumn(const wchar_t* in_name, int16_t in_sqlType, bool in_isUnsigned,
                                     int16_t in_nullable)
{
    Support::AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType, in_isUnsigned, Support::TDW_BUFFER_OWNED);
    Support::AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata());
    metadata->m_name = Support::tavro_wstring(in_name);
    metadata->m_label = metadata->m_name;
    metadata->m_autoUnique = false;
    metadata->m_caseSensitive = false;
    metadata->m_unnamed = false;
    metadata->m_nullable = static_cast<DSINullable>(in_nullable);
    metadata->m_searchable = DSI_PRED_NONE;
    metadata->m_updatable = DSI_READ_ONLY;
    // The column takes over both the type and the metadata, so neither pointer may be used after
    // this.
    return Support::AutoPtr<IColumn>(new DSIResultSetColumn(std::move(type), std::move(metadata)));
}

Support::AutoPtr<Support::SqlData> MakeHolder(IColumns& in_columns, uint16_t in_position)
{
    return Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
        in_columns.GetColumn(in_position)->GetMetadata());
}

int64_t IntegerOf(Support::SqlData& in_value)
{
    const void* bytes = in_value.GetBuffer();
    // The length picks the type, and the signed reads extend the sign: the 16-bit value 0xFFF7
    // gives -9, not 65527. Copying with memcpy makes no demand on the buffer's alignment.
    switch (in_value.GetLength())
    {
        case 1:
        {
            int8_t value = 0;
            std::memcpy(&value, bytes, sizeof value);
            return value;
        }
        case 2:
        {
            int16_t value = 0;
            std::memcpy(&value, bytes, sizeof value);
            return value;
        }
        case 4:
        {
            int32_t value = 0;
            std::memcpy(&value, bytes, sizeof value);
            return value;
        }
        case 8:
        {
            int64_t value = 0;
            std::memcpy(&value, bytes, sizeof value);
            return value;
        }
        default:
            Support::tavro_abort(__func__, __FILE__, __LINE__, "Not an integer of 1, 2, 4 or 8 bytes: %u",
                                 in_value.GetLength());
    }
}

bool IsYes(Support::SqlData& in_value)
{
    const Support::SqlTypeMetadata* type = in_value.GetMetadata();
    if (!type->IsAnyCharacterType())
    {
        // A flag that already is a boolean.
        return 0 != IntegerOf(in_value);
    }
    // The text is decoded by the column's own encoding first, so narrow and wide flags compare
    // alike.
    const Support::tavro_wstring text(static_cast<const char*>(in_value.GetBuffer()),
                                      static_cast<int32_t>(in_value.GetLength()), type->GetEncoding());
    return YES == text;
}

uint16_t OleDbTypeCode(int64_t in_sqlType, bool in_isSigned)
{
    // ODBC type codes can be negative, such as SQL_WVARCHAR at -9, so the narrowing must keep the
    // sign.
    return Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance()->GetDBTYPEForSQLType(
        static_cast<int16_t>(in_sqlType), in_isSigned);
}

void PutBytes(Support::SqlData& io_data, const void* in_bytes, uint32_t in_length)
{
    io_data.SetNull(false);
    // Attached data points at memory it does not own, so the value has to outlive this call.
    // in_bytes does not: PutByte and PutUInt16 pass the address of their own parameter.
    if (Support::TDW_BUFFER_ATTACHED == io_data.GetMetadata()->GetBufferOwnership())
    {
        // Valid until the next value this thread delivers.
        thread_local std::array<unsigned char, 8> s_value;
        TAVRO_ASSERT(in_length <= s_value.size());
        std::memcpy(s_value.data(), in_bytes, in_length);
        io_data.AttachBuffer(s_value.data(), in_length);
        return;
    }
    // The length is set before the buffer is asked for, so the copy goes to the buffer as
    // SetLength left it.
    io_data.SetLength(in_length);
    std::memcpy(io_data.GetBuffer(), in_bytes, in_length);
}

void PutByte(Support::SqlData& io_data, uint8_t in_value)
{
    PutBytes(io_data, &in_value, sizeof in_value);
}

void PutUInt16(Support::SqlData& io_data, uint16_t in_value)
{
    PutBytes(io_data, &in_value, sizeof in_value);
}

} // namespace SchemaValues
} // namespace DSI
} // namespace Tavro
