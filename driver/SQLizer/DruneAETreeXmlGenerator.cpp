#include "driver/SQLizer/DruneAETreeXmlGenerator.h"

#include "SQLizerNarrowText.h"

#include "driver/SQLizer/SQLizerNodeClasses.h"

#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/SEQuantifierType.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace Drune {

using namespace SQLEngine;

namespace {

const char UNKNOWN_NAME[] = "UNKNOWN";

// clang-format off
// Indexed by node type; null for a type without a tag name.
const char* const TAG_NAMES[] = {
    "AND", "BETWEENPREDICATE", "BOOLEANTRUE", "COMPARISON", "EXISTSPREDICATE", "INPREDICATE",
    "LIKEPREDICATE", "NOT", "NULLPREDICATE", "OR", "QUANTIFIEDCOMPARISON", "AGGREGATE",
    "CROSSJOIN", "DISTINCT", nullptr, "EXCEPT", "INTERSECT", "JOIN",
    nullptr, nullptr, "PROCEDURE", "PROJECT", "SELECT", "SUBQUERY",
    "TABLE", "TABLECONSTRUCTOR", "TOP", "UNION", nullptr, nullptr,
    "ADD", "AGGR_FN", nullptr, nullptr, "COLUMN", "COUNTSTAR",
    nullptr, nullptr, "DEFAULT", "DIVIDE", "INTERVAL_LITERAL", "LITERAL",
    "MULTIPLY", nullptr, "NEGATE", "NULL", "PARAMETER", "PROXY_COLUMN",
    nullptr, "RENAME", "SCALARFN", "SEARCHEDCASE", "SEARCHEDWHENCLAUSE", "SIMPLECASE",
    "SIMPLEWHENCLAUSE", "SUBQUERY", "SUBTRACT", "VALUELIST", nullptr, nullptr,
    "SORT", "SETCLAUSE", "SETCLAUSELIST", "TOPNSORT", nullptr, nullptr,
    "ALTERTABLE", "CREATEINDEX", "CREATETABLE", nullptr, "CREATEVIEW", "DROPINDEX",
    "DROPTABLE", "DROPVIEW", "GRANT", "INSERT", "INSERTDEFAULTS", nullptr,
    nullptr, "PROCEDURECALL", "QUERY", "REVOKE", "SEARCHEDDELETE", "SEARCHEDUPDATE",
    nullptr, "SETCATALOG", "SETSCHEMA"
};

// Indexed by literal type; null for a type without a name.
const char* const LITERAL_TYPE_NAMES[] = {
    "APPROXNUM", "BINARY", "CHARSTR", "DATATYPE", "DATE", "DECIMAL",
    nullptr, nullptr, "TIME", "TIMESTAMP", "UNSIGNED INTEGER", "INTERVAL YEAR",
    "INTERVAL YEAR MONTH", "INTERVAL MONTH", "INTERVAL DAY", "INTERVAL DAY HOUR", "INTERVAL DAY MINUTE", "INTERVAL DAY SECOND",
    "INTERVAL HOUR", "INTERVAL HOUR MINUTE", "INTERVAL HOUR SECOND", "INTERVAL MINUTE", "INTERVAL MINUTE SECOND", "INTERVAL SECOND"
};

// Indexed by scalar-function identifier; null where the log has no name.
const char* const SCALAR_FN_NAMES[] = {
    nullptr, nullptr, "CONCAT", "INSERT", "LCASE", "LEFT",
    "LENGTH", "LOCATE2", "LOCATE3", "LTRIM", nullptr, "REPLACE",
    "RIGHT", "RTRIM", nullptr, "SPACE", "SUBSTRING3", "SUBSTRING2",
    "UCASE", "CURDATE", "CURTIME", "CURRENT_DATE", "CURRENT_TIME", nullptr,
    "CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP1", "DAYNAME", "DAYOFMONTH", "DAYOFWEEK", "DAYOFYEAR",
    nullptr, "HOUR", "MINUTE", "MONTH", "MONTHNAME", "NOW",
    "QUARTER", "SECOND", "TIMESTAMPADD", "TIMESTAMPDIFF", "WEEK", "WEEK_ISO",
    "YEAR", "ABS", "ACOS", "ASIN", "ATAN", "ATAN2",
    "CEILING", "COS", "COT", "DEGREES", "EXP", "FLOOR",
    "LOG", "LOG10", "MOD", "PI", "POWER", "RADIANS",
    "RAND0", "RAND1", "ROUND", "SIGN", "SIN", "SQRT",
    "TAN", "TRUNCATE", "DATABASE", "IFNULL", "NULL", "USER",
    "CONVERT", nullptr, nullptr, nullptr, "GREATEST", "LEAST",
    "CUSTOM"
};
// clang-format on

const char* const COMPARISON_OPERATOR_NAMES[] = {"EQ", "NE", "GT", "GE", "LT", "LE"};
const char* const QUANTIFIER_NAMES[] = {"ALL", "ANY"};
const char* const JOIN_TYPE_NAMES[] = {"INNER", "LEFT OUTER", "RIGHT OUTER", "FULL OUTER"};
// Indexed by aggregate identifier; the log names only these.
const char* const AGGREGATE_NAMES[] = {"AVG", "COUNT", "COUNT STAR", "MAX", "MIN", nullptr, nullptr, "SUM"};
const char* const SET_QUANTIFIER_NAMES[] = {"ALL", "DISTINCT"};

// The entry of the table at the value, "UNKNOWN" outside it or at a gap.
template <size_t N, class Value>
const char* NameAt(const char* const (&in_names)[N], Value in_value)
{
    const int64_t index = static_cast<int64_t>(in_value);
    if ((index < 0) || (static_cast<int64_t>(N) <= index) || (nullptr == in_names[index]))
    {
        return UNKNOWN_NAME;
    }
    return in_names[index];
}

const char* Flag(bool in_value)
{
    return in_value ? "TRUE" : "FALSE";
}

} // namespace

void DruneAETreeXmlGenerator::Generate(AENode* in_root, std::string* out_xml)
{
    m_output = out_xml;
    m_output->clear();
    in_root->AcceptVisitor(*this);
}

void DruneAETreeXmlGenerator::GenerateTagName(AENodeType in_type)
{
    *m_output += NameAt(TAG_NAMES, in_type);
}

void DruneAETreeXmlGenerator::GenerateIDAttributeValue(const void* in_identity)
{
    *m_output += std::to_string(reinterpret_cast<uintptr_t>(in_identity));
}

void DruneAETreeXmlGenerator::GenerateComparisonOperator(SEComparisonType in_type)
{
    *m_output += NameAt(COMPARISON_OPERATOR_NAMES, in_type);
}

void DruneAETreeXmlGenerator::GenerateLiteralType(PSLiteralType in_type)
{
    *m_output += NameAt(LITERAL_TYPE_NAMES, in_type);
}

void DruneAETreeXmlGenerator::GenerateEscapedString(const std::string& in_text)
{
    for (const char character : in_text)
    {
        switch (character)
        {
        case '\0':
            return;
        case '"':
            *m_output += "&quot;";
            break;
        case '&':
            *m_output += "&amp;";
            break;
        case '\'':
            *m_output += "&apos;";
            break;
        case '<':
            *m_output += "&lt;";
            break;
        case '>':
            *m_output += "&gt;";
            break;
        default:
            *m_output += character;
        }
    }
}

void DruneAETreeXmlGenerator::GenerateAfterAttributes(AENode* in_node)
{
    if (0 == in_node->GetChildCount())
    {
        *m_output += "/>";
        return;
    }
    GenerateChildrenAndEndTag(in_node);
}

void DruneAETreeXmlGenerator::StartElement(AENode* in_node)
{
    *m_output += '<';
    GenerateTagName(in_node->GetNodeType());
    *m_output += " id=\"";
    GenerateIDAttributeValue(in_node);
    *m_output += '"';
}

void DruneAETreeXmlGenerator::AddAttribute(const char* in_name, const std::string& in_value)
{
    *m_output += ' ';
    *m_output += in_name;
    *m_output += "=\"";
    *m_output += in_value;
    *m_output += '"';
}

void DruneAETreeXmlGenerator::AddEscapedAttribute(const char* in_name, const Support::tavro_wstring& in_value)
{
    *m_output += ' ';
    *m_output += in_name;
    *m_output += "=\"";
    GenerateEscapedString(SQLizer::NarrowText(in_value));
    *m_output += '"';
}

void DruneAETreeXmlGenerator::AddFlagAttribute(const char* in_name, bool in_value)
{
    AddAttribute(in_name, Flag(in_value));
}

void DruneAETreeXmlGenerator::GenerateChildrenAndEndTag(AENode* in_node)
{
    *m_output += '>';
    GenerateChildren(in_node);
    GenerateEndTag(in_node);
}

void DruneAETreeXmlGenerator::GenerateChildren(AENode* in_node)
{
    const size_t count = in_node->GetChildCount();
    for (size_t index = 0; index < count; ++index)
    {
        if (AENode* child = in_node->GetChild(index))
        {
            child->AcceptVisitor(*this);
        }
    }
}

void DruneAETreeXmlGenerator::GenerateEndTag(AENode* in_node)
{
    *m_output += "</";
    GenerateTagName(in_node->GetNodeType());
    *m_output += '>';
}

void DruneAETreeXmlGenerator::DefaultVisit(AENode* in_node)
{
    StartElement(in_node);
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitCastFn(AECastFn* in_node)
{
    // Written as a node of its own type, which has no tag name, and without
    // the attributes of the scalar function it derives from.
    DefaultVisit(in_node);
}

void DruneAETreeXmlGenerator::VisitComparison(AEComparison* in_node)
{
    StartElement(in_node);
    *m_output += " comparisonOperator=\"";
    GenerateComparisonOperator(in_node->GetComparisonOp());
    *m_output += '"';
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitQuantifiedComparison(AEQuantifiedComparison* in_node)
{
    StartElement(in_node);
    *m_output += " comparisonOperator=\"";
    GenerateComparisonOperator(in_node->GetComparisonOp());
    *m_output += '"';
    AddAttribute("quantifierType", NameAt(QUANTIFIER_NAMES, in_node->GetQuantifierType()));
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::GenerateSetOperation(AENode* in_node, bool in_isAll)
{
    StartElement(in_node);
    AddFlagAttribute("isAllOptPresent", in_isAll);
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitExcept(AEExcept* in_node)
{
    GenerateSetOperation(in_node, in_node->IsAllOptPresent());
}

void DruneAETreeXmlGenerator::VisitIntersect(AEIntersect* in_node)
{
    GenerateSetOperation(in_node, in_node->IsAllOptPresent());
}

void DruneAETreeXmlGenerator::VisitUnion(AEUnion* in_node)
{
    GenerateSetOperation(in_node, in_node->IsAllOptPresent());
}

void DruneAETreeXmlGenerator::VisitJoin(AEJoin* in_node)
{
    StartElement(in_node);
    AddAttribute("joinType", NameAt(JOIN_TYPE_NAMES, in_node->GetJoinType()));
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitSubQuery(AESubQuery* in_node)
{
    StartElement(in_node);
    AddFlagAttribute("isCorrelated", in_node->IsCorrelated());
    Support::tavro_wstring name;
    in_node->GetTableName(name);
    if (!name.IsEmpty())
    {
        AddEscapedAttribute("correlationName", name);
    }
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitValueSubQuery(AEValueSubQuery* in_node)
{
    StartElement(in_node);
    AddFlagAttribute("isCorrelated", in_node->IsCorrelated());
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitTable(AETable* in_node)
{
    StartElement(in_node);
    Support::tavro_wstring catalog;
    Support::tavro_wstring schema;
    Support::tavro_wstring table;
    DSIExtResultSet* object = in_node->GetTable().Get();
    object->GetCatalogName(catalog);
    object->GetSchemaName(schema);
    object->GetTableName(table);
    AddEscapedAttribute("catalogName", catalog);
    AddEscapedAttribute("schemaName", schema);
    AddEscapedAttribute("tableName", table);
    // Referenced without catalog and schema, the node's table name is the
    // name the statement knows it by.
    in_node->GetCatalogName(catalog);
    in_node->GetSchemaName(schema);
    const bool hasCorrelationName = catalog.IsEmpty() && schema.IsEmpty();
    AddFlagAttribute("hasCorrelationName", hasCorrelationName);
    if (hasCorrelationName)
    {
        in_node->GetTableName(table);
        AddEscapedAttribute("correlationName", table);
    }
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitTop(AETop* in_node)
{
    StartElement(in_node);
    AddFlagAttribute("isPercent", in_node->IsPercent());
    // The limit is attached to the node without being one of its children.
    *m_output += '>';
    in_node->GetTopValueExpr()->AcceptVisitor(*this);
    GenerateChildren(in_node);
    GenerateEndTag(in_node);
}

void DruneAETreeXmlGenerator::VisitTopNSort(AETopNSort* in_node)
{
    StartElement(in_node);
    AddFlagAttribute("isPercent", in_node->IsPercent());
    AddAttribute("columnCount", std::to_string(in_node->GetColumnCount()));
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitSort(AESort* in_node)
{
    StartElement(in_node);
    *m_output += "><SortSpecs>";
    for (const SESortSpec& spec : in_node->GetSortSpecs())
    {
        *m_output += "<SortSpec columnNumber=\"";
        *m_output += std::to_string(spec.m_column);
        *m_output += "\" sortDirection=\"";
        *m_output += spec.m_isAscending ? "Ascending" : "Descending";
        *m_output += "\"/>";
    }
    *m_output += "</SortSpecs>";
    GenerateChildren(in_node);
    GenerateEndTag(in_node);
}

void DruneAETreeXmlGenerator::VisitAggrFunction(AEAggrFunction* in_node)
{
    StartElement(in_node);
    AddAttribute("function", NameAt(AGGREGATE_NAMES, in_node->GetFunctionID()));
    AddAttribute("setQuantifier", NameAt(SET_QUANTIFIER_NAMES, in_node->GetSetQuantifier()));
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitColumn(AEColumn* in_node)
{
    StartElement(in_node);
    Support::tavro_wstring catalog;
    Support::tavro_wstring schema;
    Support::tavro_wstring table;
    if (AENamedRelationalExpr* relation = in_node->GetNamedRelationalExpr())
    {
        relation->GetCatalogName(catalog);
        relation->GetSchemaName(schema);
        relation->GetTableName(table);
    }
    else
    {
        in_node->GetCatalogName(catalog);
        in_node->GetSchemaName(schema);
        in_node->GetTableName(table);
    }
    Support::tavro_wstring column;
    in_node->GetName(column);
    AddEscapedAttribute("catalogName", catalog);
    AddEscapedAttribute("schemaName", schema);
    AddEscapedAttribute("tableName", table);
    AddEscapedAttribute("columnName", column);
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitLiteral(AELiteral* in_node)
{
    StartElement(in_node);
    *m_output += " literalType=\"";
    GenerateLiteralType(in_node->GetLiteralType());
    *m_output += '"';
    AddEscapedAttribute("value", in_node->GetLiteralValue());
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitIntervalLiteral(AEIntervalLiteral* in_node)
{
    StartElement(in_node);
    *m_output += " literalType=\"";
    GenerateLiteralType(in_node->GetLiteralType());
    *m_output += '"';
    AddEscapedAttribute("value", in_node->GetLiteralValue());
    AddAttribute("leadingFieldPrecision", std::to_string(in_node->GetColumnSize()));
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitParameter(AEParameter* in_node)
{
    StartElement(in_node);
    AddAttribute("index", std::to_string(in_node->GetIndex()));
    AddFlagAttribute("useDefaultValue", in_node->UseDefaultValue());
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitProxyColumn(AEProxyColumn* in_node)
{
    StartElement(in_node);
    const void* referred = in_node->GetRefVal().Get();
    if (nullptr == referred)
    {
        referred = in_node->GetColumn();
    }
    *m_output += " ref=\"";
    GenerateIDAttributeValue(referred);
    *m_output += '"';
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitRename(AERename* in_node)
{
    StartElement(in_node);
    Support::tavro_wstring alias;
    in_node->GetName(alias);
    AddEscapedAttribute("columnAlias", alias);
    GenerateAfterAttributes(in_node);
}

void DruneAETreeXmlGenerator::VisitScalarFn(AEScalarFn* in_node)
{
    StartElement(in_node);
    AddAttribute("scalarFnID", NameAt(SCALAR_FN_NAMES, in_node->GetScalarFnID()));
    AddEscapedAttribute("scalarFnName", in_node->GetScalarFnName());
    GenerateAfterAttributes(in_node);
}

} // namespace Drune
} // namespace Tavro
