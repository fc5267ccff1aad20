// The data engine's catalog-function results: the default source of each
// catalog function and the ODBC order of its rows.
#include "SQLEngine/DSIExtSqlDataEngine.h"

#include "DSI/CatalogMemoryContext.h"
#include "DSI/CatalogSupport.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIEmptyMetadataSource.h"
#include "DSI/DSIException.h"
#include "DSI/DSIExceptionUtilities.h"
#include "DSI/DSIMetadataTableID.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/DSITableTypeOnlyMetadataSource.h"
#include "DSI/FilteredMetadataResult.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "SQLEngine/DSIExtCatalogSchemaListSources.h"
#include "SQLEngine/DSIExtColumnsMetadataSource.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtMetadataHelper.h"
#include "SQLEngine/DSIExtProcedureColumnsMetadataSource.h"
#include "SQLEngine/DSIExtProceduresMetadataSource.h"
#include "SQLEngine/DSIExtSortedResultSet.h"
#include "SQLEngine/DSIExtTableIndexMetadataSources.h"
#include "SQLEngine/DSIExtTablesMetadataSource.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/TavroThrow.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace Tavro {
namespace SQLEngine {

using DSI::DSIMetadataRestrictions;
using DSI::DSIMetadataSource;
using DSI::DSIMetadataTableID;
using Support::AutoPtr;

namespace {

// The sort keys of one catalog function, as zero-based output positions.
struct MetadataSortKeys
{
    DSIMetadataTableID m_tableId;
    std::initializer_list<uint16_t> m_odbcKeys;
    std::initializer_list<uint16_t> m_oledbKeys;
    // The OLE DB order is the ODBC one.
    bool m_isOledbSame;
};

// Foreign keys depend on the tables named; they are told apart below.
const MetadataSortKeys& SortKeysOf(DSIMetadataTableID in_tableId)
{
    static const MetadataSortKeys s_keys[] = {
        {DSI::DSI_TABLE_METADATA, {3, 0, 1, 2}, {}, true},
        {DSI::DSI_CATALOG_METADATA, {0}, {}, true},
        {DSI::DSI_SCHEMA_METADATA, {1}, {}, true},
        {DSI::DSI_TABLE_TYPE_METADATA, {3}, {}, true},
        {DSI::DSI_TABLE_PRIVILEGES_METADATA, {0, 1, 2, 5, 4}, {0, 1, 2, 5}, false},
        {DSI::DSI_COLUMNS_METADATA, {0, 1, 2, 16}, {0, 1, 2}, false},
        {DSI::DSI_COLUMN_PRIVILEGES_METADATA, {0, 1, 2, 3, 6}, {2, 3, 4, 5, 6, 7, 8}, false},
        {DSI::DSI_FOREIGN_KEYS_METADATA, {}, {4, 5, 6}, false},
        {DSI::DSI_PRIMARY_KEYS_METADATA, {0, 1, 2, 4}, {0, 1, 2}, false},
        {DSI::DSI_SPECIAL_COLUMNS_METADATA, {0}, {}, true},
        {DSI::DSI_STATISTICS_METADATA, {0, 1, 2, 3, 6, 4, 5, 7}, {}, true},
        {DSI::DSI_PROCEDURES_METADATA, {0, 1, 2}, {}, true},
        {DSI::DSI_PROCEDURE_COLUMNS_METADATA, {0, 1, 2, 19, 17}, {0, 1, 2}, false},
        {DSI::DSI_TYPE_INFO_METADATA, {1, 0}, {}, false},
        {DSI::DSI_CATALOG_SCHEMA_METADATA, {0, 1}, {}, true},
        {DSI::DSI_FUNCTIONS_JDBC4_METADATA, {0, 1, 2, 5}, {}, true},
        {DSI::DSI_FUNCTION_COLUMNS_JDBC4_METADATA, {0, 1, 2, 16}, {}, true},
        {DSI::DSI_PSEUDO_COLUMNS_JDBC41_METADATA, {0, 1, 2, 3}, {}, true},
    };
    const auto found = std::find_if(std::begin(s_keys), std::end(s_keys),
                                    [in_tableId](const MetadataSortKeys& in_entry) { return in_entry.m_tableId == in_tableId; });
    TAVRO_ASSERT(std::end(s_keys) != found);
    return *found;
}

bool HoldsValue(const DSIMetadataRestrictions& in_restrictions, DSI::DSIOutputMetadataColumnTag in_tag)
{
    const auto found = in_restrictions.find(in_tag);
    return (in_restrictions.end() != found) && !found->second.IsNull();
}

void Append(std::initializer_list<uint16_t> in_keys, std::vector<SESortSpec>& io_sortSpecs)
{
    for (const uint16_t key : in_keys)
    {
        io_sortSpecs.emplace_back(key, true);
    }
}

} // namespace

AutoPtr<DSI::IResult> DSIExtSqlDataEngine::GetMetadataResultImplementation(
    DSIMetadataTableID in_tableId, DSIMetadataRestrictions& in_restrictions, DSIMetadataSource* in_source,
    std::vector<DSI::DSIOutputMetadataColumn*>& io_outputColumns, std::vector<DSI::DSIMetadataFilter*>& io_filters)
{
    // The given source is owned from here on, whatever fails.
    AutoPtr<DSIMetadataSource> source(in_source);
    CreateContext();
    if (source.IsNull())
    {
        source = CreateDefaultMetadataImplementation(in_tableId, in_restrictions);
    }
    DSI::CatalogSupport::CheckMetadataTableID(in_tableId);
    AutoPtr<DSI::IResult> result(new DSI::FilteredMetadataResult(source.Get(), io_outputColumns, io_filters, GetLog(),
                                                                 ShouldPerformFiltering()));
    source.Detach();
    std::vector<SESortSpec> sortSpecs;
    BuildMetadataSortSpecs(in_tableId, in_restrictions, IsOLEDB(), sortSpecs);
    if (sortSpecs.empty())
    {
        return result;
    }
    DSI::IConnection* connection = GetStatement()->GetParentConnection();
    const unsigned int nullCollation = connection->GetProperty(DSI::DSI_CONN_NULL_COLLATION)->GetUInt32Value();
    const bool compress = 0 != connection->GetProperty(DSI::DSI_CONN_SHOULD_COMPRESS)->GetUInt16Value();
    // The rows are sorted outside the memory limit: a result the
    // application keeps open may hold all of it.
    const Support::SharedPtr<DSI::IMemoryContext> memory(new DSI::CatalogMemoryContext(*GetContext()));
    return AutoPtr<DSI::IResult>(new DSIExtSortedResultSet(*GetStatement(), memory, std::move(result), sortSpecs,
                                                           nullptr, nullCollation, compress));
}

AutoPtr<DSIMetadataSource> DSIExtSqlDataEngine::CreateDefaultMetadataImplementation(
    DSIMetadataTableID in_tableId, DSIMetadataRestrictions& in_restrictions)
{
    DSI::IConnection* connection = GetStatement()->GetParentConnection();
    const auto require = [](bool in_isSupported) {
        if (!in_isSupported)
        {
            DSI::DSIExceptionUtilities::DSIThrowFunctionNotSupportedException();
        }
    };
    switch (in_tableId)
    {
    case DSI::DSI_TABLE_METADATA:
        return AutoPtr<DSIMetadataSource>(new DSIExtTablesMetadataSource(in_restrictions, GetMetadataHelper(), this));
    case DSI::DSI_CATALOG_METADATA:
        require(DSI::DSIPropertyUtilities::HasCatalogSupport(connection));
        return AutoPtr<DSIMetadataSource>(new DSIExtCatalogsOnlyMetadataSource(in_restrictions, GetMetadataHelper()));
    case DSI::DSI_SCHEMA_METADATA:
        require(DSI::DSIPropertyUtilities::HasSchemaSupport(connection));
        return AutoPtr<DSIMetadataSource>(new DSIExtSchemasOnlyMetadataSource(in_restrictions, GetMetadataHelper()));
    case DSI::DSI_TABLE_TYPE_METADATA:
        return AutoPtr<DSIMetadataSource>(new DSI::DSITableTypeOnlyMetadataSource(in_restrictions));
    case DSI::DSI_COLUMNS_METADATA:
        return AutoPtr<DSIMetadataSource>(new DSIExtColumnsMetadataSource(in_restrictions, GetMetadataHelper(), this));
    case DSI::DSI_PRIMARY_KEYS_METADATA:
        return AutoPtr<DSIMetadataSource>(new DSIExtPrimaryKeysMetadataSource(in_restrictions, this));
    case DSI::DSI_STATISTICS_METADATA:
        return AutoPtr<DSIMetadataSource>(new DSIExtStatisticsMetadataSource(in_restrictions, this));
    case DSI::DSI_PROCEDURES_METADATA:
        require(DSI::DSIPropertyUtilities::HasStoredProcedureSupport(connection));
        return AutoPtr<DSIMetadataSource>(
            new DSIExtProceduresMetadataSource(in_restrictions, GetMetadataHelper(), this));
    case DSI::DSI_PROCEDURE_COLUMNS_METADATA:
        require(DSI::DSIPropertyUtilities::HasStoredProcedureSupport(connection));
        return AutoPtr<DSIMetadataSource>(
            new DSIExtProcedureColumnsMetadataSource(in_restrictions, GetMetadataHelper(), this));
    case DSI::DSI_CATALOG_SCHEMA_METADATA:
        require(DSI::DSIPropertyUtilities::HasSchemaSupport(connection));
        return AutoPtr<DSIMetadataSource>(
            new DSIExtCatalogSchemasOnlyMetadataSource(in_restrictions, GetMetadataHelper()));
    default:
        break;
    }
    DSI::CatalogSupport::CheckMetadataTableID(in_tableId);
    return AutoPtr<DSIMetadataSource>(new DSI::DSIEmptyMetadataSource(in_restrictions));
}

void DSIExtSqlDataEngine::BuildMetadataSortSpecs(DSIMetadataTableID in_tableId,
                                                 const DSIMetadataRestrictions& in_restrictions, bool in_isOLEDB,
                                                 std::vector<SESortSpec>& out_sortSpecs)
{
    DSI::CatalogSupport::CheckMetadataTableID(in_tableId);
    const MetadataSortKeys& keys = SortKeysOf(in_tableId);
    if (in_isOLEDB)
    {
        Append(keys.m_isOledbSame ? keys.m_odbcKeys : keys.m_oledbKeys, out_sortSpecs);
        return;
    }
    if (DSI::DSI_FOREIGN_KEYS_METADATA != in_tableId)
    {
        Append(keys.m_odbcKeys, out_sortSpecs);
    }
    else if (HoldsValue(in_restrictions, DSI::DSI_PK_TABLE_NAME_COLUMN_TAG))
    {
        Append({4, 5, 6, 8}, out_sortSpecs);
    }
    else if (HoldsValue(in_restrictions, DSI::DSI_FK_TABLE_NAME_COLUMN_TAG))
    {
        Append({0, 1, 2, 8}, out_sortSpecs);
    }
}

AutoPtr<DSIExtMetadataHelper> DSIExtSqlDataEngine::GetMetadataHelper()
{
    AutoPtr<DSIExtMetadataHelper> helper = CreateMetadataHelper();
    if (helper.IsNull())
    {
        TAVROTHROW(DSI::DSIException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, Support::tavro_wstring(L"FuncNotSupported")));
    }
    return helper;
}

} // namespace SQLEngine
} // namespace Tavro
