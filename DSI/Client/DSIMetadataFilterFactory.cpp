#include "DSI/DSIMetadataFilterFactory.h"

#include "DSI/CatalogSupport.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMetadataFilter.h"
#include "DSI/DSIOutputMetadataColumnTag.h"
#include "DSI/IConnection.h"
#include "DSI/IMetadataFilterFactory.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::tavro_wstring;
using Support::Variant;

namespace {

// What one argument of a catalog function becomes.
enum StepKind
{
    // An empty value selects NULL or empty; otherwise as a pattern or as an
    // ordinary argument.
    CATALOG_OR_SCHEMA_PATTERN,
    CATALOG_OR_SCHEMA_ORDINARY,
    // The catalog of SQLTables: a pattern only for ODBC 3 applications.
    TABLES_CATALOG,
    PATTERN,
    ORDINARY,
    SMALL_INT,
    // The data type of SQLGetTypeInfo: 0 means all types and makes no filter.
    TYPE_INFO_DATA_TYPE,
    VALUE_LIST,
    SKIP
};

struct FilterStep
{
    StepKind m_kind;
    DSIOutputMetadataColumnTag m_tag;
};

const FilterStep SKIP_STEP = {SKIP, DSI_CATALOG_NAME_COLUMN_TAG};

// The arguments of each catalog function in the order of the ODBC call,
// indexed by DSIMetadataTableID.
const std::vector<FilterStep>& StepsOf(DSIMetadataTableID in_tableId)
{
    static const std::vector<FilterStep> CATALOG_SCHEMA_TABLE_COLUMN = {
        {CATALOG_OR_SCHEMA_ORDINARY, DSI_CATALOG_NAME_COLUMN_TAG},
        {CATALOG_OR_SCHEMA_PATTERN, DSI_SCHEMA_NAME_COLUMN_TAG},
        {PATTERN, DSI_TABLE_NAME_COLUMN_TAG},
        {PATTERN, DSI_COLUMN_NAME_COLUMN_TAG}};
    static const std::vector<FilterStep> PROCEDURES = {{CATALOG_OR_SCHEMA_ORDINARY, DSI_CATALOG_NAME_COLUMN_TAG},
                                                       {CATALOG_OR_SCHEMA_PATTERN, DSI_SCHEMA_NAME_COLUMN_TAG},
                                                       {PATTERN, DSI_PROCEDURE_NAME_COLUMN_TAG}};
    static const std::vector<FilterStep> PROCEDURE_COLUMNS = {
        {CATALOG_OR_SCHEMA_ORDINARY, DSI_CATALOG_NAME_COLUMN_TAG},
        {CATALOG_OR_SCHEMA_PATTERN, DSI_SCHEMA_NAME_COLUMN_TAG},
        {PATTERN, DSI_PROCEDURE_NAME_COLUMN_TAG},
        {PATTERN, DSI_COLUMN_NAME_COLUMN_TAG}};
    static const std::vector<FilterStep> STEPS[DSI_MAX_METADATA_TABLE_ID + 1] = {
        // DSI_TABLE_METADATA
        {{TABLES_CATALOG, DSI_CATALOG_NAME_COLUMN_TAG},
         {CATALOG_OR_SCHEMA_PATTERN, DSI_SCHEMA_NAME_COLUMN_TAG},
         {PATTERN, DSI_TABLE_NAME_COLUMN_TAG},
         {VALUE_LIST, DSI_TABLE_TYPE_COLUMN_TAG}},
        // DSI_CATALOG_METADATA, DSI_SCHEMA_METADATA, DSI_TABLE_TYPE_METADATA
        {},
        {},
        {},
        // DSI_TABLE_PRIVILEGES_METADATA
        {{CATALOG_OR_SCHEMA_ORDINARY, DSI_CATALOG_NAME_COLUMN_TAG},
         {CATALOG_OR_SCHEMA_PATTERN, DSI_SCHEMA_NAME_COLUMN_TAG},
         {PATTERN, DSI_TABLE_NAME_COLUMN_TAG}},
        // DSI_COLUMNS_METADATA
        CATALOG_SCHEMA_TABLE_COLUMN,
        // DSI_COLUMN_PRIVILEGES_METADATA
        {{CATALOG_OR_SCHEMA_ORDINARY, DSI_CATALOG_NAME_COLUMN_TAG},
         {CATALOG_OR_SCHEMA_ORDINARY, DSI_SCHEMA_NAME_COLUMN_TAG},
         {ORDINARY, DSI_TABLE_NAME_COLUMN_TAG},
         {PATTERN, DSI_COLUMN_NAME_COLUMN_TAG}},
        // DSI_FOREIGN_KEYS_METADATA
        {{CATALOG_OR_SCHEMA_ORDINARY, DSI_PK_CATALOG_NAME_COLUMN_TAG},
         {CATALOG_OR_SCHEMA_ORDINARY, DSI_PK_SCHEMA_NAME_COLUMN_TAG},
         {ORDINARY, DSI_PK_TABLE_NAME_COLUMN_TAG},
         {CATALOG_OR_SCHEMA_ORDINARY, DSI_FK_CATALOG_NAME_COLUMN_TAG},
         {CATALOG_OR_SCHEMA_ORDINARY, DSI_FK_SCHEMA_NAME_COLUMN_TAG},
         {ORDINARY, DSI_FK_TABLE_NAME_COLUMN_TAG}},
        // DSI_PRIMARY_KEYS_METADATA
        {{CATALOG_OR_SCHEMA_ORDINARY, DSI_PK_CATALOG_NAME_COLUMN_TAG},
         {CATALOG_OR_SCHEMA_ORDINARY, DSI_PK_SCHEMA_NAME_COLUMN_TAG},
         {ORDINARY, DSI_PK_TABLE_NAME_COLUMN_TAG}},
        // DSI_SPECIAL_COLUMNS_METADATA: identifier type, ..., scope, nullable
        {SKIP_STEP,
         {CATALOG_OR_SCHEMA_ORDINARY, DSI_CATALOG_NAME_COLUMN_TAG},
         {CATALOG_OR_SCHEMA_ORDINARY, DSI_SCHEMA_NAME_COLUMN_TAG},
         {ORDINARY, DSI_TABLE_NAME_COLUMN_TAG},
         {SMALL_INT, DSI_SCOPE_COLUMN_TAG},
         SKIP_STEP},
        // DSI_STATISTICS_METADATA: ..., unique, reserved
        {{CATALOG_OR_SCHEMA_ORDINARY, DSI_CATALOG_NAME_COLUMN_TAG},
         {CATALOG_OR_SCHEMA_ORDINARY, DSI_SCHEMA_NAME_COLUMN_TAG},
         {ORDINARY, DSI_TABLE_NAME_COLUMN_TAG},
         SKIP_STEP,
         SKIP_STEP},
        // DSI_PROCEDURES_METADATA, DSI_PROCEDURE_COLUMNS_METADATA
        PROCEDURES,
        PROCEDURE_COLUMNS,
        // DSI_TYPE_INFO_METADATA
        {{TYPE_INFO_DATA_TYPE, DSI_DATA_TYPE_COLUMN_TAG}},
        // DSI_CATALOG_SCHEMA_METADATA
        {{CATALOG_OR_SCHEMA_ORDINARY, DSI_CATALOG_NAME_COLUMN_TAG},
         {CATALOG_OR_SCHEMA_PATTERN, DSI_SCHEMA_NAME_COLUMN_TAG}},
        // DSI_FUNCTIONS_JDBC4_METADATA, DSI_FUNCTION_COLUMNS_JDBC4_METADATA
        PROCEDURES,
        PROCEDURE_COLUMNS,
        // DSI_PSEUDO_COLUMNS_JDBC41_METADATA
        CATALOG_SCHEMA_TABLE_COLUMN,
    };
    return STEPS[in_tableId];
}

IMetadataFilterFactory& FactoryOf(IConnection& in_connection)
{
    IMetadataFilterFactory* factory = in_connection.GetMetadataFilterFactory();
    TAVRO_ASSERT(factory);
    return *factory;
}

// Walks the arguments of one call, making the filter of each step with the
// connection's factory; it owns what it made until it hands the lot over.
class FilterCreator
{
public:
    FilterCreator(const std::vector<Variant>& in_arguments, DSIMetadataTableID in_tableId,
                  const tavro_wstring& in_escape, const tavro_wstring& in_quote, bool in_isMetadataId,
                  IConnection& in_connection)
        : m_tableID(in_tableId),
          m_escape(in_escape),
          m_quote(in_quote),
          m_connection(in_connection),
          m_dataAccessApi(CatalogSupport::GetDataAccessApi(in_connection)),
          m_odbcVersion(CatalogSupport::GetOdbcVersion(in_connection)),
          m_factory(FactoryOf(in_connection)),
          m_isMetadataId(in_isMetadataId),
          m_next(in_arguments.begin()),
          m_end(in_arguments.end())
    {
    }

    void Run(const std::vector<FilterStep>& in_steps)
    {
        for (const FilterStep& step : in_steps)
        {
            RunStep(step);
        }
    }

    // Appends every filter made; on failure the list stays as it was and
    // the filters are freed.
    void HandOver(std::vector<DSIMetadataFilter*>& io_filters)
    {
        io_filters.reserve(io_filters.size() + m_filters.size());
        for (size_t i = 0; i < m_filters.size(); ++i)
        {
            io_filters.push_back(m_filters.Detach(i));
        }
    }

private:
    void RunStep(const FilterStep& in_step)
    {
        switch (in_step.m_kind)
        {
            case CATALOG_OR_SCHEMA_PATTERN: return AddCatalogOrSchemaFilter(in_step.m_tag, true);
            case CATALOG_OR_SCHEMA_ORDINARY: return AddCatalogOrSchemaFilter(in_step.m_tag, false);
            case TABLES_CATALOG:
                return AddCatalogOrSchemaFilter(in_step.m_tag, (CatalogSupport::DATA_ACCESS_API_ODBC == m_dataAccessApi) &&
                                                                   (2 != m_odbcVersion));
            case PATTERN: return AddPatternFilter(in_step.m_tag);
            case ORDINARY: return AddOrdinaryFilter(in_step.m_tag);
            case SMALL_INT: return AddSmallIntFilter(in_step.m_tag);
            case TYPE_INFO_DATA_TYPE: return AddTypeInfoFilter(in_step.m_tag);
            case VALUE_LIST: return AddValueListFilter(in_step.m_tag);
            case SKIP: Consume(); return;
        }
        TAVRO_ABORT_INVALID_ENUM(in_step.m_kind);
    }

    const Variant& PeekNextFilterValue() const
    {
        if (m_next == m_end)
        {
            TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"CatFnTooFewFilters")));
        }
        return *m_next;
    }

    const Variant& Consume()
    {
        const Variant& argument = PeekNextFilterValue();
        ++m_next;
        return argument;
    }

    void Keep(AutoPtr<DSIMetadataFilter> in_filter) { m_filters.TakeOwnership(in_filter.Detach()); }

    void AddCatalogOrSchemaFilter(DSIOutputMetadataColumnTag in_tag, bool in_isPatternAllowed)
    {
        const tavro_wstring& value = PeekNextFilterValue().GetWStringValue();
        if (!value.IsNull() && value.IsEmpty())
        {
            Consume();
            Keep(m_factory.CreateIsNullOrEmptyFilter(&m_connection, m_tableID, in_tag, true));
            return;
        }
        if (in_isPatternAllowed)
        {
            AddPatternFilter(in_tag);
        }
        else
        {
            AddOrdinaryFilter(in_tag);
        }
    }

    void AddPatternFilter(DSIOutputMetadataColumnTag in_tag)
    {
        if (m_isMetadataId)
        {
            return AddIdentifierFilter(in_tag);
        }
        const tavro_wstring& value = Consume().GetWStringValue();
        Keep(m_factory.CreatePatternValueFilter(value, m_escape, m_quote, m_tableID, in_tag, true));
    }

    void AddOrdinaryFilter(DSIOutputMetadataColumnTag in_tag)
    {
        if (m_isMetadataId)
        {
            return AddIdentifierFilter(in_tag);
        }
        const tavro_wstring& value = Consume().GetWStringValue();
        Keep(m_factory.CreateOrdinaryFilter(value, m_escape, m_quote, m_tableID, in_tag, true));
    }

    void AddIdentifierFilter(DSIOutputMetadataColumnTag in_tag)
    {
        const tavro_wstring& value = Consume().GetWStringValue();
        Keep(m_factory.CreateIdentifierFilter(value, m_escape, m_quote, m_tableID, in_tag, true));
    }

    void AddSmallIntFilter(DSIOutputMetadataColumnTag in_tag)
    {
        const int16_t value = Consume().GetInt16Value();
        Keep(m_factory.CreateSmallIntFilter(m_tableID, in_tag, value));
    }

    void AddTypeInfoFilter(DSIOutputMetadataColumnTag in_tag)
    {
        if (0 == PeekNextFilterValue().GetInt16Value())
        {
            Consume();
            return;
        }
        AddSmallIntFilter(in_tag);
    }

    // The table types stay a list whatever the metadata-ID flag says.
    void AddValueListFilter(DSIOutputMetadataColumnTag in_tag)
    {
        const tavro_wstring& value = Consume().GetWStringValue();
        Keep(m_factory.CreateValueListFilter(value, m_escape, m_quote, m_tableID, in_tag, true));
    }

    const DSIMetadataTableID m_tableID;
    const tavro_wstring& m_escape;
    const tavro_wstring& m_quote;
    IConnection& m_connection;
    const int32_t m_dataAccessApi;
    const int32_t m_odbcVersion;
    IMetadataFilterFactory& m_factory;
    const bool m_isMetadataId;
    std::vector<Variant>::const_iterator m_next;
    const std::vector<Variant>::const_iterator m_end;
    Support::AutoVector<DSIMetadataFilter> m_filters;
};

} // namespace

void DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(const std::vector<Variant>& in_arguments,
                                                             DSIMetadataTableID in_tableId,
                                                             const tavro_wstring& in_escape,
                                                             const tavro_wstring& in_quote, bool in_isMetadataId,
                                                             bool, std::vector<DSIMetadataFilter*>& io_filters,
                                                             IConnection* in_parentConnection)
{
    TAVRO_ASSERT(in_parentConnection);
    FilterCreator creator(in_arguments, in_tableId, in_escape, in_quote, in_isMetadataId, *in_parentConnection);
    CatalogSupport::CheckMetadataTableID(in_tableId);
    creator.Run(StepsOf(in_tableId));
    creator.HandOver(io_filters);
}

} // namespace DSI
} // namespace Tavro
