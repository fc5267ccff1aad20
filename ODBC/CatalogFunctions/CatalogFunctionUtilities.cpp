/*
 * Checks the arguments of ODBC catalog functions against constant tables and prepares search
 * patterns. Both checking methods look up the function's row through ChecksOf, walk one of its two
 * lists in order and throw at the first failure: ValidateParametersForCatalogFunction covers null
 * and overlong names, CheckOptionalFeaturesSupportedForCatalogFunction covers catalogs, schemas
 * and bookmarks the connection lacks. The context supplies the connection's limits and abilities.
 * GetActualLength measures a pattern for the table name check, and GetFilterForNullCatalog escapes
 * a driver's filter for use as a pattern.
 */
#include "ODBC/CatalogFunctionUtilities.h"

#include "ODBC/ODBCInternalException.h"
#include "Support/AttributeData.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/Tavro.h"

#include <sqlext.h>

#include <string>

namespace Tavro {
namespace ODBC {

using Support::AttributeData;
using Support::ErrorException;
using Support::tavro_wstring;
using Support::Variant;

ICatalogFunctionContext::~ICatalogFunctionContext() = default;

namespace {

// One argument rule of a catalog function.
enum class Rule : uint8_t
{
    // The catalog and schema null rules test SQL_ATTR_METADATA_ID themselves, together with the
    // connection's support, so the tables can list them as ALWAYS. The other null rules rely on
    // the When column instead.
    CATALOG_NULL,
    SCHEMA_NULL,
    TABLE_NULL,
    // Both table names of SQLForeignKeys null.
    TABLES_NULL,
    COLUMN_NULL,
    PROCEDURE_NULL,
    CATALOG_LENGTH,
    SCHEMA_LENGTH,
    TABLE_LENGTH,
    PROCEDURE_LENGTH,
    COLUMN_LENGTH
};

// Whether a rule applies, by SQL_ATTR_METADATA_ID. Arguments are identifiers
// when it is on: a null one is then an error; off, they are patterns or
// ordinary arguments for which null means "any".
enum class When : uint8_t
{
    ALWAYS,
    METADATA_ID_ON,
    METADATA_ID_OFF
};

// One row of a function's list. Rows run in the order written and the first failure throws, so
// moving a row changes which error a call with several bad arguments reports.
struct ArgumentCheck
{
    Rule rule;
    // Zero-based index into the argument vector the caller builds for the function.
    uint8_t position;
    // The second table of TABLES_NULL.
    uint8_t otherPosition;
    When when;
};

// Shared by the four SQLTables variants and SQLTablePrivileges. A null table name is an error only
// when it would be an identifier; as a pattern it means any table.
constexpr ArgumentCheck TABLES_CHECKS[] = {
    {Rule::CATALOG_NULL, 0, 0, When::ALWAYS},   {Rule::SCHEMA_NULL, 1, 0, When::ALWAYS},
    {Rule::TABLE_NULL, 2, 0, When::METADATA_ID_ON}, {Rule::CATALOG_LENGTH, 0, 0, When::ALWAYS},
    {Rule::SCHEMA_LENGTH, 1, 0, When::ALWAYS},  {Rule::TABLE_LENGTH, 2, 0, When::ALWAYS},
};

constexpr ArgumentCheck COLUMNS_CHECKS[] = {
    {Rule::CATALOG_NULL, 0, 0, When::ALWAYS},        {Rule::SCHEMA_NULL, 1, 0, When::ALWAYS},
    {Rule::TABLE_NULL, 2, 0, When::METADATA_ID_ON},  {Rule::COLUMN_NULL, 3, 0, When::METADATA_ID_ON},
    {Rule::CATALOG_LENGTH, 0, 0, When::ALWAYS},      {Rule::SCHEMA_LENGTH, 1, 0, When::ALWAYS},
    {Rule::TABLE_LENGTH, 2, 0, When::ALWAYS},        {Rule::COLUMN_LENGTH, 3, 0, When::ALWAYS},
};

// Differs from COLUMNS_CHECKS in the table name, which must be given here in both modes; only the
// column's null check depends on the mode.
constexpr ArgumentCheck COLUMN_PRIVILEGES_CHECKS[] = {
    {Rule::CATALOG_NULL, 0, 0, When::ALWAYS},       {Rule::SCHEMA_NULL, 1, 0, When::ALWAYS},
    {Rule::TABLE_NULL, 2, 0, When::ALWAYS},         {Rule::COLUMN_NULL, 3, 0, When::METADATA_ID_ON},
    {Rule::CATALOG_LENGTH, 0, 0, When::ALWAYS},     {Rule::SCHEMA_LENGTH, 1, 0, When::ALWAYS},
    {Rule::TABLE_LENGTH, 2, 0, When::ALWAYS},       {Rule::COLUMN_LENGTH, 3, 0, When::ALWAYS},
};

// Primary-key table at 0 to 2, foreign-key table at 3 to 5: either may be
// left out, not both.
constexpr ArgumentCheck FOREIGN_KEYS_CHECKS[] = {
    {Rule::CATALOG_NULL, 0, 0, When::ALWAYS},         {Rule::SCHEMA_NULL, 1, 0, When::ALWAYS},
    {Rule::TABLE_NULL, 2, 0, When::METADATA_ID_ON},   {Rule::TABLE_NULL, 5, 0, When::METADATA_ID_ON},
    {Rule::TABLES_NULL, 2, 5, When::METADATA_ID_OFF}, {Rule::CATALOG_LENGTH, 0, 0, When::ALWAYS},
    {Rule::SCHEMA_LENGTH, 1, 0, When::ALWAYS},        {Rule::TABLE_LENGTH, 2, 0, When::ALWAYS},
    {Rule::CATALOG_NULL, 3, 0, When::ALWAYS},         {Rule::SCHEMA_NULL, 4, 0, When::ALWAYS},
    {Rule::CATALOG_LENGTH, 3, 0, When::ALWAYS},       {Rule::SCHEMA_LENGTH, 4, 0, When::ALWAYS},
    {Rule::TABLE_LENGTH, 5, 0, When::ALWAYS},
};

// SQLPrimaryKeys and SQLStatistics name one table, which must be given.
constexpr ArgumentCheck ONE_TABLE_CHECKS[] = {
    {Rule::CATALOG_NULL, 0, 0, When::ALWAYS},   {Rule::SCHEMA_NULL, 1, 0, When::ALWAYS},
    {Rule::TABLE_NULL, 2, 0, When::ALWAYS},     {Rule::CATALOG_LENGTH, 0, 0, When::ALWAYS},
    {Rule::SCHEMA_LENGTH, 1, 0, When::ALWAYS},  {Rule::TABLE_LENGTH, 2, 0, When::ALWAYS},
};

// Position 0 is the identifier type, not a name.
constexpr ArgumentCheck SPECIAL_COLUMNS_CHECKS[] = {
    {Rule::CATALOG_NULL, 1, 0, When::ALWAYS},   {Rule::SCHEMA_NULL, 2, 0, When::ALWAYS},
    {Rule::TABLE_NULL, 3, 0, When::ALWAYS},     {Rule::CATALOG_LENGTH, 1, 0, When::ALWAYS},
    {Rule::SCHEMA_LENGTH, 2, 0, When::ALWAYS},  {Rule::TABLE_LENGTH, 3, 0, When::ALWAYS},
};

constexpr ArgumentCheck PROCEDURES_CHECKS[] = {
    {Rule::CATALOG_NULL, 0, 0, When::ALWAYS},           {Rule::SCHEMA_NULL, 1, 0, When::ALWAYS},
    {Rule::PROCEDURE_NULL, 2, 0, When::METADATA_ID_ON}, {Rule::CATALOG_LENGTH, 0, 0, When::ALWAYS},
    {Rule::SCHEMA_LENGTH, 1, 0, When::ALWAYS},          {Rule::PROCEDURE_LENGTH, 2, 0, When::ALWAYS},
};

// Adds the column at position 3 to the checks of SQLProcedures; procedure and column may both be
// null while they are patterns.
constexpr ArgumentCheck PROCEDURE_COLUMNS_CHECKS[] = {
    {Rule::CATALOG_NULL, 0, 0, When::ALWAYS},           {Rule::SCHEMA_NULL, 1, 0, When::ALWAYS},
    {Rule::PROCEDURE_NULL, 2, 0, When::METADATA_ID_ON}, {Rule::COLUMN_NULL, 3, 0, When::METADATA_ID_ON},
    {Rule::CATALOG_LENGTH, 0, 0, When::ALWAYS},         {Rule::SCHEMA_LENGTH, 1, 0, When::ALWAYS},
    {Rule::PROCEDURE_LENGTH, 2, 0, When::ALWAYS},       {Rule::COLUMN_LENGTH, 3, 0, When::ALWAYS},
};

// One optional-feature check at an argument position.
enum class Feature : uint8_t
{
    CATALOG,
    SCHEMA,
    BOOKMARKS
};

struct FeatureCheck
{
    Feature feature;
    // Ignored for BOOKMARKS, which reads no argument; the 0 in those rows is a filler. That is why
    // SQLGetTypeInfo can be checked with an empty argument vector.
    uint8_t position;
};

constexpr FeatureCheck USUAL_FEATURES[] = {{Feature::CATALOG, 0}, {Feature::SCHEMA, 1}, {Feature::BOOKMARKS, 0}};
// Two catalog and schema pairs, one for each table of the relationship: 0 and 1 for the primary
// key, 3 and 4 for the foreign key.
constexpr FeatureCheck FOREIGN_KEYS_FEATURES[] = {
    {Feature::CATALOG, 0}, {Feature::SCHEMA, 1}, {Feature::CATALOG, 3}, {Feature::SCHEMA, 4}, {Feature::BOOKMARKS, 0}};
// Shifted by one against USUAL_FEATURES, since the names start at position 1.
constexpr FeatureCheck SPECIAL_COLUMNS_FEATURES[] = {
    {Feature::CATALOG, 1}, {Feature::SCHEMA, 2}, {Feature::BOOKMARKS, 0}};
constexpr FeatureCheck TYPE_INFO_FEATURES[] = {{Feature::BOOKMARKS, 0}};

// A constant array seen whole, so that every function's list fits one table.
template <class T>
class Span
{
public:
    // Takes the array by reference so that its size is deduced and cannot disagree with the data.
    // Only a pointer is kept, so the array must outlive the span, as the namespace-scope tables
    // do.
    template <size_t N>
    constexpr Span(const T (&in_array)[N]) : m_first(in_array), m_count(N)
    {
    }
    // An empty list: begin and end are equal, so a loop over it does nothing.
    constexpr Span() : m_first(nullptr), m_count(0) {}

    const T* begin() const { return m_first; }
    const T* end() const { return m_first + m_count; }

private:
    const T* m_first;
    size_t m_count;
};

struct FunctionChecks
{
    Span<ArgumentCheck> arguments;
    Span<FeatureCheck> features;
};

// Indexed by identifier.
constexpr FunctionChecks FUNCTION_CHECKS[] = {
    {TABLES_CHECKS, USUAL_FEATURES},                // SQLTables
    {TABLES_CHECKS, USUAL_FEATURES},                // catalogs
    {TABLES_CHECKS, USUAL_FEATURES},                // schemas
    {TABLES_CHECKS, USUAL_FEATURES},                // table types
    {TABLES_CHECKS, USUAL_FEATURES},                // SQLTablePrivileges
    {COLUMNS_CHECKS, USUAL_FEATURES},               // SQLColumns
    {COLUMN_PRIVILEGES_CHECKS, USUAL_FEATURES},     // SQLColumnPrivileges
    {FOREIGN_KEYS_CHECKS, FOREIGN_KEYS_FEATURES},   // SQLForeignKeys
    {ONE_TABLE_CHECKS, USUAL_FEATURES},             // SQLPrimaryKeys
    {SPECIAL_COLUMNS_CHECKS, SPECIAL_COLUMNS_FEATURES}, // SQLSpecialColumns
    {ONE_TABLE_CHECKS, USUAL_FEATURES},             // SQLStatistics
    {PROCEDURES_CHECKS, USUAL_FEATURES},            // SQLProcedures
    {PROCEDURE_COLUMNS_CHECKS, USUAL_FEATURES},     // SQLProcedureColumns
    {Span<ArgumentCheck>(), TYPE_INFO_FEATURES},    // SQLGetTypeInfo
};
// Guards the number of rows, not their order. The rows carry no identifier, so a new function's
// row has to be placed by hand where its enumerator stands.
static_assert(CATALOG_FUNCTION_COUNT == sizeof(FUNCTION_CHECKS) / sizeof(FUNCTION_CHECKS[0]),
              "one entry per catalog function");

const FunctionChecks& ChecksOf(CatalogFunctionId in_id)
{
    // Checked before indexing, as both public checking methods pass their identifier straight to
    // this function.
    if (in_id < 0 || in_id >= CATALOG_FUNCTION_COUNT)
    {
        TAVROTHROW(ODBCInternalException(tavro_wstring(L"InvalidCatalogFuncID")));
    }
    return FUNCTION_CHECKS[in_id];
}

// The arguments a list of checks reads must all be there: the caller builds
// the vector for the function.
template <class Check>
void AssertArgumentsPresent(const Span<Check>& in_checks, size_t in_argumentCount)
{
    for (const Check& check : in_checks)
    {
        // Looks at every row, including those the current mode will skip. The second position of
        // TABLES_NULL is not read here, but 5 is also the position of other rows in that list, so
        // it is covered: SQLForeignKeys needs at least six arguments.
        TAVRO_ASSERT(check.position < in_argumentCount);
    }
}

[[noreturn]] void Raise(Support::DiagState in_state, const wchar_t* in_key)
{
    TAVROTHROW(ErrorException(in_state, Support::ODBC_ERROR, tavro_wstring(in_key)));
}

tavro_wstring InfoString(const ICatalogFunctionContext& in_context, uint16_t in_infoType)
{
    // Missing information and a value that is not a string both give an empty string. It equals
    // neither "Y" nor "N", so neither catalog check raises when the connection does not say
    // whether it supports catalogs.
    const AttributeData* value = in_context.GetInfo(in_infoType);
    return (nullptr != value && nullptr != value->GetWStringValue()) ? *value->GetWStringValue() : tavro_wstring(L"");
}

// 0, no limit, when the connection gives none.
int32_t MaximumLength(const ICatalogFunctionContext& in_context, uint16_t in_infoType)
{
    const AttributeData* value = in_context.GetInfo(in_infoType);
    return (nullptr != value) ? value->GetUInt16Value() : 0;
}

bool IsNull(const Variant& in_argument)
{
    return in_argument.GetWStringValue().IsNull();
}

// Null checks -----------------------------------------------------------------

void CheckInvalidUseOfNullPointerForCatalogName(const ICatalogFunctionContext& in_context, const Variant& in_argument,
                                                bool in_metadataId)
{
    // A null catalog identifier is an error only where catalogs exist; without them the
    // application has none to give. The connection is asked last, once the mode and the null
    // argument make its answer matter.
    if (in_metadataId && IsNull(in_argument) && (tavro_wstring(L"Y") == InfoString(in_context, SQL_CATALOG_NAME)))
    {
        Raise(Support::DIAG_INVALID_NULL_PTR, L"InvalidNullCatalogName");
    }
}

void CheckInvalidUseOfNullPointerForSchemaName(const ICatalogFunctionContext& in_context, const Variant& in_argument,
                                               bool in_metadataId)
{
    if (in_metadataId && IsNull(in_argument) && in_context.HasSchemaSupport())
    {
        Raise(Support::DIAG_INVALID_NULL_PTR, L"InvalidNullSchemaName");
    }
}

// Takes no mode, since the function's list has already decided whether a null table name matters.
void CheckInvalidUseOfNullPointerForTableName(const Variant& in_argument)
{
    if (IsNull(in_argument))
    {
        Raise(Support::DIAG_INVALID_NULL_PTR, L"InvalidNullTableName");
    }
}

void CheckInvalidUseOfNullPointerForTableNames(const Variant& in_first, const Variant& in_second)
{
    // One name is enough: with only the primary-key table given, or only the foreign-key table,
    // the call passes.
    if (IsNull(in_first) && IsNull(in_second))
    {
        Raise(Support::DIAG_INVALID_NULL_PTR, L"InvalidNullTableName");
    }
}

// The flag switches the check on. RunCheck passes true because Applies has already weighed the
// mode.
void CheckInvalidUseOfNullPointerForColumnName(const Variant& in_argument, bool in_flag)
{
    if (in_flag && IsNull(in_argument))
    {
        Raise(Support::DIAG_INVALID_NULL_PTR, L"InvalidNullColumnName");
    }
}

void CheckInvalidUseOfNullPointerForProcedureName(const Variant& in_argument, bool in_flag)
{
    if (in_flag && IsNull(in_argument))
    {
        Raise(Support::DIAG_INVALID_NULL_PTR, L"InvalidNullProcName");
    }
}

// Length checks ---------------------------------------------------------------

void CheckNameLength(const ICatalogFunctionContext& in_context, const Variant& in_argument, uint16_t in_infoType,
                     const wchar_t* in_key)
{
    const int32_t limit = MaximumLength(in_context, in_infoType);
    // The limit is inclusive: with a limit of 128, a name of 128 passes and one of 129 raises.
    if ((0 != limit) && (in_argument.GetWStringValue().GetLength() > limit))
    {
        Raise(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, in_key);
    }
}

void CheckInvalidCatalogNameLength(const ICatalogFunctionContext& in_context, const Variant& in_argument)
{
    CheckNameLength(in_context, in_argument, SQL_MAX_CATALOG_NAME_LEN, L"CatalogNameTooLong");
}

void CheckInvalidSchemaNameLength(const ICatalogFunctionContext& in_context, const Variant& in_argument)
{
    CheckNameLength(in_context, in_argument, SQL_MAX_SCHEMA_NAME_LEN, L"SchemaNameTooLong");
}

void CheckInvalidProcedureNameLength(const ICatalogFunctionContext& in_context, const Variant& in_argument)
{
    CheckNameLength(in_context, in_argument, SQL_MAX_PROCEDURE_NAME_LEN, L"ProcNameTooLong");
}

void CheckInvalidColumnNameLength(const ICatalogFunctionContext& in_context, const Variant& in_argument)
{
    // Counts the argument as written, with wildcards and escapes included, unlike the table name
    // check.
    CheckNameLength(in_context, in_argument, SQL_MAX_COLUMN_NAME_LEN, L"ColumnNameTooLong");
}

// Where the table name is a search pattern, what it stands for counts.
bool IsTableNamePattern(CatalogFunctionId in_id, bool in_metadataId)
{
    return !in_metadataId && ((CATALOG_FUNCTION_TABLES == in_id) || (CATALOG_FUNCTION_TABLE_PRIVILEGES == in_id) ||
                              (CATALOG_FUNCTION_COLUMNS == in_id));
}

void CheckInvalidTableNameLength(const ICatalogFunctionContext& in_context, const Variant& in_argument,
                                 CatalogFunctionId in_id, bool in_metadataId)
{
    const int32_t limit = MaximumLength(in_context, SQL_MAX_TABLE_NAME_LEN);
    const tavro_wstring& name = in_argument.GetWStringValue();
    // Leaves before the name is measured, so a null table name never fails for its length; whether
    // null is allowed is for the null rules to decide.
    if ((0 == limit) || name.IsNull())
    {
        return;
    }
    // With a limit of 5 and a backslash as escape, the pattern ab\_cd% counts as 5 and passes. As
    // an identifier, or for a function such as SQLPrimaryKeys, the same text counts as 7 and
    // raises.
    const int32_t length = IsTableNamePattern(in_id, in_metadataId)
                               ? CatalogFunctionUtilities::GetActualLength(
                                     name, InfoString(in_context, SQL_SEARCH_PATTERN_ESCAPE))
                               : name.GetLength();
    if (length > limit)
    {
        Raise(Support::DIAG_INVALID_STR_OR_BUFFER_LENGTH, L"TableNameTooLong");
    }
}

bool Applies(When in_when, bool in_metadataId)
{
    switch (in_when)
    {
    case When::METADATA_ID_ON:
        return in_metadataId;
    case When::METADATA_ID_OFF:
        return !in_metadataId;
    // Stands for ALWAYS.
    default:
        return true;
    }
}

void RunCheck(const ICatalogFunctionContext& in_context, CatalogFunctionId in_id, const ArgumentCheck& in_check,
              const std::vector<Variant>& in_arguments, bool in_metadataId)
{
    // Indexes without a bounds check of its own; AssertArgumentsPresent must have run on the same
    // list first.
    const Variant& argument = in_arguments[in_check.position];
    switch (in_check.rule)
    {
    case Rule::CATALOG_NULL:
        CheckInvalidUseOfNullPointerForCatalogName(in_context, argument, in_metadataId);
        break;
    case Rule::SCHEMA_NULL:
        CheckInvalidUseOfNullPointerForSchemaName(in_context, argument, in_metadataId);
        break;
    case Rule::TABLE_NULL:
        CheckInvalidUseOfNullPointerForTableName(argument);
        break;
    case Rule::TABLES_NULL:
        // The one rule that compares two arguments, and the only reader of otherPosition.
        CheckInvalidUseOfNullPointerForTableNames(argument, in_arguments[in_check.otherPosition]);
        break;
    case Rule::COLUMN_NULL:
        CheckInvalidUseOfNullPointerForColumnName(argument, true);
        break;
    case Rule::PROCEDURE_NULL:
        CheckInvalidUseOfNullPointerForProcedureName(argument, true);
        break;
    case Rule::CATALOG_LENGTH:
        CheckInvalidCatalogNameLength(in_context, argument);
        break;
    case Rule::SCHEMA_LENGTH:
        CheckInvalidSchemaNameLength(in_context, argument);
        break;
    case Rule::TABLE_LENGTH:
        // The only length rule that needs the function and the mode, because they decide whether
        // the name is a pattern.
        CheckInvalidTableNameLength(in_context, argument, in_id, in_metadataId);
        break;
    case Rule::PROCEDURE_LENGTH:
        CheckInvalidProcedureNameLength(in_context, argument);
        break;
    case Rule::COLUMN_LENGTH:
        CheckInvalidColumnNameLength(in_context, argument);
        break;
    }
}

// Optional features -------------------------------------------------------------

// Nothing, an empty name and "%" ask for no particular catalog or schema.
bool NamesNothingInParticular(const Variant& in_argument)
{
    const tavro_wstring& name = in_argument.GetWStringValue();
    // Only a lone "%" is let through: "a%" and even "%%" count as naming something.
    return (0 == name.GetLength()) || (tavro_wstring(L"%") == name);
}

void CheckCatalogSpecifiedButNotSupported(const ICatalogFunctionContext& in_context, const Variant& in_argument)
{
    // Refused only on an explicit "N".
    if (!NamesNothingInParticular(in_argument) && (tavro_wstring(L"N") == InfoString(in_context, SQL_CATALOG_NAME)))
    {
        Raise(Support::DIAG_OPTL_FEAT_NOT_IMPLD, L"CatalogNameNotSupported");
    }
}

void CheckSchemaSpecifiedButNotSupported(const ICatalogFunctionContext& in_context, const Variant& in_argument)
{
    if (NamesNothingInParticular(in_argument))
    {
        return;
    }
    // SQL_SCHEMA_USAGE is a bitmask of the statements that accept schema names, so 0 means schemas
    // are usable nowhere. If the connection gives no value, the argument is let through.
    const AttributeData* usage = in_context.GetInfo(SQL_SCHEMA_USAGE);
    if ((nullptr != usage) && (0 == usage->GetUInt32Value()))
    {
        Raise(Support::DIAG_OPTL_FEAT_NOT_IMPLD, L"SchemaNotSupported");
    }
}

void CheckBookmarksNotSupportedForCursorType(const ICatalogFunctionContext& in_context)
{
    // Both settings are needed to fail: variable-length bookmarks with another cursor type pass,
    // and so does a forward-only cursor without them.
    if ((SQL_UB_VARIABLE == in_context.GetStatementAttribute(SQL_ATTR_USE_BOOKMARKS)) &&
        (SQL_CURSOR_FORWARD_ONLY == in_context.GetStatementAttribute(SQL_ATTR_CURSOR_TYPE)))
    {
        Raise(Support::DIAG_OPTL_FEAT_NOT_IMPLD, L"BookmarkNotSupportedForCursorType");
    }
}

} // namespace

void CatalogFunctionUtilities::ValidateParametersForCatalogFunction(const ICatalogFunctionContext& in_context,
                                                                    CatalogFunctionId in_id,
                                                                    const std::vector<Variant>& in_arguments,
                                                                    bool in_metadataId)
{
    const Span<ArgumentCheck>& checks = ChecksOf(in_id).arguments;
    // Runs before the loop so that a vector too short for the function is noticed before any rule
    // reads from it.
    AssertArgumentsPresent(checks, in_arguments.size());
    // SQLGetTypeInfo has an empty list, so any arguments pass for it.
    for (const ArgumentCheck& check : checks)
    {
        if (Applies(check.when, in_metadataId))
        {
            RunCheck(in_context, in_id, check, in_arguments, in_metadataId);
        }
    }
}

void CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(
    const ICatalogFunctionContext& in_context, CatalogFunctionId in_id, const std::vector<Variant>& in_arguments)
{
    const Span<FeatureCheck>& checks = ChecksOf(in_id).features;
    for (const FeatureCheck& check : checks)
    {
        switch (check.feature)
        {
        case Feature::CATALOG:
            // Asserted row by row and not for the whole list up front, because a bookmark row's
            // position need not exist in the vector.
            TAVRO_ASSERT(check.position < in_arguments.size());
            CheckCatalogSpecifiedButNotSupported(in_context, in_arguments[check.position]);
            break;
        case Feature::SCHEMA:
            TAVRO_ASSERT(check.position < in_arguments.size());
            CheckSchemaSpecifiedButNotSupported(in_context, in_arguments[check.position]);
            break;
        case Feature::BOOKMARKS:
            CheckBookmarksNotSupportedForCursorType(in_context);
            break;
        }
    }
}

tavro_wstring CatalogFunctionUtilities::GetFilterForNullCatalog(DSI::DSIMetadataTableID in_tableId,
                                                                const ICatalogFunctionContext& in_context,
                                                                bool in_escapeForPattern)
{
    const tavro_wstring filter = in_context.GetDriverFilterForNullCatalog(in_tableId);
    // An empty filter, or one to be compared literally, is returned before the escape is looked
    // up, so a connection need not supply one in these cases.
    if (filter.IsEmpty() || !in_escapeForPattern)
    {
        return filter;
    }
    const AttributeData* escapeInfo = in_context.GetInfo(SQL_SEARCH_PATTERN_ESCAPE);
    // From here on the connection must report an escape string, even if it is an empty one.
    TAVRO_ASSERT(nullptr != escapeInfo && nullptr != escapeInfo->GetWStringValue());
    const tavro_wstring& escape = *escapeInfo->GetWStringValue();
    if (escape.IsEmpty())
    {
        // Without an escape character nothing can be escaped.
        return filter;
    }
    // The escape first, so that the escapes added next stay single.
    tavro_wstring escaped(filter);
    // With a backslash as escape, a_b becomes a\_b. Were the escape doubled last, that would turn
    // into a\\_b, a literal backslash followed by a live wildcard.
    escaped.Replace(escape, escape + escape);
    escaped.Replace(tavro_wstring(L"%"), escape + tavro_wstring(L"%"));
    escaped.Replace(tavro_wstring(L"_"), escape + tavro_wstring(L"_"));
    return escaped;
}

// Computes the fewest characters a name matching the pattern can have. With a backslash as escape,
// a\_b% counts a, the escaped underscore and b, and nothing for the percent sign, which gives 3.
int32_t CatalogFunctionUtilities::GetActualLength(const tavro_wstring& in_pattern, const tavro_wstring& in_escape)
{
    // The loop compares single characters, so an empty or longer escape string raises before the
    // pattern is looked at.
    if (1 != in_escape.GetLength())
    {
        Raise(Support::DIAG_INVALID_ESC_CHAR, L"InvalidArgumentValue");
    }
    const wchar_t escape = static_cast<wchar_t>(in_escape.CharAt(0));
    // wchar_t holds whole code points here.
    const std::wstring pattern = in_pattern.GetAsPlatformWString();
    int32_t length = 0;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        const wchar_t c = pattern[i];
        if (escape == c)
        {
            // Counted once, whatever follows: an escaped pair stands for one character, and an
            // escape before an ordinary character, or at the end, stands for itself. So \% counts
            // as 1 and \x as 2.
            ++length;
            const bool escapesNext =
                (i + 1 < pattern.size()) && ((escape == pattern[i + 1]) || (L'%' == pattern[i + 1]) || (L'_' == pattern[i + 1]));
            // Skips the escaped character. Otherwise the second escape of a pair would begin a new
            // one, and an escaped underscore would be counted twice.
            i += escapesNext ? 1 : 0;
        }
        else if (L'%' != c)
        {
            // An unescaped underscore counts, since it matches exactly one character; a percent
            // sign may match none and adds nothing.
            ++length;
        }
    }
    return length;
}

} // namespace ODBC
} // namespace Tavro
