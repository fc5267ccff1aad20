/*
 * Works out the size of a catalog output column from its entry in the column table. A size of 0 or
 * more is the answer itself; a negative one is a code that PropertyOf turns into the connection
 * property holding the limit.
 */
#include "DSI/CatalogFunctionHelper.h"

#include "CatalogColumnTable.h"
#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "Support/AttributeData.h"
#include "Support/NumberConverter.h"

namespace Tavro {
namespace DSI {

using namespace CatalogColumnTable;

namespace {

// The size of a name column whose connection knows no maximum length.
constexpr uint16_t UNKNOWN_NAME_LENGTH_SIZE = 1024;

// Accepts only the seven negative SizeSource codes; a fixed size or an unlisted code aborts.
DSIConnPropertyKey PropertyOf(int32_t in_sizeSource)
{
    switch (in_sizeSource)
    {
    case SIZE_FROM_MAX_CATALOG_NAME:
        return DSI_CONN_MAX_CATALOG_NAME_LEN;
    case SIZE_FROM_MAX_SCHEMA_NAME:
        return DSI_CONN_MAX_SCHEMA_NAME_LEN;
    case SIZE_FROM_MAX_TABLE_NAME:
        return DSI_CONN_MAX_TABLE_NAME_LEN;
    case SIZE_FROM_MAX_PROCEDURE_NAME:
        return DSI_CONN_MAX_PROCEDURE_NAME_LEN;
    case SIZE_FROM_MAX_COLUMN_NAME:
        return DSI_CONN_MAX_COLUMN_NAME_LEN;
    case SIZE_FROM_MAX_USER_NAME:
        return DSI_CONN_MAX_USER_NAME_LEN;
    case SIZE_FROM_MAX_IDENTIFIER:
        return DSI_CONN_MAX_IDENTIFIER_LEN;
    }
    TAVRO_ABORT_INVALID_ENUM(in_sizeSource);
}

} // namespace

CatalogFunctionHelper::~CatalogFunctionHelper() = default;

// The table identifier is ignored, so a tag has the same size in every catalog function's list.
uint16_t CatalogFunctionHelper::GetColumnSize(DSIOutputMetadataColumnTag in_tag, DSIMetadataTableID) const
{
    const CatalogColumnInfo* column = FindColumn(in_tag);
    if (nullptr == column)
    {
        throw DSIException(
            Support::DIAG_GENERAL_ERROR, L"InvalidColumnTag",
            std::vector<Support::tavro_wstring>{Support::NumberConverter::ConvertInt32ToWString(in_tag)});
    }
    if (column->m_size >= 0)
    {
        return static_cast<uint16_t>(column->m_size);
    }
    // A connection that keeps no such property knows no limit either.
    const Support::AttributeData* maximum = m_connection.GetProperty(PropertyOf(column->m_size));
    const uint16_t length = maximum ? maximum->GetUInt16Value() : 0;
    // A missing property and a stored 0 both give 1024. For SIZE_FROM_MAX_TABLE_NAME, a property
    // of 128 gives 128.
    return (0 == length) ? UNKNOWN_NAME_LENGTH_SIZE : length;
}

} // namespace DSI
} // namespace Tavro
