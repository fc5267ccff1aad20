/*
 * Answers a column listing with one row for each column of each table that passes the base class's
 * restrictions and filters. Move steps through the columns of the open table and, when they run
 * out, takes the next table from the base class and opens it. GetMetadata then writes one cell at
 * a time from the current column and its type. m_currentColumns is obtained from the table held in
 * m_currentTable, so the two are replaced and cleared together.
 */
#include "SQLEngine/DSIExtColumnsMetadataSource.h"

#include "MetadataCells.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

using DSI::DSIOutputMetadataColumnTag;
using Support::SqlData;
using Support::SqlTypeMetadata;
using Support::tavro_wstring;

namespace {

constexpr const char* SOURCE_CLASS = "DSIExtColumnsMetadataSource";

// Throws on a value that does not fit, so a size above 2147483647 becomes an error and not a
// negative length.
int32_t ToInt32(uint64_t in_value)
{
    return Support::tavro_number_cast_throw<int32_t>(in_value, __func__, __FILE__, __LINE__);
}

// The column's size in bytes as BUFFER_LENGTH reports it: wide text by the
// code-unit size of its own encoding.
int32_t BufferLength(DSI::IColumn& in_column, const SqlTypeMetadata& in_type)
{
    const uint64_t size = in_column.GetColumnSize();
    if (in_type.IsWideCharacterType())
    {
        // Ten characters give 20 bytes in an encoding of two-byte units and 40 in one of four-byte
        // units. The product is formed in 64 bits and narrowed afterwards, so that the cast sees
        // the true size.
        return ToInt32(size * Support::EncodingInfo::GetNumBytesInCodeUnit(in_type.GetEncoding()));
    }
    if (in_type.IsCharacterOrBinaryType())
    {
        return ToInt32(size);
    }
    // Fixed-size types take their byte count from the type; the column size plays no part.
    return ToInt32(in_type.GetOctetLength());
}

// CHAR_OCTET_LENGTH counts wide text in four-byte units whatever the
// column's encoding, as the catalog of the engine always has.
bool WriteCharOctetLength(DSI::IColumn& in_column, const SqlTypeMetadata& in_type, SqlData* io_data)
{
    const uint64_t size = in_column.GetColumnSize();
    if (in_type.IsWideCharacterType())
    {
        // The ten characters that give a BUFFER_LENGTH of 20 in two-byte units give 40 here.
        return Impl::WriteNumber<int32_t>(io_data, ToInt32(size * 4));
    }
    if (in_type.IsCharacterOrBinaryType())
    {
        return Impl::WriteNumber<int32_t>(io_data, ToInt32(size));
    }
    return Impl::WriteNull(io_data);
}

// The first matching test decides: a time of precision 3 gives 3, a DECIMAL(10,2) gives 2, an
// integer gives 0, and text gives null.
bool WriteDecimalDigits(const SqlTypeMetadata& in_type, SqlData* io_data)
{
    if (in_type.IsTimeType() || in_type.IsIntervalType())
    {
        return Impl::WriteNumber<int16_t>(io_data, in_type.GetPrecision());
    }
    if (in_type.IsExactNumericType())
    {
        return Impl::WriteNumber<int16_t>(io_data, in_type.GetScale());
    }
    if (in_type.IsIntegerType())
    {
        return Impl::WriteNumber<int16_t>(io_data, 0);
    }
    return Impl::WriteNull(io_data);
}

// Lists the columns that are null in every row. A tag missing both here and in the switch of
// GetMetadata makes that method throw.
bool IsNullTag(DSIOutputMetadataColumnTag in_tag)
{
    static const DSIOutputMetadataColumnTag s_nullTags[] = {
        DSI::DSI_REMARKS_COLUMN_TAG,
        DSI::DSI_COLUMN_DEF_COLUMN_TAG,
        DSI::DSI_COLUMN_HASDEFAULT_COLUMN_TAG,
        DSI::DSI_COLUMN_FLAGS_COLUMN_TAG,
        DSI::DSI_NUMERIC_PRECISION_COLUMN_TAG,
        DSI::DSI_NUMERIC_SCALE_COLUMN_TAG,
        DSI::DSI_DATETIME_PRECISION_COLUMN_TAG,
        DSI::DSI_CHARACTER_SET_CATALOG_COLUMN_TAG,
        DSI::DSI_CHARACTER_SET_SCHEMA_COLUMN_TAG,
        DSI::DSI_COLLATION_CATALOG_COLUMN_TAG,
        DSI::DSI_COLLATION_SCHEMA_COLUMN_TAG,
        DSI::DSI_COLLATION_NAME_COLUMN_TAG,
        DSI::DSI_DOMAIN_CATALOG_COLUMN_TAG,
        DSI::DSI_DOMAIN_SCHEMA_COLUMN_TAG,
        DSI::DSI_DOMAIN_NAME_COLUMN_TAG,
        DSI::DSI_CHARACTER_SET_NAME_COLUMN_TAG,
        DSI::DSI_GUID_COLUMN_TAG,
        DSI::DSI_TYPE_GUID_COLUMN_TAG,
        DSI::DSI_PROPID_COLUMN_TAG,
        DSI::DSI_CHARACTER_MAXIMUM_LENGTH_COLUMN_TAG,
    };
    for (const DSIOutputMetadataColumnTag tag : s_nullTags)
    {
        if (tag == in_tag)
        {
            return true;
        }
    }
    return false;
}

} // namespace

// The engine is checked inside the base initializer because its ODBC version is needed there,
// before m_dataEngine is set. The column index starts at -1 so that the first Move brings it to 0.
DSIExtColumnsMetadataSource::DSIExtColumnsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                         Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                                         DSIExtSqlDataEngine* in_dataEngine)
    : DSIExtPartiallyFilteredMetadataSource(in_restrictions, std::move(in_helper), DSI::DSI_TABLE_NAME_COLUMN_TAG,
                                            !Impl::RequireEngine(in_dataEngine)->IsODBCVersion3()),
      m_currentColumns(nullptr),
      m_currentColumn(-1),
      m_dataEngine(in_dataEngine)
{
}

DSIExtColumnsMetadataSource::~DSIExtColumnsMetadataSource() = default;

// Lets go of the column list before the table it came from. The walk over the tables is not
// rewound, so a later Move goes on with the table after the one closed here.
void DSIExtColumnsMetadataSource::CloseCursor()
{
    m_currentColumns = nullptr;
    m_currentTable = Support::SharedPtr<DSIExtResultSet>();
    m_currentColumn = -1;
}

bool DSIExtColumnsMetadataSource::Move(DSI::DSIDirection in_direction, int64_t)
{
    Impl::RequireMoveNext(in_direction);
    // On the first call there is no column list yet, which sends the loop below to the first
    // table.
    ++m_currentColumn;
    // A loop, not a call per table: many tables without columns (or that
    // cannot be opened) must not deepen the stack.
    while (!m_currentColumns || (m_currentColumn >= m_currentColumns->GetColumnCount()))
    {
        if (!GetNextProcedureOrTable())
        {
            return false;
        }
        // The index is reset only for a table that opened; after a failure m_currentColumns is
        // null and keeps the loop going. A table without columns also moves on, since 0 >= 0
        // holds.
        if (OpenCurrentTable())
        {
            m_currentColumn = 0;
        }
    }
    return true;
}

bool DSIExtColumnsMetadataSource::OpenCurrentTable()
{
    // The previous table is released before the next is opened, so this source holds at most one
    // at a time.
    m_currentColumns = nullptr;
    m_currentTable = Support::SharedPtr<DSIExtResultSet>();
    static const Impl::ObjectOpener s_opener{SOURCE_CLASS, "OpenTable", ", TABLE_OPEN_READ_ONLY", "TableName"};
    m_currentTable = Impl::OpenListedObject<DSIExtResultSet>(m_dataEngine->GetLog(), s_opener, m_currentIdentifier, [this] {
        return m_dataEngine->OpenTable(m_currentIdentifier.m_catalog, m_currentIdentifier.m_schema,
                                       m_currentIdentifier.m_name, TABLE_OPEN_READ_ONLY);
    });
    // Null means that this one table gave no result set; Move then skips it and the listing
    // continues.
    if (m_currentTable.IsNull())
    {
        return false;
    }
    m_currentColumns = m_currentTable->GetSelectColumns();
    return true;
}

// The return value tells whether more of the cell remains to be fetched. Only text cells use
// in_offset and in_maxSize; numbers are written whole.
bool DSIExtColumnsMetadataSource::GetMetadata(DSIOutputMetadataColumnTag in_tag, SqlData* io_data, int64_t in_offset,
                                              int64_t in_maxSize)
{
    bool moreData = false;
    if (Impl::WriteIdentifierCell(in_tag, DSI::DSI_TABLE_NAME_COLUMN_TAG, m_currentIdentifier.m_catalog,
                                  m_currentIdentifier.m_schema, m_currentIdentifier.m_name, io_data, in_offset,
                                  in_maxSize, moreData))
    {
        return moreData;
    }
    // Answered from the tag alone, before the current column is touched.
    if (IsNullTag(in_tag))
    {
        return Impl::WriteNull(io_data);
    }
    // From here on a current column is needed, so the last Move must have returned true.
    TAVRO_ASSERT((0 <= m_currentColumn) && m_currentColumns);
    DSI::IColumn* column = m_currentColumns->GetColumn(static_cast<uint16_t>(m_currentColumn));
    const SqlTypeMetadata& type = *column->GetMetadata();
    const int16_t sqlType = type.GetSqlType();
    // The result here says whether the tag was handled, not whether data remains, hence the plain
    // false.
    if (Impl::WriteTypeCell(in_tag, type, io_data))
    {
        return false;
    }
    switch (in_tag)
    {
    case DSI::DSI_COLUMN_NAME_COLUMN_TAG:
    {
        tavro_wstring name;
        column->GetName(name);
        return Impl::WriteText(name, io_data, in_offset, in_maxSize);
    }
    case DSI::DSI_DATA_TYPE_COLUMN_TAG:
        // Only DATA_TYPE is adapted to the ODBC version of the application; sqlType itself stays
        // as the column reports it.
        return Impl::WriteNumber<int16_t>(io_data, NormalizeDatetimeType(sqlType));
    case DSI::DSI_TYPE_NAME_COLUMN_TAG:
        return Impl::WriteText(type.GetTypeName(), io_data, in_offset, in_maxSize);
    case DSI::DSI_COLUMN_SIZE_COLUMN_TAG:
        // A floating type with radix 2 reports its precision in bits, such as 53 for a double.
        // With another radix it reports the column size, as the remaining types do.
        return Impl::WriteNumber<int32_t>(
            io_data, (type.IsApproximateNumericType() && (2 == type.GetNumPrecRadix()))
                         ? static_cast<int32_t>(type.GetPrecision())
                         : ToInt32(column->GetColumnSize()));
    case DSI::DSI_BUFFER_LENGTH_COLUMN_TAG:
        return Impl::WriteNumber<int32_t>(io_data, BufferLength(*column, type));
    case DSI::DSI_DECIMAL_DIGITS_COLUMN_TAG:
        return WriteDecimalDigits(type, io_data);
    case DSI::DSI_NUM_PREC_RADIX_COLUMN_TAG:
        // Types that are not numeric have no radix and give null.
        return (type.IsApproximateNumericType() || type.IsIntegerType() || type.IsExactNumericType())
                   ? Impl::WriteNumber<int32_t>(io_data, type.GetNumPrecRadix())
                   : Impl::WriteNull(io_data);
    case DSI::DSI_NULLABLE_COLUMN_TAG:
    {
        const DSI::DSINullable nullable = column->IsNullable();
        // These are the ODBC codes SQL_NO_NULLS, SQL_NULLABLE and SQL_NULLABLE_UNKNOWN.
        return Impl::WriteNumber<int16_t>(io_data, (DSI::DSI_NO_NULLS == nullable)    ? 0
                                                   : (DSI::DSI_NULLABLE == nullable) ? 1
                                                                                     : 2);
    }
    case DSI::DSI_CHAR_OCTET_LENGTH_COLUMN_TAG:
        return WriteCharOctetLength(*column, type, io_data);
    case DSI::DSI_ORDINAL_POSITION_COLUMN_TAG:
        // The index counts from 0 and the ordinal from 1.
        return Impl::WriteNumber<int32_t>(io_data, m_currentColumn + 1);
    case DSI::DSI_IS_NULLABLE_COLUMN_TAG:
    {
        const DSI::DSINullable nullable = column->IsNullable();
        // Has to agree with the NULLABLE cell: NO goes with 0 and YES with 1.
        return Impl::WriteText(tavro_wstring((DSI::DSI_NO_NULLS == nullable)    ? L"NO"
                                             : (DSI::DSI_NULLABLE == nullable) ? L"YES"
                                                                               : L""),
                               io_data, in_offset, in_maxSize);
    }
    default:
        Impl::ThrowUnansweredColumn(in_tag);
    }
}

} // namespace SQLEngine
} // namespace Tavro
