/*
 * Stateless helpers shared by the code that builds and types AE trees. They check names and
 * statements against connection properties, merge and copy type metadata, search parse trees and
 * AE trees, compose qualified names, and translate parse-tree kinds and flags into engine
 * enumerations. Input that a helper cannot accept ends in an exception, while the two searches
 * report a miss as null.
 */
#include "SQLEngine/AETree/AEUtils.h"

#include "AETypeUtilities.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/IColumn.h"
#include "SQLEngine/AEBuilder/AEQColumnName.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <set>
#include <utility>

namespace Tavro {
namespace SQLEngine {

using Support::AttributeData;
using Support::AutoPtr;
using Support::SqlTypeMetadata;
using Support::tavro_wstring;

const tavro_wstring g_singleQuote(L"'");

namespace {

// The text of a connection property; a property the connection lacks reads
// as empty.
tavro_wstring TextProperty(DSIExtDataEngineContext& in_context, DSI::DSIConnPropertyKey in_key)
{
    const AttributeData* value = in_context.GetProperty(in_key);
    // A property that exists but has no text value reads as empty too.
    const tavro_wstring* text = value ? value->GetWStringValue() : nullptr;
    return text ? *text : tavro_wstring();
}

// Read for every qualified name a statement holds: compared in place rather
// than against a string made for each call.
bool IsExactlyY(const tavro_wstring& in_text)
{
    // The match is exact: "y" and "YES" both count as no.
    return (1 == in_text.GetLength()) && (u'Y' == in_text.GetConstBuffer()[0]);
}

// Highest first; types not listed never win.
const int16_t TYPE_PRECEDENCE[] = {
    SQL_TYPE_TIMESTAMP, SQL_TIMESTAMP, SQL_TYPE_DATE, SQL_DATE, SQL_TYPE_TIME, SQL_TIME,
    SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_DAY_TO_MINUTE,
    SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_HOUR_TO_MINUTE,
    SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY, SQL_INTERVAL_HOUR, SQL_INTERVAL_MINUTE,
    SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR, SQL_WLONGVARCHAR, SQL_LONGVARCHAR, SQL_GUID, SQL_NUMERIC, SQL_DECIMAL,
    SQL_DOUBLE, SQL_FLOAT, SQL_REAL, SQL_BIGINT, SQL_INTEGER, SQL_SMALLINT, SQL_TINYINT, SQL_BIT, SQL_WVARCHAR,
    SQL_WCHAR, SQL_VARCHAR};

const std::pair<PSNonTerminalType, SEComparisonType> COMPARISONS[] = {
    {PS_NT_EQUALS_OP, SE_COMP_EQ},       {PS_NT_NOT_EQUALS_OP, SE_COMP_NE},
    {PS_NT_GREATER_THAN_OP, SE_COMP_GT}, {PS_NT_GREATER_THAN_OR_EQUALS_OP, SE_COMP_GE},
    {PS_NT_LESS_THAN_OP, SE_COMP_LT},    {PS_NT_LESS_THAN_OR_EQUALS_OP, SE_COMP_LE}};

// The set type is a parameter so that its comparator decides what counts as a duplicate. The first
// repeated name throws; a correlation name, if given, selects the error that mentions it.
template <class NameSet>
void InsertUniqueNames(NameSet& io_seen, const std::vector<tavro_wstring>& in_names,
                       const tavro_wstring& in_correlationName)
{
    for (const tavro_wstring& name : in_names)
    {
        if (io_seen.insert(name).second)
        {
            continue;
        }
        if (!in_correlationName.IsEmpty())
        {
            SETHROW(SE_ERR_COR_SPEC_NON_UNIQUE_COLUMNS, in_correlationName, name);
        }
        SETHROW(SE_ERR_NON_UNIQUE_COL_REF, name);
    }
}

} // namespace

// Fits a parsed name to what the data source supports, changing both parts in place. A catalog is
// refused where catalogs are unsupported, and a schema where there is no schema term, unless it
// can be read as a catalog. With in_fill, a catalog still empty at the end takes the current one.
void AEUtils::AdjustCatalogAndSchema(DSIExtDataEngineContext* in_context, tavro_wstring& io_catalog,
                                     tavro_wstring& io_schema, bool in_fill)
{
    TAVRO_ASSERT(in_context);
    const bool hasCatalogs = IsExactlyY(TextProperty(*in_context, DSI::DSI_CONN_CATALOG_NAME));
    if (!io_catalog.IsEmpty() && !hasCatalogs)
    {
        SETHROW(SE_ERR_CATALOG_NOT_SUPPORTED);
    }
    if (!io_schema.IsEmpty() && TextProperty(*in_context, DSI::DSI_CONN_SCHEMA_TERM).IsEmpty())
    {
        // With catalogs but no schemas, a.t arrives with schema a and leaves with catalog a and an
        // empty schema. A three-part name has no such reading and is refused.
        if (!io_catalog.IsEmpty() || !hasCatalogs)
        {
            SETHROW(SE_ERR_SCHEMA_NOT_SUPPORTED);
        }
        // Without schemas a two-part name is a catalog and a table.
        io_catalog.Swap(io_schema);
        io_schema.Clear();
        return;
    }
    if (io_catalog.IsEmpty() && in_fill && hasCatalogs)
    {
        const AttributeData* current = in_context->GetProperty(DSI::DSI_CONN_CURRENT_CATALOG);
        TAVRO_ASSERT(current);
        const tavro_wstring* text = current->GetWStringValue();
        // With no current catalog text, the name stays without a catalog.
        if (text && !text->IsEmpty())
        {
            io_catalog = *text;
        }
    }
}

void AEUtils::CheckReadOnly(DSIExtDataEngineContext* in_context, const tavro_wstring& in_statementKind)
{
    TAVRO_ASSERT(in_context);
    const AttributeData* readOnly = in_context->GetProperty(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY);
    const AttributeData* accessMode = in_context->GetProperty(DSI::DSI_CONN_ACCESS_MODE);
    TAVRO_ASSERT(readOnly && accessMode);
    const tavro_wstring* text = readOnly->GetWStringValue();
    // Either condition is enough: the data source reports itself read-only, or the connection was
    // put in read-only access mode.
    if ((text && IsExactlyY(*text)) || (SQL_MODE_READ_ONLY == accessMode->GetUInt32Value()))
    {
        SETHROW(SE_ERR_DRIVER_READ_ONLY, in_statementKind);
    }
}

bool AEUtils::IsTypeNumeric(const SqlTypeMetadata* in_metadata)
{
    TAVRO_ASSERT(in_metadata);
    // A bit counts as numeric here, besides the integer, exact and approximate types.
    return in_metadata->IsIntegerType() || in_metadata->IsExactNumericType() ||
           in_metadata->IsApproximateNumericType() || (SQL_BIT == in_metadata->GetSqlType());
}

// An integer result is unsigned only if both sides are, so an unsigned and a signed integer give a
// signed one. For a non-integer result the answer is true whatever the two flags say.
bool AEUtils::IsCoercedTypeUnsigned(int16_t in_sqlType, bool in_isLeftUnsigned, bool in_isRightUnsigned)
{
    return !GetSqlTypeUtilities().IsIntegerType(in_sqlType) || (in_isLeftUnsigned && in_isRightUnsigned);
}

// Scans the precedence list from the top and returns the first type that equals either argument.
// SQL_INTEGER with SQL_VARCHAR gives SQL_INTEGER, and SQL_DOUBLE with SQL_DECIMAL gives
// SQL_DECIMAL, which stands earlier. SQL_CHAR is not listed, so it yields to SQL_VARCHAR. When
// neither type is listed the first argument is returned, and the order of the arguments then
// matters.
int16_t AEUtils::ComputeTypeUsingPrecedence(int16_t in_first, int16_t in_second)
{
    for (const int16_t type : TYPE_PRECEDENCE)
    {
        if ((type == in_first) || (type == in_second))
        {
            return type;
        }
    }
    return in_first;
}

// The caller owns the returned copy and may change it without touching the source.
AutoPtr<SqlTypeMetadata> AEUtils::CloneMetadata(const SqlTypeMetadata* in_metadata)
{
    TAVRO_ASSERT(in_metadata);
    AutoPtr<SqlTypeMetadata> typeMeta = in_metadata->Clone();
    TAVRO_ASSERT(!typeMeta.IsNull());
    return typeMeta;
}

void AEUtils::CopyColMetadata(DSI::IColumn* in_column, DSI::DSIColumnMetadata* in_dstMetadata)
{
    TAVRO_ASSERT(in_column);
    TAVRO_ASSERT(in_dstMetadata);
    in_dstMetadata->m_charOrBinaryLength = in_column->GetColumnSize();
    in_dstMetadata->m_nullable = in_column->IsNullable();
    in_dstMetadata->m_collatingCoercibility = in_column->GetCollatingCoercibility();
    DSI::DSIColumnMetadata* own = in_column->GetColumnMetadata();
    // The destination may be the column's own metadata object. Its collation is then already in
    // place, and only a different destination needs it copied.
    if (own != in_dstMetadata)
    {
        TAVRO_ASSERT(own);
        in_dstMetadata->m_collation = own->m_collation;
    }
}

PSParseNode* AEUtils::FindNextParseNodeOfType(PSParseNode* in_root, PSDataType in_type, const tavro_wstring& in_text)
{
    for (PSTreeWalker walker(in_root); walker.HasMore();)
    {
        PSParseNode* node = walker.GetNext();
        // The text is compared only when identifiers are sought; for other data types in_text is
        // ignored and the first node of the type is returned.
        if ((in_type == node->GetDataType()) && ((PS_DT_IDENTIFIER != in_type) || (in_text == node->ToString())))
        {
            return node;
        }
    }
    return nullptr;
}

// Returns the first match in the walker's parent-first order, so in_root itself can be the result.
// A null root throws in the walker's constructor, while a tree without a match gives null.
AENode* AEUtils::FindNextAENodeOfType(AENode* in_root, AENodeType in_type)
{
    for (AETreeWalker walker(in_root); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if (in_type == node->GetNodeType())
        {
            return node;
        }
    }
    return nullptr;
}

// Looks through a single negation: both ? and -? count as parameters, but a negated negation of
// one does not. A null node is simply not a parameter.
bool AEUtils::IsDynamicParameter(const AENode* in_node)
{
    if (!in_node)
    {
        return false;
    }
    if (AE_NT_VX_NEGATE == in_node->GetNodeType())
    {
        const AENode* operand = (0 < in_node->GetChildCount()) ? in_node->GetChild(0) : nullptr;
        return operand && (AE_NT_VX_PARAMETER == operand->GetNodeType());
    }
    return AE_NT_VX_PARAMETER == in_node->GetNodeType();
}

tavro_wstring AEUtils::GetQualifier(const AEQTableName& in_name)
{
    tavro_wstring text;
    if (!in_name.m_catalogName.IsEmpty())
    {
        text += in_name.m_catalogName;
        text += tavro_wstring(L".");
    }
    if (!in_name.m_schemaName.IsEmpty())
    {
        text += in_name.m_schemaName;
        text += tavro_wstring(L".");
    }
    else if (!text.IsEmpty())
    {
        // Keeps the place of the missing schema, so catalog c and table t give "c..t" and cannot
        // be mistaken for schema c. Without a catalog no extra dot is added: schema s and table t
        // give "s.t".
        text += tavro_wstring(L".");
    }
    if (!in_name.m_tableName.IsEmpty())
    {
        text += in_name.m_tableName;
    }
    return text;
}

// A column name is required; without a qualifier it is returned with no leading dot.
tavro_wstring AEUtils::GetQColString(const AEQColumnName& in_name)
{
    if (in_name.m_columnName.IsEmpty())
    {
        SETHROW_INVALID_ARG();
    }
    tavro_wstring text = GetQualifier(in_name);
    if (!text.IsEmpty())
    {
        text += tavro_wstring(L".");
    }
    text += in_name.m_columnName;
    return text;
}

tavro_wstring AEUtils::GetQColString(AEColumn* in_column)
{
    if (!in_column)
    {
        SETHROW_INVALID_ARG();
    }
    // Collects the parts from the column and leaves the joining, and the refusal of an empty
    // column name, to the overload above.
    AEQColumnName name;
    in_column->GetCatalogName(name.m_catalogName);
    in_column->GetSchemaName(name.m_schemaName);
    in_column->GetTableName(name.m_tableName);
    in_column->GetName(name.m_columnName);
    return GetQColString(name);
}

// Removes one character from both ends, or from neither. With a quote as in_char, 'ab' becomes ab,
// while 'ab without its closing quote stays as it is. Doubled quotes lose only the outer pair.
// in_char must be a single character, because it is compared with substrings of length 1.
tavro_wstring AEUtils::StripCharFromEnds(const tavro_wstring& in_text, const tavro_wstring& in_char)
{
    const int32_t length = in_text.GetLength();
    if ((0 == length) || (in_text.Substr(0, 1) != in_char))
    {
        return in_text;
    }
    // A lone matching character would otherwise be taken as both the opening and the closing one,
    // giving a substring length of -1.
    if (1 == length)
    {
        return tavro_wstring();
    }
    if (in_text.Substr(length - 1, 1) == in_char)
    {
        return in_text.Substr(1, length - 2);
    }
    return in_text;
}

// The names a and A clash only when in_caseSensitive is false. Returning normally means that no
// name was repeated.
void AEUtils::CheckNameUniqueness(bool in_caseSensitive, const std::vector<tavro_wstring>& in_names,
                                  const tavro_wstring& in_correlationName)
{
    if (in_caseSensitive)
    {
        std::set<tavro_wstring> seen;
        InsertUniqueNames(seen, in_names, in_correlationName);
        return;
    }
    std::set<tavro_wstring, tavro_wstring::CaseInsensitiveComparator> seen;
    InsertUniqueNames(seen, in_names, in_correlationName);
}

// Reads the quantifier child at in_index of a node that must have at least two children. A
// quantifier left out of the statement appears as a null-type node and means ALL.
SESetQuantifier AEUtils::GetSetQuantifier(PSParseNode* in_parent, size_t in_index)
{
    TAVRO_ASSERT(in_parent);
    TAVRO_ASSERT(1 < in_parent->GetChildCount());
    PSParseNode* child = in_parent->GetChild(in_index);
    TAVRO_ASSERT(child);
    if (PS_DT_NULL == child->GetDataType())
    {
        return SE_SET_QUANTIFIER_ALL;
    }
    TAVRO_ASSERT(PS_DT_FLAG == child->GetDataType());
    switch (child->GetFlagValue())
    {
        case PS_FLAG_ALL:
            return SE_SET_QUANTIFIER_ALL;
        case PS_FLAG_DISTINCT:
            return SE_SET_QUANTIFIER_DISTINCT;
        default:
            SETHROW_INVALID_PT();
    }
}

SEComparisonType AEUtils::TranslatePTComparisonType(PSNonTerminalType in_type)
{
    for (const auto& [type, comparison] : COMPARISONS)
    {
        if (type == in_type)
        {
            return comparison;
        }
    }
    // Reached when the kind is none of the six comparison operators in the table.
    SETHROW_INVALID_ARG();
}

// Accepts the flags ALL and ANY; another flag is an invalid argument.
SEQuantifierType AEUtils::TranslatePTQuantifierFlag(PSFlagValue in_flag)
{
    switch (in_flag)
    {
        case PS_FLAG_ALL:
            return SE_QUANT_ALL;
        case PS_FLAG_ANY:
            return SE_QUANT_ANY;
        default:
            SETHROW_INVALID_ARG();
    }
}

// Throws at the first null entry, so code after this call can use the types without testing them.
void AEUtils::CheckNativeParameterForNullMetadata(Support::AutoVector<SqlTypeMetadata>& in_types)
{
    for (SqlTypeMetadata* type : in_types)
    {
        if (!type)
        {
            SETHROW(SE_ERR_INVALID_SQL_TYPE_SPECIFIED, "NULL");
        }
    }
}

} // namespace SQLEngine
} // namespace Tavro
