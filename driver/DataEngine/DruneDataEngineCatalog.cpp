// The data engine's catalog functions, the tables and procedures it opens
// for the SQL engine, and the DDL on server tables: how each catalog call
// is answered under the product's name rules (the synthetic catalog
// "SPARK" of servers without catalogs, the connection's current catalog and
// database, the server's lower-case names) and which source or result
// object serves it.
#include "driver/DataEngine/DruneDataEngine.h"
#include "Support/NameCase.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/Core/DruneConnection.h"
#include "driver/Core/DruneStatement.h"
#include "driver/DataEngine/DruneCaseInsensitiveMetadataResult.h"
#include "driver/DataEngine/DruneConnectionColumnCache.h"
#include "driver/DataEngine/DruneCustomBehaviorProvider.h"
#include "driver/DataEngine/DruneEmptyProcedure.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/DataEngine/DruneMetadataHelper.h"
#include "driver/DataEngine/DrunePrimaryKeysForeignKeysResult.h"
#include "driver/DataEngine/DruneSysEnvTable.h"
#include "driver/DataEngine/DruneTable.h"
#include "driver/DataEngine/DruneTypeInfoMetadataSource.h"
#include "driver/DataEngine/TemporaryTable/DruneTemporaryTable.h"
#include "driver/DataEngine/TemporaryTable/DruneTemporaryTableManager.h"
#include "driver/Utils/DruneUtils.h"

#include "DSI/DSIMetadataFilter.h"
#include "DSI/DSIMetadataFilterFactory.h"
#include "DSI/DSIMetadataRestrictionGenerator.h"
#include "DSI/DSIOutputMetadataColumnTag.h"
#include "DSI/IResult.h"
#include "DriverSupport/DSNameListMetadataSource.h"
#include "DriverSupportSQLEngine/DSDSIExtMetadataSources.h"
#include "SQLEngine/DSIExtMetadataHelper.h"
#include "SQLEngine/TableSpecification.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/NumberCast.h"

#include <sqlext.h>
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/IMessageSource.h"
#include "Support/IWarningListener.h"
#include "Support/NarrowStringUtilities.h"

namespace Tavro {
namespace Drune {

using Support::AutoPtr;
using Support::ErrorException;
using Support::SharedPtr;
using Support::tavro_wstring;
using Support::Variant;

namespace {

const char CLASS_NAME[] = "FODataEngine";
// The locale in which the text of a failed key request is rendered for the debug log; the warning
// posted beside it carries the exception itself.
const char MESSAGE_LOCALE[] = "en-US";

// The catalog functions whose first argument is a catalog. Special columns
// (9) is one, but its first argument is the identifier type: the catalog
// rules below leave it alone, since the restriction generator reads that
// position as a number.
bool IsCatalogBearing(DSI::DSIMetadataTableID in_tableId)
{
    switch (static_cast<int32_t>(in_tableId))
    {
    case DSI::DSI_TABLE_METADATA:
    case DSI::DSI_CATALOG_METADATA:
    case DSI::DSI_TABLE_PRIVILEGES_METADATA:
    case DSI::DSI_COLUMNS_METADATA:
    case DSI::DSI_COLUMN_PRIVILEGES_METADATA:
    case DSI::DSI_STATISTICS_METADATA:
    case DSI::DSI_PROCEDURES_METADATA:
    case DSI::DSI_PROCEDURE_COLUMNS_METADATA:
    case DSI::DSI_CATALOG_SCHEMA_METADATA:
    case DSI::DSI_FUNCTIONS_JDBC4_METADATA:
    case DSI::DSI_FUNCTION_COLUMNS_JDBC4_METADATA:
    case DSI::DSI_PSEUDO_COLUMNS_JDBC41_METADATA:
        return true;
    // Primary and foreign keys also take a catalog first but are answered with false here.
    // MakeNewMetadataResult sends them down their own path before the catalog rules are consulted,
    // so adding them to the list would change nothing there.
    default:
        return false;
    }
}

// These two functions are the ones MakeNewMetadataTable serves by prefetching with a schema and a
// table filter, so CaptureNameFilters fills those filters for them alone.
bool IsTablesOrColumns(DSI::DSIMetadataTableID in_tableId)
{
    return (DSI::DSI_TABLE_METADATA == in_tableId) || (DSI::DSI_COLUMNS_METADATA == in_tableId);
}

bool HoldsString(const std::vector<Variant>& in_restrictions, size_t in_position)
{
    // The order of the tests matters: the bounds check protects the indexing, and the type check
    // comes before the value is read as a string. An empty string still counts as held; only a
    // missing entry, another type or a null string does not.
    return (in_position < in_restrictions.size()) &&
           (Variant::TYPE_WSTRING == in_restrictions[in_position].GetValueType()) &&
           !in_restrictions[in_position].GetWStringValue().IsNull();
}

bool IsSynthetic(const tavro_wstring& in_catalog)
{
    return DruneUtils::IsSyntheticCatalog(in_catalog);
}

// The name in lower case as UTF-8; an empty name gives the default when
// there is one.
void ConvertToLCaseUTF8(const tavro_wstring& in_name, std::string& out_name, const char* in_default = nullptr)
{
    // With a current database "sales", an empty schema gives "sales". The default is copied as it
    // stands, without folding, and a name passed without a default, as table names are, simply
    // stays empty.
    if ((nullptr != in_default) && in_name.IsEmpty())
    {
        out_name = in_default;
        return;
    }
    // NameToLower changes its argument in place, so the work is done on a copy and the caller's
    // name keeps its case.
    tavro_wstring lower(in_name);
    out_name = Support::NameToLower(lower).GetAsUTF8();
}

// The server reports a table it cannot read or no longer has: no table.
bool IsMissingTable(const ErrorException& in_error)
{
    // The error is recognised by its message key, compared without case. OpenTable turns these two
    // keys into a null table and lets every other error through, so a key added here stops being
    // visible to the application as an error.
    const std::string key = in_error.GetMessageKeyOrText().GetAsUTF8();
    return Support::IsEqualCI(key, "DruneHQLSyntaxOrSemanticError") ||
           Support::IsEqualCI(key, "DruneTableNoLongerExistError");
}

// The output-column value of the tag. The map has none for an argument
// that restricts nothing: that stays null, which the key requests leave
// unset, since an empty name would select only objects without one.
Variant TagValue(const DSI::DSIMetadataRestrictions& in_map, DSI::DSIOutputMetadataColumnTag in_tag)
{
    const auto found = in_map.find(in_tag);
    return (in_map.end() == found) ? Variant() : Variant(found->second);
}

} // namespace

// Key functions leave early with a result of their own. For the rest, the arguments are stored in
// members first, because MakeNewMetadataTable and CreateMetadataHelper read the filters from
// there. The order is fixed: the catalog filter is captured before ApplyCatalogRules, which tests
// that filter and then overwrites restriction 0.
AutoPtr<DSI::IResult> DruneDataEngine::MakeNewMetadataResult(DSI::DSIMetadataTableID in_tableId,
                                                             const std::vector<Variant>& in_restrictions,
                                                             const tavro_wstring& in_escapeChar,
                                                             const tavro_wstring& in_identifierQuoteChar,
                                                             bool in_isMetadataId)
{
    LogEntrance("MakeNewMetadataResult");
    // OpenTable reads this flag: outside a prepare, it is what makes a synthetic catalog come out
    // in its canonical spelling.
    m_isMetadata = true;
    if ((DSI::DSI_PRIMARY_KEYS_METADATA == in_tableId) || (DSI::DSI_FOREIGN_KEYS_METADATA == in_tableId))
    {
        // With key support switched off the application still gets a result of the right shape,
        // built with no filters and marked empty, and the server is not asked.
        if (m_settings.m_enablePKFK)
        {
            return MakeNewMetadataResultForPrimaryandForeignKeys(in_tableId, in_restrictions, in_escapeChar,
                                                                 in_identifierQuoteChar, in_isMetadataId);
        }
        std::vector<DSI::DSIMetadataFilter*> noFilters;
        return MakeKeysResult(in_tableId, in_restrictions, noFilters, in_isMetadataId, true);
    }
    m_metadataRestrictions = in_restrictions;
    m_isMetadataId = in_isMetadataId;
    // A null escape character leaves the member as it was. If it was never set, EscapeOrNull gives
    // a null pointer, meaning that patterns have no escape.
    if (!in_escapeChar.IsNull())
    {
        m_escapeString.Attach(new std::string(in_escapeChar.GetAsUTF8()));
    }
    // Decides whether the catalog argument is one exact name or a LIKE pattern. It is a name for
    // the columns function, under the metadata-id attribute, and for applications older than ODBC
    // 3. ApplyCatalogRules uses it to choose whether to escape the current catalog, so it has to
    // be set before that call.
    m_isCatalogAsIdentifier = (DSI::DSI_COLUMNS_METADATA == in_tableId) || in_isMetadataId || !IsODBCVersion3();
    CaptureCatalogFilter(in_tableId);
    ApplyCatalogRules(in_tableId, in_escapeChar, in_isMetadataId);
    CaptureNameFilters(in_tableId);
    // With mixed-case identifiers the base class matches the restrictions as given. Otherwise the
    // case-insensitive result stands in front and receives this engine, so that it can call back
    // for the underlying result.
    if (m_settings.m_mixedCaseIdentifier)
    {
        return DSIDataEngine::MakeNewMetadataResult(in_tableId, m_metadataRestrictions, in_escapeChar,
                                                    in_identifierQuoteChar, in_isMetadataId);
    }
    return AutoPtr<DSI::IResult>(new DruneCaseInsensitiveMetadataResult(
        in_tableId, m_metadataRestrictions, in_escapeChar, in_identifierQuoteChar, in_isMetadataId, this, m_log));
}

void DruneDataEngine::CaptureCatalogFilter(DSI::DSIMetadataTableID in_tableId)
{
    // The first non-empty catalog wins: once the filter is set, a later call on the same engine
    // does not replace it. A catalog that is null, missing or not a string leaves the filter
    // untouched.
    if (!m_catalogFilter.IsEmpty() || !IsCatalogBearing(in_tableId) || !HoldsString(m_metadataRestrictions, 0))
    {
        return;
    }
    m_catalogFilter = m_metadataRestrictions[0].GetWStringValue();
    if (!m_settings.m_mixedCaseIdentifier)
    {
        // The walk over the cache matches the catalog as the restriction
        // is folded, so that both select the same catalogs.
        std::vector<Variant> catalog{Variant(m_catalogFilter)};
        // The fold works in place on a list of one entry laid out like the arguments of the tables
        // function, catalog first. That is why the tables id is passed whatever function is being
        // answered.
        DruneCaseInsensitiveMetadataResult::FoldRestrictionCase(DSI::DSI_TABLE_METADATA,
                                                                m_settings.m_isServerSupportsCatalogs, catalog);
        m_catalogFilter = catalog[0].GetWStringValue();
    }
}

// Rewrites only restriction 0, and only for servers with catalogs. m_catalogFilter keeps what the
// application asked for, and PrefetchCatalog later takes the same synthetic-catalog decision for
// the cache. The two must stay in step, or the cache would be filled for one catalog and filtered
// by another.
void DruneDataEngine::ApplyCatalogRules(DSI::DSIMetadataTableID in_tableId, const tavro_wstring& in_escapeChar,
                                        bool in_isMetadataId)
{
    if (!m_settings.m_isServerSupportsCatalogs || !IsCatalogBearing(in_tableId) || m_metadataRestrictions.empty())
    {
        return;
    }
    const tavro_wstring currentCatalog = DruneUtils::FromUTF8(m_currentCatalog);
    if (m_settings.m_isConvertSyntheticCatalogFilterToNullFilter && IsSynthetic(m_catalogFilter))
    {
        const bool isResolved =
            in_isMetadataId && m_settings.m_isResolveSyntheticCatalogToCurrentCatalogWhenMetadataIdTrue;
        // For a filter "SPARK" and a current catalog "main", the restriction becomes "main" when
        // the call is by metadata id and the resolving setting is on. Otherwise it becomes a null
        // Variant, which restricts nothing; an empty string would not do, as it selects objects
        // without a catalog.
        m_metadataRestrictions[0] = isResolved ? Variant(currentCatalog) : Variant();
    }
    const bool isMetadataByQuery =
        m_settings.m_getSchemasWithQuery || m_settings.m_getTablesWithQuery || m_settings.m_isGetColumnsWithQuery;
    // This rule comes second and so overrides the one above: when metadata is read by query from
    // the current catalog only, whatever catalog the application named is replaced.
    if (isMetadataByQuery && m_settings.m_isGetMetadataWithQueryFromCurrentCatalogOnly)
    {
        // Where the argument is read as a pattern the name has to be escaped, or the underscore of
        // a catalog such as my_cat would match any character there.
        m_metadataRestrictions[0] =
            m_isCatalogAsIdentifier ? Variant(currentCatalog)
                                    : Variant(DruneUtils::EscapeCatalogFunctionFilter(currentCatalog, in_escapeChar));
    }
}

void DruneDataEngine::CaptureNameFilters(DSI::DSIMetadataTableID in_tableId)
{
    // Each row ties a filter member, held by reference, to its position in the argument list:
    // catalog is 0, schema 1, table 2 and column 3. The last field says whether the current
    // function uses that filter, so tables calls never touch the column filter.
    struct NameFilter
    {
        tavro_wstring& m_filter;
        size_t m_position;
        bool m_isTaken;
    } filters[] = {
        {m_schemaFilter, 1, IsTablesOrColumns(in_tableId)},
        {m_tableFilter, 2, IsTablesOrColumns(in_tableId)},
        {m_columnFilter, 3, DSI::DSI_COLUMNS_METADATA == in_tableId},
    };
    for (NameFilter& filter : filters)
    {
        // As with the catalog, a filter that already has text is kept, and an argument that is
        // absent, null or not a string is skipped.
        if (!filter.m_isTaken || !filter.m_filter.IsEmpty() || !HoldsString(m_metadataRestrictions, filter.m_position))
        {
            continue;
        }
        filter.m_filter = m_metadataRestrictions[filter.m_position].GetWStringValue();
        if (!m_settings.m_mixedCaseIdentifier)
        {
            // Only the captured copy is folded here; the restriction list keeps the application's
            // spelling.
            Support::NameToLower(filter.m_filter);
        }
    }
}

// Goes straight to the base class and changes no member. The restrictions passed in are used as
// they are, so the catalog rules are not applied a second time and no further case-insensitive
// result is wrapped around this one.
AutoPtr<DSI::IResult> DruneDataEngine::MakeNewCaseInsensitiveMetadataResult(DSI::DSIMetadataTableID in_tableId,
                                                                            const std::vector<Variant>& in_restrictions,
                                                                            const tavro_wstring& in_escapeChar,
                                                                            const tavro_wstring& in_identifierQuoteChar,
                                                                            bool in_isMetadataId)
{
    LogEntrance("MakeNewCaseInsensitiveMetadataResult");
    return DSIDataEngine::MakeNewMetadataResult(in_tableId, in_restrictions, in_escapeChar, in_identifierQuoteChar,
                                                in_isMetadataId);
}

// Works in three stages: filters are built from the arguments, the restrictions are rewritten from
// the values those filters yield, and the result is created with both. A server that does not know
// the key call yields a warning and an empty result instead of an error.
AutoPtr<DSI::IResult> DruneDataEngine::MakeNewMetadataResultForPrimaryandForeignKeys(
    DSI::DSIMetadataTableID in_tableId, const std::vector<Variant>& in_restrictions, const tavro_wstring& in_escapeChar,
    const tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId)
{
    LogEntrance("MakeNewMetadataResultForPrimaryandForeignKeys");
    // Owned until the result takes them over.
    Support::AutoVector<DSI::DSIMetadataFilter> ownedFilters;
    {
        // The factory fills a list of raw pointers. They are handed to the owning vector at once,
        // so that an exception in the steps below still frees them.
        std::vector<DSI::DSIMetadataFilter*> made;
        DSI::DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(
            in_restrictions, in_tableId, in_escapeChar, in_identifierQuoteChar, in_isMetadataId, IsODBCVersion3(), made,
            m_statement.GetParentConnection());
        for (DSI::DSIMetadataFilter* filter : made)
        {
            ownedFilters.TakeOwnership(filter);
        }
    }
    DSI::DSIMetadataRestrictions inputFilters;
    DSI::DSIMetadataRestrictionGenerator(inputFilters, ShouldPerformFiltering())
        .PopulateDSIInputFilterMap(in_tableId, in_restrictions, ownedFilters.GetVector());
    m_metadataRestrictions = in_restrictions;
    // Guarantees that the loop below can write every position even if the application passed fewer
    // arguments: six for foreign keys, three for primary keys. Entries beyond those are kept as
    // they came.
    m_metadataRestrictions.resize(
        std::max<size_t>(m_metadataRestrictions.size(), DSI::DSI_FOREIGN_KEYS_METADATA == in_tableId ? 6 : 3));
    // The order of the tags is the order of the arguments: catalog, schema and table of the
    // primary-key table, then the same three for the foreign-key table. Primary-key requests use
    // the first three only.
    const DSI::DSIOutputMetadataColumnTag keyTableTags[] = {
        DSI::DSI_PK_CATALOG_NAME_COLUMN_TAG, DSI::DSI_PK_SCHEMA_NAME_COLUMN_TAG, DSI::DSI_PK_TABLE_NAME_COLUMN_TAG,
        DSI::DSI_FK_CATALOG_NAME_COLUMN_TAG, DSI::DSI_FK_SCHEMA_NAME_COLUMN_TAG, DSI::DSI_FK_TABLE_NAME_COLUMN_TAG};
    const size_t normalised = (DSI::DSI_FOREIGN_KEYS_METADATA == in_tableId) ? 6 : 3;
    for (size_t i = 0; i < normalised; ++i)
    {
        m_metadataRestrictions[i] = TagValue(inputFilters, keyTableTags[i]);
    }
    // Has to follow the loop above, since the check reads the normalised restrictions from the
    // member. It also stands outside the try block, so its error reaches the application.
    if (m_settings.m_throwOnPKFKRestriction)
    {
        CheckUnsupportedRestrictionsForPrimaryandForeignKeys(in_tableId);
    }
    std::vector<DSI::DSIMetadataFilter*> filters;
    // Space is reserved before ownership is given up. Without it, a push_back that failed to
    // allocate would lose the filter just detached.
    filters.reserve(ownedFilters.size());
    for (size_t i = 0; i < ownedFilters.size(); ++i)
    {
        filters.push_back(ownedFilters.Detach(i));
    }
    try
    {
        return MakeKeysResult(in_tableId, m_metadataRestrictions, filters, in_isMetadataId, false);
    }
    catch (ErrorException& e)
    {
        // Only this key means that the server lacks the call. Any other failure is passed on, so
        // that a real error is not mistaken for a table without keys.
        if (tavro_wstring("DruneUnknownThriftClientAPI") != e.GetMessageKeyOrText())
        {
            throw;
        }
        m_log->LogDebug(DRUNE_LOG_NAMESPACE, CLASS_NAME, "MakeNewMetadataResultForPrimaryandForeignKeys",
                        "Unknown Thrift Client API method error occurred. Error from Thrift client layer: %s",
                        e.GetMessageText(m_statement.GetMessageSource(), MESSAGE_LOCALE).GetAsUTF8().c_str());
        // The application learns from the warning that the empty result comes from a missing
        // server call and not from an absence of keys. A statement without a listener gets the
        // empty result alone.
        if (Support::IWarningListener* listener = m_statement.GetWarningListener())
        {
            listener->PostWarning(e, Support::DIAG_GENERAL_WARNING);
        }
    }
    // The caller reads a result of the key function's shape: an empty one.
    std::vector<DSI::DSIMetadataFilter*> noFilters;
    return MakeKeysResult(in_tableId, m_metadataRestrictions, noFilters, in_isMetadataId, true);
}

// The filter list is taken by non-const reference because the result takes over the filters in it;
// callers must not free or reuse them afterwards. An empty list is passed when there is nothing to
// filter.
AutoPtr<DSI::IResult> DruneDataEngine::MakeKeysResult(DSI::DSIMetadataTableID in_tableId,
                                                      const std::vector<Variant>& in_restrictions,
                                                      std::vector<DSI::DSIMetadataFilter*>& io_filters,
                                                      bool in_isUnfiltered, bool in_isEmpty)
{
    return AutoPtr<DSI::IResult>(new DrunePrimaryKeysForeignKeysResult(
        m_statement, m_settings, in_tableId, in_restrictions, io_filters, in_isUnfiltered, in_isEmpty));
}

void DruneDataEngine::CheckUnsupportedRestrictionsForPrimaryandForeignKeys(DSI::DSIMetadataTableID in_tableId) const
{
    LogEntrance("CheckUnsupportedRestrictionsForPrimaryandForeignKeys");
    if (DSI::DSI_FOREIGN_KEYS_METADATA != in_tableId)
    {
        return;
    }
    // A null restriction and an empty string both count as not named.
    const auto isNamed = [this](size_t in_position) {
        return HoldsString(m_metadataRestrictions, in_position) &&
               !m_metadataRestrictions[in_position].GetWStringValue().IsEmpty();
    };
    // The catalog and schema of the primary-key table may be left to the
    // current ones; its name is what asks for the table.
    if (isNamed(2) && !isNamed(3) && !isNamed(4) && !isNamed(5))
    {
        TAVROTHROW(ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                  tavro_wstring("DruneRestrictionsOnPkFkNotSupported")));
    }
}

// Returns the catalog filter for the cache and reports whether the request can match at all. It
// may also rewrite m_catalogFilter, which CreateMetadataHelper passes on, so it has to run before
// the helper is made. Without server catalogs the answer is the synthetic catalog, and only
// out_isMatching tells whether the application's filter selects it.
tavro_wstring DruneDataEngine::PrefetchCatalog(const tavro_wstring& in_escapeChar, bool in_isMetadataId,
                                               bool& out_isMatching)
{
    out_isMatching = true;
    if (m_settings.m_isServerSupportsCatalogs)
    {
        // The counterpart of the synthetic rule in ApplyCatalogRules, taken under the same
        // settings.
        if (m_settings.m_isConvertSyntheticCatalogFilterToNullFilter && IsSynthetic(m_catalogFilter))
        {
            if (in_isMetadataId && m_settings.m_isResolveSyntheticCatalogToCurrentCatalogWhenMetadataIdTrue)
            {
                m_catalogFilter = DruneUtils::FromUTF8(m_currentCatalog);
                return DruneUtils::GenerateCatalogFunctionFilter(m_catalogFilter, in_escapeChar,
                                                                 m_isCatalogAsIdentifier);
            }
            // The member becomes null, so the helper sees no catalog restriction, while the cache
            // is given the pattern that matches every catalog.
            m_catalogFilter = tavro_wstring();
            return tavro_wstring("%");
        }
        return DruneUtils::GenerateCatalogFunctionFilter(m_catalogFilter, in_escapeChar, m_isCatalogAsIdentifier);
    }
    // No catalog given matches every catalog, the synthetic one too.
    if (m_catalogFilter.IsNull())
    {
        return tavro_wstring(DRUNE_CATALOG);
    }
    // The synthetic catalog is matched without case, as every name is.
    if (m_isCatalogAsIdentifier)
    {
        // Trailing blanks do not count in an identifier, so "spark  " still names the synthetic
        // catalog.
        m_catalogFilter.RTrim();
        out_isMatching = m_catalogFilter.IsEqual(tavro_wstring(DRUNE_CATALOG), false);
    }
    else
    {
        // Here the filter is a pattern: "SP%" matches and "main" does not. The application's
        // escape character, if it gave one, is honoured.
        out_isMatching = DruneUtils::IsLikeIgnoringCase(DRUNE_CATALOG, m_catalogFilter.GetAsUTF8(), EscapeOrNull());
    }
    return tavro_wstring(DRUNE_CATALOG);
}

const char* DruneDataEngine::EscapeOrNull() const
{
    // The pointer belongs to m_escapeString and is valid only until that member is replaced.
    return m_escapeString.IsNull() ? nullptr : m_escapeString->c_str();
}

// Tables and columns are served by first filling the cache with the captured filters and then
// building a source that reads from it. An id without a case gives a null source.
AutoPtr<DSI::DSIMetadataSource> DruneDataEngine::MakeNewMetadataTable(DSI::DSIMetadataTableID in_tableId,
                                                                      DSI::DSIMetadataRestrictions& in_restrictions,
                                                                      const tavro_wstring& in_escapeChar,
                                                                      const tavro_wstring&, bool in_isMetadataId)
{
    LogEntrance("MakeNewMetadataTable");
    switch (static_cast<int32_t>(in_tableId))
    {
    case DSI::DSI_TABLE_METADATA:
    case DSI::DSI_COLUMNS_METADATA:
    {
        bool isMatching = true;
        // The catalog goes by m_isCatalogAsIdentifier, the schema and table below by
        // m_isMetadataId. The two differ for the columns function, whose catalog is an exact name
        // even when its schema and table are patterns.
        const tavro_wstring catalog = PrefetchCatalog(in_escapeChar, in_isMetadataId, isMatching);
        const tavro_wstring schema =
            DruneUtils::GenerateCatalogFunctionFilter(m_schemaFilter, in_escapeChar, m_isMetadataId);
        const tavro_wstring table =
            DruneUtils::GenerateCatalogFunctionFilter(m_tableFilter, in_escapeChar, m_isMetadataId);
        if (DSI::DSI_TABLE_METADATA == in_tableId)
        {
            // The prefetch comes before the source is constructed, because the source and its
            // helper are handed the cache that it fills. The matching flag goes along, so that the
            // cache knows when the catalog filter excludes the synthetic catalog.
            GetMetadataCache().PrefetchTablesMetadata(catalog, schema, table, isMatching);
            return AutoPtr<DSI::DSIMetadataSource>(new DriverSupport::DSDSIExtTablesMetadataSource(
                in_restrictions, CreateMetadataHelper(), GetMetadataCache(), this, *m_log));
        }
        // By metadata id the prefetch uses the fixed null column filter in place of the captured
        // column name; the source still receives the restrictions themselves.
        const tavro_wstring column =
            m_isMetadataId ? tavro_wstring(DRUNE_NULL_COL_FILTER)
                           : DruneUtils::GenerateCatalogFunctionFilter(m_columnFilter, in_escapeChar, false);
        GetMetadataCache().PrefetchColumnsMetadata(catalog, schema, table, column, isMatching);
        return AutoPtr<DSI::DSIMetadataSource>(new DriverSupport::DSDSIExtColumnMetadataSource(
            in_restrictions, CreateMetadataHelper(), GetMetadataCache(), this, *m_log));
    }
    case DSI::DSI_CATALOG_METADATA:
        return AutoPtr<DSI::DSIMetadataSource>(new DriverSupport::DSCatalogOnlyMetadataSource(
            in_restrictions, GetMetadataCache().GetCatalogsForSQLTablesCatalogOnly()));
    case DSI::DSI_SCHEMA_METADATA:
        return AutoPtr<DSI::DSIMetadataSource>(new DriverSupport::DSSchemaOnlyMetadataSource(
            in_restrictions, *GetMetadataCache().GetSchemasForSQLTablesSchemaOnly()));
    case DSI::DSI_TYPE_INFO_METADATA:
        return AutoPtr<DSI::DSIMetadataSource>(
            new DruneTypeInfoMetadataSource(in_restrictions, *m_log, m_settings, IsODBCVersion3()));
    default:
        return AutoPtr<DSI::DSIMetadataSource>();
    }
}

AutoPtr<SQLEngine::DSIExtMetadataHelper> DruneDataEngine::CreateMetadataHelper()
{
    LogEntrance("CreateMetadataHelper");
    // The helper is given the filters as they stand at this moment, after PrefetchCatalog may have
    // changed the catalog filter.
    return AutoPtr<SQLEngine::DSIExtMetadataHelper>(
        new DruneMetadataHelper(m_statement, GetMetadataCache(), m_catalogFilter, m_schemaFilter, EscapeOrNull(),
                                m_isCatalogAsIdentifier, m_isMetadataId, m_settings, m_currentCatalog));
}

// A null result means that there is no such table, and exceptions are kept for real failures. The
// names are settled first, then the object is chosen in turn: the system environment table, a
// temporary table, or a server table.
SharedPtr<SQLEngine::DSIExtResultSet> DruneDataEngine::OpenTable(const tavro_wstring& in_catalog,
                                                                 const tavro_wstring& in_schema,
                                                                 const tavro_wstring& in_table,
                                                                 SQLEngine::DSIExtTableOpenType in_openType)
{
    LogEntrance("OpenTable");
    const bool isSynthetic = IsSynthetic(in_catalog);
    const bool hasCatalogs = m_settings.m_isServerSupportsCatalogs;
    // A server without catalogs has tables under the synthetic catalog only, so any other catalog
    // is answered without asking the server.
    if (!hasCatalogs && !isSynthetic)
    {
        return SharedPtr<SQLEngine::DSIExtResultSet>();
    }
    std::string catalog = in_catalog.GetAsUTF8();
    std::string schema;
    std::string table;
    ConvertToLCaseUTF8(in_schema, schema, m_currentDatabase.c_str());
    ConvertToLCaseUTF8(in_table, table);
    const bool isSysEnvTable = Support::IsEqualCI(schema, SYS_ENV_SCHEMA) && Support::IsEqualCI(table, SYS_ENV_TABLE);
    // During a prepare, "Main" becomes "main". A synthetic catalog becomes the current catalog in
    // lower case when the setting asks for it, and the synthetic name otherwise. Outside a prepare
    // the catalog stays as given, apart from the metadata case below.
    if (hasCatalogs && m_isPreparing)
    {
        if (!isSynthetic)
        {
            ConvertToLCaseUTF8(in_catalog, catalog);
        }
        else if (m_settings.m_isConvertSyntheticCatalogToCurrentCatalogForQuery && !isSysEnvTable)
        {
            ConvertToLCaseUTF8(DruneUtils::FromUTF8(m_currentCatalog), catalog);
        }
        else
        {
            catalog = DRUNE_CATALOG;
        }
    }
    else if (hasCatalogs && m_isMetadata && isSynthetic)
    {
        catalog = DRUNE_CATALOG;
    }
    if (isSynthetic && isSysEnvTable)
    {
        // The values are measured before the table object is created, so that they are there when
        // its rows are read.
        m_statement.GetDruneConnection().MeasureSysEnvValuesOnce();
        return SharedPtr<SQLEngine::DSIExtResultSet>(new DruneSysEnvTable(m_statement, m_settings, GetMetadataCache(),
                                                                          catalog, m_currentCatalog, schema, table));
    }
    // The test sees the name already folded to lower case. A name of the temporary form is looked
    // up in the manager alone: if it is unknown there, the answer is no table, and the server is
    // not tried.
    if (m_settings.m_enableTempTable && DruneTemporaryTableManager::IsOdbcTempTableName(table))
    {
        DruneTemporaryTableManager& manager = *m_statement.GetTemporaryTableManager();
        if (!manager.HasTempTable(schema, table))
        {
            return SharedPtr<SQLEngine::DSIExtResultSet>();
        }
        return SharedPtr<SQLEngine::DSIExtResultSet>(
            new DruneTemporaryTable(m_statement, m_settings, GetMetadataCache(), manager, catalog, m_currentCatalog,
                                    schema, table, in_openType));
    }
    SharedPtr<SQLEngine::DSIExtResultSet> opened(
        new DruneTable(m_statement, m_settings, GetMetadataCache(), catalog, m_currentCatalog, schema, table, true));
    try
    {
        // The columns are read now and the return value is dropped: the point is to make a missing
        // table show itself while a null can still be returned, not later in the middle of a
        // query.
        opened->GetSelectColumns();
    }
    catch (ErrorException& e)
    {
        if (IsMissingTable(e))
        {
            return SharedPtr<SQLEngine::DSIExtResultSet>();
        }
        throw;
    }
    return opened;
}

SharedPtr<SQLEngine::DSIExtProcedure> DruneDataEngine::OpenProcedure(const tavro_wstring& in_catalog,
                                                                     const tavro_wstring& in_schema,
                                                                     const tavro_wstring& in_procedure)
{
    LogEntrance("OpenProcedure");
    // A procedure is found only in the current catalog, compared without case, and with no schema
    // given. The cache is asked last, so a name that cannot match costs no lookup.
    if (in_catalog.IsEqual(DruneUtils::FromUTF8(m_currentCatalog), false) && in_schema.IsEmpty() &&
        GetMetadataCache().HasProcedure(in_procedure.GetAsUTF8()))
    {
        return SharedPtr<SQLEngine::DSIExtProcedure>(new DruneEmptyProcedure(in_catalog, in_schema, in_procedure));
    }
    return SharedPtr<SQLEngine::DSIExtProcedure>();
}

void DruneDataEngine::CreateTable(SharedPtr<SQLEngine::TableSpecification> in_specification)
{
    LogEntrance("CreateTable");
    std::string schema;
    std::string table;
    ConvertToLCaseUTF8(in_specification->GetSchema(), schema, m_currentDatabase.c_str());
    ConvertToLCaseUTF8(in_specification->GetName(), table);
    IDruneHiveClient& client = *m_statement.GetClient();
    // The guard lives until the method is left, by either return or by an exception, so columns
    // remembered for the connection do not outlive a change to its tables, even one that failed
    // part way.
    const DruneConnectionColumnCache::ForgetWhenDone forgetting(&m_connectionColumns);
    // OpenTable and DropTable make the same test on the folded name, so a temporary table is
    // created, opened and dropped through the one manager.
    if (m_settings.m_enableTempTable && DruneTemporaryTableManager::IsOdbcTempTableName(table))
    {
        m_statement.GetTemporaryTableManager()->CreateTable(schema, table, *in_specification->GetColumns(),
                                                            GetMetadataCache(), client);
        return;
    }
    DruneTable::CreateTable(in_specification->GetCatalog(), m_currentCatalog, schema, table,
                            *in_specification->GetColumns(), m_settings, client, GetMetadataCache(), *m_log, false,
                            nullptr);
}

void DruneDataEngine::DropTable(const tavro_wstring& in_catalog, const tavro_wstring& in_schema,
                                const tavro_wstring& in_table, SQLEngine::DSIExtTableDropOption)
{
    LogEntrance("DropTable");
    std::string schema;
    std::string table;
    ConvertToLCaseUTF8(in_schema, schema, m_currentDatabase.c_str());
    ConvertToLCaseUTF8(in_table, table);
    IDruneHiveClient& client = *m_statement.GetClient();
    // Declared before the branch so that dropping a temporary table and dropping a server table
    // both forget the remembered columns.
    const DruneConnectionColumnCache::ForgetWhenDone forgetting(&m_connectionColumns);
    if (m_settings.m_enableTempTable && DruneTemporaryTableManager::IsOdbcTempTableName(table))
    {
        m_statement.GetTemporaryTableManager()->DropTable(schema, table, client);
        return;
    }
    DruneTable::DropTable(in_catalog, schema, table, client, m_settings, *m_log);
}

// The lengths come from the settings and are converted with a check: a value that does not fit an
// unsigned 32-bit number, such as -1, throws here instead of wrapping to a huge column length.
AutoPtr<SQLEngine::DSIExtCustomBehaviorProvider> DruneDataEngine::CreateCustomBehaviorProvider()
{
    LogEntrance("CreateCustomBehaviorProvider");
    // A STRING and a BINARY as the type information and the server's results
    // describe them.
    const uint32_t stringLength = Support::tavro_number_cast_throw<uint32_t>(m_settings.m_defaultStringColumnLength,
                                                                             __func__, __FILE__, __LINE__);
    const uint32_t binaryLength =
        Support::tavro_number_cast_throw<uint32_t>(m_settings.m_binaryColumnLength, __func__, __FILE__, __LINE__);
    // The character type follows the Unicode setting, so that string expressions get the wide type
    // exactly when the driver is set to report Unicode character types.
    const int16_t stringType = m_settings.m_useUnicodeSqlCharacterTypes ? SQL_WVARCHAR : SQL_VARCHAR;
    return AutoPtr<SQLEngine::DSIExtCustomBehaviorProvider>(
        new DruneCustomBehaviorProvider(stringLength, stringType, binaryLength));
}

} // namespace Drune
} // namespace Tavro
