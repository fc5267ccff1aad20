#include "DSI/DSIDataEngine.h"

#include "DSI/CatalogSupport.h"
#include "DSI/DSIEmptyMetadataSource.h"
#include "DSI/DSIMetadataFilter.h"
#include "DSI/DSIMetadataFilterFactory.h"
#include "DSI/DSIMetadataRestrictionGenerator.h"
#include "DSI/DSIMetadataSource.h"
#include "DSI/DSIOutputMetadataColumn.h"
#include "DSI/DSIOutputMetadataColumnFactory.h"
#include "DSI/FilteredMetadataResult.h"
#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "DSI/SchemaResultAdapter.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::tavro_wstring;
using Support::Variant;

namespace {

IConnection& ConnectionOf(IStatement* in_statement)
{
    TAVRO_ASSERT(in_statement);
    IConnection* connection = in_statement->GetParentConnection();
    TAVRO_ASSERT(connection);
    return *connection;
}

// The parts of one catalog call until a result takes them over.
struct CatalogCallParts
{
    CatalogCallParts() = default;
    CatalogCallParts(const CatalogCallParts&) = delete;
    CatalogCallParts& operator=(const CatalogCallParts&) = delete;

    ~CatalogCallParts()
    {
        for (DSIMetadataFilter* filter : m_filters)
        {
            delete filter;
        }
        for (DSIOutputMetadataColumn* column : m_outputColumns)
        {
            delete column;
        }
    }

    std::vector<DSIMetadataFilter*> m_filters;
    std::vector<DSIOutputMetadataColumn*> m_outputColumns;
    AutoPtr<DSIMetadataSource> m_source;
};

// ODBC 2 and ODBC 3 number the date, time and timestamp types apart.
int16_t MapDateTimeType(int16_t in_type, bool in_isODBCVersion3)
{
    struct TypePair
    {
        int16_t m_odbc2;
        int16_t m_odbc3;
    };
    static const TypePair DATE_TIME_TYPES[] = {{9, 91}, {10, 92}, {11, 93}};
    for (const TypePair& pair : DATE_TIME_TYPES)
    {
        if (in_isODBCVersion3 && (pair.m_odbc2 == in_type))
        {
            return pair.m_odbc3;
        }
        if (!in_isODBCVersion3 && (pair.m_odbc3 == in_type))
        {
            return pair.m_odbc2;
        }
    }
    return in_type;
}

} // namespace

DSIDataEngine::DSIDataEngine(IStatement* in_statement)
    : m_statement(in_statement), m_isDirectExecute(false), m_catalogFunctionHelper(ConnectionOf(in_statement))
{
}

DSIDataEngine::~DSIDataEngine() = default;

AutoPtr<IResult> DSIDataEngine::MakeNewMetadataResult(DSIMetadataTableID in_tableId,
                                                      const std::vector<Variant>& in_restrictions,
                                                      const tavro_wstring& in_escapeChar,
                                                      const tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId)
{
    // Only identifier arguments come from an OLE DB schema rowset.
    const int32_t apiType = in_isMetadataId ? GetApiType() : CatalogSupport::DATA_ACCESS_API_ODBC;
    const std::vector<Variant> arguments =
        (DSI_TYPE_INFO_METADATA == in_tableId) ? MapTypeValuesIfNecessary(in_restrictions, apiType) : in_restrictions;
    CatalogCallParts parts;
    try
    {
        DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(
            arguments, in_tableId, in_escapeChar, in_identifierQuoteChar, in_isMetadataId, IsODBCVersion3(),
            parts.m_filters, &ConnectionOf(m_statement));
        DSIMetadataRestrictions restrictions;
        DSIMetadataRestrictionGenerator(restrictions, ShouldPerformFiltering())
            .PopulateDSIInputFilterMap(in_tableId, arguments, parts.m_filters);
        parts.m_source = MakeNewMetadataTable(in_tableId, restrictions, parts.m_filters, in_escapeChar,
                                              in_identifierQuoteChar, in_isMetadataId);
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
            m_statement, in_tableId, IsOLEDB(), IsODBCVersion3(), parts.m_outputColumns, GetCatalogFunctionHelper(),
            parts.m_source.Get());
        // The implementation owns the source from the call on, also when it
        // fails after wrapping it.
        AutoPtr<IResult> result = GetMetadataResultImplementation(in_tableId, restrictions, parts.m_source.Detach(),
                                                                  parts.m_outputColumns, parts.m_filters);
        return AdaptResultForAPI(apiType, in_tableId, in_restrictions, std::move(result));
    }
    catch (...)
    {
        Support::Impl::LogAndSwallowCurrentException(GetLog(), "Tavro::DSI", "DSIDataEngine", "MakeNewMetadataResult",
                                                     __FILE__, __LINE__);
        throw;
    }
}

void DSIDataEngine::SetDirectExecute()
{
    m_isDirectExecute = true;
}

AutoPtr<DSIMetadataSource>
DSIDataEngine::MakeNewMetadataTable(DSIMetadataTableID in_tableId, DSIMetadataRestrictions& in_restrictions,
                                    const std::vector<DSIMetadataFilter*>&, const tavro_wstring& in_escapeChar,
                                    const tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId)
{
    return MakeNewMetadataTable(in_tableId, in_restrictions, in_escapeChar, in_identifierQuoteChar, in_isMetadataId);
}

AutoPtr<DSIMetadataSource> DSIDataEngine::MakeNewMetadataTable(DSIMetadataTableID, DSIMetadataRestrictions&,
                                                               const tavro_wstring&, const tavro_wstring&, bool)
{
    Support::tavro_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "Not implemented!");
}

const DSIDataEngine::CatalogFunctionHelper& DSIDataEngine::GetCatalogFunctionHelper() const
{
    return m_catalogFunctionHelper;
}

AutoPtr<IResult> DSIDataEngine::GetMetadataResultImplementation(DSIMetadataTableID in_tableId,
                                                                DSIMetadataRestrictions& in_restrictions,
                                                                DSIMetadataSource* in_source,
                                                                std::vector<DSIOutputMetadataColumn*>& io_outputColumns,
                                                                std::vector<DSIMetadataFilter*>& io_filters)
{
    if (!in_source)
    {
        AutoPtr<DSIMetadataSource> empty(new DSIEmptyMetadataSource(in_restrictions));
        AutoPtr<IResult> result(new FilteredMetadataResult(empty.Get(), io_outputColumns, io_filters, GetLog(), true));
        empty.Detach();
        return result;
    }
    AutoPtr<DSIMetadataSource> source(in_source);
    CatalogSupport::CheckMetadataTableID(in_tableId);
    AutoPtr<IResult> result(
        new FilteredMetadataResult(source.Get(), io_outputColumns, io_filters, GetLog(), ShouldPerformFiltering()));
    source.Detach();
    return result;
}

bool DSIDataEngine::IsODBCVersion3()
{
    if (!m_isODBCVersion3.has_value())
    {
        m_isODBCVersion3 = (2 != CatalogSupport::GetOdbcVersion(ConnectionOf(m_statement)));
    }
    return *m_isODBCVersion3;
}

int32_t DSIDataEngine::GetApiType() const
{
    if (!m_apiType.has_value())
    {
        m_apiType = CatalogSupport::GetDataAccessApi(ConnectionOf(m_statement));
    }
    return *m_apiType;
}

Support::ILogger* DSIDataEngine::GetLog()
{
    return m_statement->GetLog();
}

bool DSIDataEngine::IsOLEDB() const
{
    return CatalogSupport::DATA_ACCESS_API_OLEDB == GetApiType();
}

bool DSIDataEngine::ShouldPerformFiltering()
{
    return CatalogSupport::IsFilteringInDSI(ConnectionOf(m_statement));
}

std::vector<Variant> DSIDataEngine::MapTypeValuesIfNecessary(const std::vector<Variant>& in_arguments,
                                                             int32_t in_apiType)
{
    if (CatalogSupport::DATA_ACCESS_API_OLEDB == in_apiType)
    {
        return std::vector<Variant>{Variant(int16_t(0))};
    }
    std::vector<Variant> mapped;
    mapped.reserve(in_arguments.size());
    for (const Variant& argument : in_arguments)
    {
        TAVRO_ASSERT(Variant::TYPE_INT16 == argument.GetValueType());
        mapped.push_back(Variant(MapDateTimeType(argument.GetInt16Value(), IsODBCVersion3())));
    }
    return mapped;
}

AutoPtr<IResult> DSIDataEngine::AdaptResultForAPI(int32_t in_apiType, DSIMetadataTableID in_tableId,
                                                  const std::vector<Variant>& in_arguments, AutoPtr<IResult> in_result)
{
    if (CatalogSupport::DATA_ACCESS_API_OLEDB != in_apiType)
    {
        return in_result;
    }
    return AdaptSchemaResult(in_tableId, in_arguments, std::move(in_result));
}

} // namespace DSI
} // namespace Tavro
