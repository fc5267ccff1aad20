/* The SQL grammar: an LALR(1) grammar whose actions build the parse tree
 * through the parse-tree builder, which owns every node. Statements, queries
 * with their set operations, FROM clauses, joins, search conditions and
 * predicates; value expressions with functions, CASE, literals of every kind
 * and data types; the ODBC escape clauses in braces and in the vendor-escape
 * comment form, and the native escape that carries the server's own SQL. */

%require "3.8"
%define api.pure full
%define api.prefix {PSBison}
%define parse.error simple
%locations

%parse-param {Tavro::SQLEngine::PSAbstractParseTreeBuilder* in_builder}
%lex-param {Tavro::SQLEngine::PSAbstractParseTreeBuilder* in_builder}

%code requires {
namespace Tavro {
namespace SQLEngine {
class PSAbstractParseTreeBuilder;
class PSParseNode;
} // namespace SQLEngine
} // namespace Tavro
}

%code provides {
// Runs the grammar over the builder's lexer: 0 when the statement was parsed
// and the root set, 1 when the parse failed, 2 when the stacks would exceed
// their limit.
int PSBisonparse(Tavro::SQLEngine::PSAbstractParseTreeBuilder* in_builder);
}

%code {
#include "PSFlexScannerDecl.h"
#include "SQLEngine/Parser/PSLimitChecker.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"
#include "SQLEngine/SESqlEngineException.h"
#include "SQLEngine/SESqlError.h"

#include <cctype>
#include <cstring>

using Tavro::SQLEngine::PSAbstractParseTreeBuilder;
using namespace Tavro::SQLEngine;

namespace {

int PSBisonlex(PSBISONSTYPE* out_value, PSBISONLTYPE* io_location, PSAbstractParseTreeBuilder* in_builder)
{
    return PSFlexlex(out_value, io_location, in_builder->GetLexer().GetScanner(), in_builder,
                     &in_builder->GetLimitChecker());
}

void PSBisonerror(PSBISONLTYPE* in_location, PSAbstractParseTreeBuilder* in_builder, const char* in_message)
{
    in_builder->SetErrorMessageAndPosition(Tavro::Support::tavro_wstring(in_message), in_location->last_column);
}

// Moves the reported column back over the offending text and records the
// error; the caller then aborts the parse.
void FailAt(PSBISONLTYPE& io_location, PSAbstractParseTreeBuilder* in_builder, int32_t in_backBy, const char* in_key)
{
    io_location.last_column -= in_backBy;
    PSBisonerror(&io_location, in_builder, in_key);
}

int32_t TextLength(PSParseNode* in_node)
{
    return in_node->ToString().GetLength();
}

// A TOP or LIMIT value is an unsigned integer literal or a '?' marker.
bool IsRowCountValue(PSParseNode* in_node)
{
    return (PS_DT_PARAMETER == in_node->GetDataType()) ||
           ((PS_DT_LITERAL == in_node->GetDataType()) && (PS_LT_UNSIGNED_INT == in_node->GetLiteralType()));
}

// Folds a trailing LIMIT clause into the select-limit slot of the query on
// its left, where TOP would stand; false when the parse must stop.
bool FoldLimit(PSBISONLTYPE& io_location, PSAbstractParseTreeBuilder* in_builder, PSParseNode* in_query,
               PSParseNode* in_limit)
{
    if (PS_DT_NULL == in_limit->GetDataType())
    {
        return true;
    }
    if ((PS_DT_PARENT != in_query->GetDataType()) || (PS_NT_SELECT_STATEMENT != in_query->GetNonTerminalType()))
    {
        // 6 covers the word LIMIT and the blank after it.
        FailAt(io_location, in_builder, TextLength(in_limit->GetChild(0)) + 6, "SyntaxError");
        return false;
    }
    if (PS_DT_NULL != in_query->GetChild(1)->GetDataType())
    {
        throw SESqlErrorException(SESqlError(SE_ERR_TOP_AND_LIMIT));
    }
    const bool withSkip = (PS_NT_LIMIT_SKIP == in_limit->GetNonTerminalType());
    PSParseNode* selectLimit = in_builder->BuildNonTerminalNode(withSkip ? PS_NT_SELECT_LIMIT_SKIP : PS_NT_SELECT_LIMIT);
    if (!selectLimit)
    {
        return false;
    }
    for (size_t index = 0; index < in_limit->GetChildCount(); ++index)
    {
        PSParseNode* value = in_limit->GetChild(index);
        if (!IsRowCountValue(value))
        {
            FailAt(io_location, in_builder, TextLength(value), "SyntaxError");
            return false;
        }
        selectLimit->AddChild(value);
    }
    if (!withSkip)
    {
        PSParseNode* absent = in_builder->BuildNullNode();
        if (!absent)
        {
            return false;
        }
        selectLimit->AddChild(absent);
    }
    in_builder->Remove(*in_query->GetChild(1));
    in_query->SetChild(1, selectLimit);
    in_builder->Remove(*in_limit);
    return true;
}

// A set operation: the left query's trailing LIMIT folded into it first,
// then kind [left, right]; null when the parse must stop.
PSParseNode* FoldAndCombine(PSBISONLTYPE& io_location, PSAbstractParseTreeBuilder* in_builder,
                            PSNonTerminalType in_kind, PSParseNode* in_left, PSParseNode* in_limit,
                            PSParseNode* in_right)
{
    if (!FoldLimit(io_location, in_builder, in_left, in_limit))
    {
        return nullptr;
    }
    return in_builder->BuildNonTerminalNodeAndAdd(in_kind, in_left, in_right);
}

// True when the given child of every child of the list has the count.
bool ChildrenHaveCount(PSParseNode& in_list, size_t in_child, size_t in_count)
{
    for (size_t index = 0; index < in_list.GetChildCount(); ++index)
    {
        if (in_count != in_list.GetChild(index)->GetChild(in_child)->GetChildCount())
        {
            return false;
        }
    }
    return true;
}

bool IsUnqualifiedColumn(PSParseNode& in_reference)
{
    for (size_t qualifier = 0; qualifier < 3; ++qualifier)
    {
        if (PS_DT_NULL != in_reference.GetChild(qualifier)->GetDataType())
        {
            return false;
        }
    }
    return true;
}

// The key of the first unpivot count that does not match, in the order the
// checks run: the group columns against the measures, then the aliases of
// the groups that have them against the unpivot columns.
const char* UnpivotMismatch(PSParseNode& in_measures, PSParseNode& in_columns, PSParseNode& in_groups)
{
    if (!ChildrenHaveCount(in_groups, 0, in_measures.GetChildCount()))
    {
        return "MeasureColumnNumberMismatch";
    }
    for (size_t index = 0; index < in_groups.GetChildCount(); ++index)
    {
        PSParseNode* group = in_groups.GetChild(index);
        if ((group->GetChildCount() > 1) && (group->GetChild(1)->GetChildCount() != in_columns.GetChildCount()))
        {
            return "UnpivotColumnNumberMismatch";
        }
    }
    return nullptr;
}

// Builds kind [first, second, third] from three child nodes.
PSParseNode* BuildWithThree(PSAbstractParseTreeBuilder* in_builder, PSNonTerminalType in_kind, PSParseNode* in_first,
                            PSParseNode* in_second, PSParseNode* in_third)
{
    PSParseNode* node = in_builder->BuildNonTerminalNodeAndAdd(in_kind, in_first, in_second);
    return node ? node->AddChild(in_third) : nullptr;
}

// A predicate with its IS or NOT flag as second child.
PSParseNode* BuildFlaggedPredicate(PSAbstractParseTreeBuilder* in_builder, PSNonTerminalType in_kind,
                                   PSParseNode* in_operand, PSFlagValue in_flag)
{
    PSParseNode* flag = in_builder->BuildFlagNode(PS_NT_IS_OR_IS_NOT, in_flag);
    return flag ? in_builder->BuildNonTerminalNodeAndAdd(in_kind, in_operand, flag) : nullptr;
}

PSParseNode* BuildNullNodes(PSAbstractParseTreeBuilder* in_builder, PSParseNode* in_parent, int in_count)
{
    for (int missing = 0; missing < in_count; ++missing)
    {
        PSParseNode* absent = in_builder->BuildNullNode();
        if (!absent)
        {
            return nullptr;
        }
        in_parent->AddChild(absent);
    }
    return in_parent;
}

PSParseNode* BuildColumnReference(PSAbstractParseTreeBuilder* in_builder, PSParseNode* in_catalog,
                                  PSParseNode* in_schema, PSParseNode* in_table, PSParseNode* in_column)
{
    PSParseNode* reference = in_builder->BuildNonTerminalNode(PS_NT_COLUMN_REFERENCE);
    if (!reference)
    {
        return nullptr;
    }
    PSParseNode* const parts[] = {in_catalog, in_schema, in_table, in_column};
    for (PSParseNode* part : parts)
    {
        if (!part)
        {
            part = in_builder->BuildNullNode();
            if (!part)
            {
                return nullptr;
            }
        }
        reference->AddChild(part);
    }
    return reference;
}

PSParseNode* BuildTableName(PSAbstractParseTreeBuilder* in_builder, PSParseNode* in_catalog, PSParseNode* in_schema,
                            PSParseNode* in_table)
{
    PSParseNode* catalog = in_catalog ? in_catalog : in_builder->BuildNullNode();
    PSParseNode* schema = in_schema ? in_schema : in_builder->BuildNullNode();
    if (!catalog || !schema)
    {
        return nullptr;
    }
    PSParseNode* schemaName = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SCHEMA_NAME, catalog, schema);
    return schemaName ? in_builder->BuildNonTerminalNodeAndAdd(PS_NT_TABLE_NAME, schemaName, in_table) : nullptr;
}

// Checks a name that qualifies a column or a table: its length, and the
// keyword rule whether it is quoted or not.
void CheckQualifier(PSAbstractParseTreeBuilder* in_builder, PSLimitChecker::Limit in_limit, PSParseNode* in_name)
{
    PSLimitChecker& checker = in_builder->GetLimitChecker();
    const Tavro::Support::tavro_wstring& text = in_name->ToString();
    if (PSLimitChecker::LIMIT_CATALOG_NAME == in_limit)
    {
        checker.CheckMaxCatalogNameLen(text);
    }
    else if (PSLimitChecker::LIMIT_SCHEMA_NAME == in_limit)
    {
        checker.CheckMaxSchemaNameLen(text);
    }
    else
    {
        checker.CheckMaxTableNameLen(text);
    }
    checker.CheckKeywordViolation(text);
}

// A column name: its length, and the keyword rule unless it is quoted.
void CheckColumnName(PSAbstractParseTreeBuilder* in_builder, PSParseNode* in_name)
{
    in_builder->GetLimitChecker().CheckMaxColumnNameLen(in_name->ToString());
    if (!in_name->IsQuoted())
    {
        in_builder->GetLimitChecker().CheckKeywordViolation(in_name->ToString());
    }
}

// The words of escape clauses and of the vendor-escape header are compared
// without regard to case.
bool IsWord(const char* in_text, const char* in_word)
{
    for (; *in_text && *in_word; ++in_text, ++in_word)
    {
        if (std::tolower(static_cast<unsigned char>(*in_text)) != std::tolower(static_cast<unsigned char>(*in_word)))
        {
            return false;
        }
    }
    return (*in_text == *in_word);
}

// The thirteen field combinations of interval literals and interval types.
struct IntervalFields
{
    PSLiteralType m_literalType;
    PSIntervalDataType m_dataType;
};

enum IntervalFieldsIndex
{
    IF_YEAR,
    IF_YEAR_TO_MONTH,
    IF_MONTH,
    IF_DAY,
    IF_DAY_TO_HOUR,
    IF_DAY_TO_MINUTE,
    IF_DAY_TO_SECOND,
    IF_HOUR,
    IF_HOUR_TO_MINUTE,
    IF_HOUR_TO_SECOND,
    IF_MINUTE,
    IF_MINUTE_TO_SECOND,
    IF_SECOND
};

const IntervalFields INTERVAL_FIELDS[] = {
    {PS_LT_INTERVAL_YEAR, PS_IDT_YEAR},
    {PS_LT_INTERVAL_YEAR_TO_MONTH, PS_IDT_YEAR_TO_MONTH},
    {PS_LT_INTERVAL_MONTH, PS_IDT_MONTH},
    {PS_LT_INTERVAL_DAY, PS_IDT_DAY},
    {PS_LT_INTERVAL_DAY_TO_HOUR, PS_IDT_DAY_TO_HOUR},
    {PS_LT_INTERVAL_DAY_TO_MINUTE, PS_IDT_DAY_TO_MINUTE},
    {PS_LT_INTERVAL_DAY_TO_SECOND, PS_IDT_DAY_TO_SECOND},
    {PS_LT_INTERVAL_HOUR, PS_IDT_HOUR},
    {PS_LT_INTERVAL_HOUR_TO_MINUTE, PS_IDT_HOUR_TO_MINUTE},
    {PS_LT_INTERVAL_HOUR_TO_SECOND, PS_IDT_HOUR_TO_SECOND},
    {PS_LT_INTERVAL_MINUTE, PS_IDT_MINUTE},
    {PS_LT_INTERVAL_MINUTE_TO_SECOND, PS_IDT_MINUTE_TO_SECOND},
    {PS_LT_INTERVAL_SECOND, PS_IDT_SECOND},
};

PSParseNode* BuildIntervalLiteral(PSAbstractParseTreeBuilder* in_builder, IntervalFieldsIndex in_fields,
                                  PSParseNode* in_sign, PSParseNode* in_value, PSParseNode* in_leading,
                                  PSParseNode* in_fractional)
{
    return in_builder->BuildIntervalLiteralNode(INTERVAL_FIELDS[in_fields].m_literalType, in_sign, in_value,
                                                in_leading, in_fractional);
}

// The type's PS_NT_DATA_TYPE node, which holds the interval data type.
PSParseNode* BuildIntervalType(PSAbstractParseTreeBuilder* in_builder, IntervalFieldsIndex in_fields,
                               PSParseNode* in_leading, PSParseNode* in_fractional)
{
    return in_builder->BuildIntervalDataTypeNode(INTERVAL_FIELDS[in_fields].m_dataType, in_leading, in_fractional);
}

// kind [function node(name), parameters].
PSParseNode* BuildFunction(PSAbstractParseTreeBuilder* in_builder, PSNonTerminalType in_kind, const char* in_name,
                           PSParseNode* in_parameters)
{
    PSParseNode* function = in_builder->BuildScalarOrAggrFnNode(in_name);
    return function ? in_builder->BuildNonTerminalNodeAndAdd(in_kind, function, in_parameters) : nullptr;
}

// A set function: kind [set quantifier or null, expression].
PSParseNode* BuildSetFunction(PSAbstractParseTreeBuilder* in_builder, PSNonTerminalType in_kind,
                              PSParseNode* in_quantifier, PSParseNode* in_expression)
{
    return in_builder->BuildNonTerminalNodeAndAdd(in_kind, in_quantifier, in_expression);
}

// The parameters of CAST and CONVERT: the value, then the data type as the
// value builders read it.
PSParseNode* BuildCastParameters(PSAbstractParseTreeBuilder* in_builder, PSParseNode* in_value,
                                 PSParseNode* in_dataType)
{
    PSParseNode* parameters = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PARAMETER_LIST, in_value);
    if (parameters)
    {
        in_builder->AdaptDataTypeNodeForCastConvertParams(parameters, in_dataType);
    }
    return parameters;
}

// TIMESTAMPADD and TIMESTAMPDIFF: the interval name as a keyword literal,
// then the two operands.
PSParseNode* BuildTimestampFunction(PSAbstractParseTreeBuilder* in_builder, const char* in_name,
                                    const char* in_interval, PSParseNode* in_first, PSParseNode* in_second)
{
    PSParseNode* interval = in_builder->BuildLiteralNode(in_interval, PS_LT_KEYWORD);
    PSParseNode* parameters = interval ? BuildWithThree(in_builder, PS_NT_PARAMETER_LIST, interval, in_first,
                                                        in_second)
                                       : nullptr;
    return parameters ? BuildFunction(in_builder, PS_NT_FUNC, in_name, parameters) : nullptr;
}

// EXTRACT's field keeps its text as written.
PSParseNode* BuildExtractParameters(PSAbstractParseTreeBuilder* in_builder, const char* in_field,
                                    PSParseNode* in_value)
{
    PSParseNode* field = in_builder->BuildLiteralNode(in_field, PS_LT_KEYWORD);
    return field ? in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PARAMETER_LIST, field, in_value) : nullptr;
}

// The four words of the vendor-escape header, in their order.
bool IsOdbcVendorHeader(const char* in_vendor, const char* in_microsoft, const char* in_product, const char* in_odbc)
{
    return IsWord(in_vendor, "Vendor") && IsWord(in_microsoft, "MicroSoft") && IsWord(in_product, "Product") &&
           IsWord(in_odbc, "ODBC");
}

// A date, time, timestamp or GUID escape chosen by its word; null for
// another word, and the reported column then moves back over the literal.
PSParseNode* BuildEscapedLiteral(PSBISONLTYPE& io_location, PSAbstractParseTreeBuilder* in_builder,
                                 const char* in_word, const char* in_text, bool& out_failed)
{
    struct EscapedLiteral
    {
        const char* m_word;
        PSNonTerminalType m_kind;
        PSLiteralType m_literalType;
    };
    static const EscapedLiteral ESCAPED_LITERALS[] = {
        {"d", PS_NT_DATE_LITERAL, PS_LT_DATE},
        {"t", PS_NT_TIME_LITERAL, PS_LT_TIME},
        {"ts", PS_NT_TIMESTAMP_LITERAL, PS_LT_TIMESTAMP},
        {"guid", PS_NT_GUID_LITERAL, PS_LT_GUID},
    };
    out_failed = false;
    for (const EscapedLiteral& escaped : ESCAPED_LITERALS)
    {
        if (IsWord(in_word, escaped.m_word))
        {
            PSParseNode* literal = in_builder->BuildLiteralNode(in_text, escaped.m_literalType);
            return literal ? in_builder->BuildNonTerminalNodeAndAdd(escaped.m_kind, literal) : nullptr;
        }
    }
    out_failed = true;
    FailAt(io_location, in_builder, static_cast<int32_t>(std::strlen(in_text)), "SyntaxError");
    return nullptr;
}

// A procedure name's qualifiers and name: their lengths only, since
// procedure names get no keyword check.
void CheckProcedureName(PSAbstractParseTreeBuilder* in_builder, PSParseNode* in_catalog, PSParseNode* in_schema,
                        PSParseNode* in_name)
{
    PSLimitChecker& checker = in_builder->GetLimitChecker();
    if (in_catalog)
    {
        checker.CheckMaxCatalogNameLen(in_catalog->ToString());
    }
    if (in_schema)
    {
        checker.CheckMaxSchemaNameLen(in_schema->ToString());
    }
    checker.CheckMaxProcedureNameLen(in_name->ToString());
}

PSParseNode* BuildProcedureName(PSAbstractParseTreeBuilder* in_builder, PSParseNode* in_catalog,
                                PSParseNode* in_schema, PSParseNode* in_name)
{
    PSParseNode* catalog = in_catalog ? in_catalog : in_builder->BuildNullNode();
    PSParseNode* schema = in_schema ? in_schema : in_builder->BuildNullNode();
    if (!catalog || !schema)
    {
        return nullptr;
    }
    PSParseNode* schemaName = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SCHEMA_NAME, catalog, schema);
    return schemaName ? in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PROCEDURE_NAME, schemaName, in_name) : nullptr;
}

// A native column definition may declare no constraint.
bool HasConstraint(PSParseNode& in_columns)
{
    if (PS_DT_PARENT != in_columns.GetDataType())
    {
        return false;
    }
    for (size_t index = 0; index < in_columns.GetChildCount(); ++index)
    {
        if (PS_DT_NULL != in_columns.GetChild(index)->GetChild(2)->GetDataType())
        {
            return true;
        }
    }
    return false;
}

bool HasAttributes(PSParseNode& in_dataType)
{
    return (PS_DT_PARENT == in_dataType.GetDataType()) && (PS_DT_NULL != in_dataType.GetChild(1)->GetDataType());
}

} // namespace

// The stacks start with room for 200 entries and double up to 10,000; they
// live in the builder's scratch memory, which it frees whatever way the
// parse ends, so an exception thrown from an action leaves nothing behind
// (bison frees nothing itself when the allocator is given).
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYSTACK_ALLOC(size) static_cast<void*>(in_builder->AllocateUTF8Buffer(size))
#define YYSTACK_ALLOC_MAXIMUM 0x7FFFFFFF

// A builder call that made no node ends the parse without an error text.
#define PS_MADE(node) \
    do \
    { \
        if (!(node)) \
        { \
            YYABORT; \
        } \
    } while (0)
}

%union {
    char* text;
    Tavro::SQLEngine::PSParseNode* node;
}

%initial-action {
    in_builder->GetLimitChecker().Reset();
    @$.first_line = 1;
    @$.first_column = 1;
    @$.last_line = 1;
    @$.last_column = 1;
}

%token T_INVALID_CHAR T_ADD T_ALL T_ALTER T_AND T_ANY
%token <text> T_APPROX_NUM_LIT
%token T_AS T_ASC
%token <text> T_AVG
%token T_BETWEEN T_BY T_CALL T_CASE T_CASCADE T_CAST
%token T_CATALOG
%token <text> T_CHAR_STR_LIT T_CHECK
%token T_COALESCE T_COLUMN
%token <text> T_COLUMNS
%token T_CONCAT T_CONSTRAINT T_CONVERT T_CORRESPONDING
%token <text> T_COUNT
%token T_CREATE T_CROSS
%token <text> T_CURRENT_DATE T_CURRENT_TIME T_CURRENT_TIMESTAMP
%token T_DATATYPE
%token <text> T_DATE T_DAY T_DAYOFWEEK T_DECNUM_LIT
%token T_DEFAULT T_DELETE T_DESC T_DISTINCT T_DROP T_ELSE
%token <text> T_END
%token T_EQ T_ESCAPE T_EXCEPT
%token <text> T_EXCLUDE
%token T_EXISTS
%token <text> T_EXTRACT
%token T_FN T_FOR T_FOREIGN
%token <text> T_FORMAT
%token T_FROM T_FULL T_GE T_GRANT T_GROUP T_GT
%token T_HAVING
%token <text> T_HEX_LIT T_HOUR T_IDENTIFIER
%token T_IF T_IN
%token <text> T_INCLUDE
%token T_INDEX T_INNER T_INSERT T_INTERSECT T_INTERVAL T_INTO
%token T_IS T_JOIN T_KEY T_LE T_LEFT T_LIKE
%token <text> T_LIMIT
%token T_LT T_MATCHED
%token <text> T_MAX
%token T_MERGE
%token <text> T_MIN T_MINUTE T_MONTH T_NATIVE
%token T_NE T_NOT T_NOTLIKE T_NULL
%token <text> T_NULLS
%token T_NULLIF T_ON T_OPTION T_OR T_ORDER T_OUTER
%token <text> T_PASSING T_PERCENT T_PIVOT T_POSITION
%token T_PRIMARY T_PRIVILEGES T_PROCEDURE T_PUBLIC
%token <text> T_QIDENTIFIER T_QUARTER
%token T_REFERENCES T_RESTRICT
%token <text> T_RETURN T_RETURNING
%token T_REVOKE T_RIGHT T_SCHEMA
%token <text> T_SECOND
%token T_SELECT T_SEMICOLON T_SET T_SOME T_STDDEV T_STDDEV_POP
%token <text> T_SUM
%token T_SVBEGIN T_SVEND T_TABLE T_THEN
%token <text> T_TIME T_TIMESTAMP
%token T_TIMESTAMPADD T_TIMESTAMPDIFF T_TO T_TOP
%token <text> T_TSIDATATYPE
%token T_UNION T_UNIQUE T_UPDATE
%token <text> T_UNPIVOT T_UPSERT
%token T_USAGE
%token <text> T_USER
%token T_USING
%token <text> T_USINT_LIT
%token T_VALUES T_VAR T_VAR_POP T_VIEW
%token <text> T_WEEK
%token T_WHEN T_WHERE T_WITH
%token <text> T_YEAR
%token LOW HIGH VERY_HIGH
// '{' and the word ESCAPE as one token (after the fixed
// order of the named tokens): after a LIKE pattern a '{' alone
// may also open a limit escape.
%token T_ESCAPE_BRACE

// A cross join followed by another join is reduced first: the rule's
// precedence is above that of the joining words, so chains associate left.
%precedence T_CROSS T_JOIN T_INNER T_LEFT T_RIGHT T_FULL
%precedence HIGH

%type <node> ExecStmt TopLevelSelectStmt DirectSelectStmt QueryExpression NonJoinQueryExpression NonJoinQueryTerm
%type <node> NonJoinQueryPrimaryLimitOpt NonJoinQueryPrimary SimpleTable SubQuery OrderBy SortSpecificationList
%type <node> SortSpecification OrderingSpecification_Opt Limit_Opt LimitOrLimitEscape LimitOrLimitWithSkip
%type <node> QuerySpecification SetQuantifier_Opt SetQuantifier SelectLimit_Opt Percent_Opt SelectList
%type <node> SelectSubListItem DerivedColumn AS_Clause_Opt TableValueConstructor TableValueConstructorList
%type <node> RowValueConstructor RowValueConstructorList RowValueConstructorElement TableReferenceList
%type <node> TableReference_Pivot_Opt TableReference TablePrimary CorrelationSpec CorrelationSpec_Opt
%type <node> CorrelationName DerivedColumnList_Opt ColumnNameList JoinedTable QualifiedJoin JoinType
%type <node> Pivot_Opt PivotClause AggrExpressionList AggrExpressionPrimary ColumnReferenceList ColumnReferences
%type <node> PivotColumnList PivotColumn PivotValueList PivotValueExpression UnpivotClause Nulls_Opt
%type <node> MeasureColumnList MeasureColumns UnpivotColumnList UnpivotColumns GroupDefinitionList GroupDefinition
%type <node> GroupColumnList GroupAliasList GroupAlias
%type <node> CreateIndexStmt Unique_Opt Index_Type_Opt OrderColumnList OrderColumn CreateViewStmt CreateTableStmt
%type <node> ColumnNameList_Opt ColumnDefinitionList ColumnDefinition ColumnConstraintDefinition_Opt
%type <node> TableConstraintDefinitionList TableConstraintDefinition UniqueSpecification DropTableStmt DropViewStmt
%type <node> DropBehavior DropIndexStmt AlterTableStmt AddColumnDefinition InsertStmt InsertList DeleteStmtSearched
%type <node> UpdateStmtSearched UpsertStmtSearched SetClauseList SetClause UpdateSource MergeStmt MergeOperationSpec
%type <node> MergeWhenMatchedClause MergeWhenNotMatchedClause GrantStmt RevokeStmt Privileges ActionList Action
%type <node> PrivilegeColumnList_Opt ObjectName GranteeList Grantee SetStmt ValueSpecification Literal
%type <node> SignedNumericLiteral DataType DataTypeAttributeList DataTypeAttributeValue
%type <text> NonQuotedDataTypeLiteralList NonQuotedDataTypeLiteral
%type <node> WhereSearchCond_Opt GroupBy_Opt GroupByExpressionList Having_Opt
%type <node> SearchCondition BooleanValueExpression BooleanTerm BooleanFactor BooleanPrimary Predicate
%type <node> ComparisonPredicate ComparisonOp BetweenPredicate InPredicate InPredicateValue InValueList
%type <node> LikePredicate EscapeCharacter_Opt NullPredicate QuantifiedComparisonPredicate Quantifier ExistsPredicate
%type <node> Expression Term Factor ValueExpressionPrimary UnsignedValueSpecification UnsignedLiteral
%type <node> UnsignedNumericLiteral GeneralLiteral GeneralValueSpecification DynamicParameter ParameterSpecification
%type <node> ColumnReference ColumnName ColumnName_No_Limit RestrictedColumnName TableName QualifiedName
%type <node> QualifiedIdentifier Identifier Identifier_No_Limit Identifier_No_PivotLimit RestrictedIdentifier
%type <node> RestrictedIdentifier_No_Limit RestrictedIdentifier_No_PivotLimit Empty
%type <text> RestrictedRelaxedLiteral_No_PivotLimit UnrestrictedRelaxedLiteral RestrictedRelaxedLiteral_No_Limit
%type <text> RestrictedRelaxedLiteral IdentLiteral QuotedLiteral NonQuotedLiteral
%type <node> ExactNumericLiteral DateTimeLiteral IntervalType IntervalLiteral IntervalString IntervalSign_Opt
%type <node> IntervalLeadingPrecision_Opt IntervalFractionalSecondsPrecision_Opt IntervalSecondsPrecision_Opt
%type <node> ScalarOrAggrFn ParamList_Opt Params_Opt ParamList PositionParams ConvertParams CastParams
%type <node> CastFormat_Opt Cast_Template ExtractParams SetFunctionSpecification SetFunction CaseExpression
%type <node> CaseSpecification CaseAbbreviation CoalesceList CoalesceListExpression SimpleCase SearchedCase
%type <node> SimpleWhenClauseList SearchedWhenClauseList SimpleWhenClause SearchedWhenClause ElseClause_Opt Result
%type <node> ValueVS ValueVT DateTimeTSGuidValueVT OuterJoinVS OuterJoinVT VSPredicate PredVT VSPredList VSPredItem
%type <node> ProcedureStmt ProcedureCall ProcedureRetVal ProcedureName QualifiedProcedureName ProcedureParams_Opt
%type <node> ProcedureParamList ReturnEscapeStmt NestedQueryString NativeSyntaxStmt NativeSyntaxValueExpression
%type <node> NativeSyntax PassingClause_Opt PassingClause PassingClauseList PassingClauseDefinition
%type <node> PassingClauseValue DataType_Opt PassingClauseName_Opt PassingClauseName ReturningClause ColumnsClause
%type <node> ColumnDefinitionList_Opt SortKey Limit LimitWithSkip SelectSubList AuthorizationIdentifier ParameterName

// Every conflict but the cross joins' is settled by shifting: a semicolon
// after a statement; a LIMIT or '{' after a query primary or a
// parenthesised query specification (the limit attaches to the nearest
// query specification); '(' after AVG, COUNT, EXTRACT, MAX, MIN, POSITION
// and SUM (a function call, not a name); ')' after '(' Expression (a
// parenthesised expression); a character literal after '{' NATIVE (the
// native escape, not a name); ')' right after a procedure's '(' (an empty
// argument list, not a default parameter); '(' after an interval field or
// TO SECOND (a precision); PERCENT after TOP's value; PIVOT or UNPIVOT after
// a table reference (a pivot clause); and FORMAT after a type name without
// attribute list, which continues the name. Without the PERCENT rule the
// grammar has 37 conflicts, the six of the cross joins among them; the
// conflict test checks that, so any drift fails the build or the test.
// (With %expect a deterministic parser allows no reduce-reduce conflict.)
%expect 32

%start TopLevel

%%

TopLevel
    : ExecStmt Semicolons_Opt
        {
            // Later passes over the tree recurse on the application's
            // stack: a tree too deep for them is refused as a full parser
            // stack is. AND and OR chains, built flat, are balanced first:
            // their length is no depth.
            if (!in_builder->BalanceBooleanChains($1))
            {
                PSBisonerror(&yylloc, in_builder, "memory exhausted");
                YYABORT;
            }
            if ((PS_DT_PARENT == $1->GetDataType()) &&
                in_builder->MayBeDeeperThan(PSNonTerminalParseNode::MAX_TREE_HEIGHT) &&
                (PSAbstractParseTreeBuilder::GetTreeHeight($1) > PSNonTerminalParseNode::MAX_TREE_HEIGHT))
            {
                PSBisonerror(&yylloc, in_builder, "memory exhausted");
                YYABORT;
            }
            in_builder->SetRoot($1);
        }
    ;

Semicolons_Opt
    : T_SEMICOLON
    | %empty
    | Semicolons_Opt T_SEMICOLON
    ;

ExecStmt
    : TopLevelSelectStmt
    | DirectSelectStmt
    | AlterTableStmt
    | CreateIndexStmt
    | CreateTableStmt
    | CreateViewStmt
    | DeleteStmtSearched
    | DropIndexStmt
    | DropTableStmt
    | DropViewStmt
    | InsertStmt
    | GrantStmt
    | MergeStmt
    | ProcedureStmt
    | ReturnEscapeStmt
    | RevokeStmt
    | SetStmt
    | UpdateStmtSearched
    | UpsertStmtSearched
    ;

/* Data definition. */

CreateIndexStmt
    : T_CREATE Unique_Opt Index_Type_Opt T_INDEX Identifier T_ON TableName '(' OrderColumnList ')'
        {
            PSParseNode* statement = BuildWithThree(in_builder, PS_NT_CREATE_INDEX_STATEMENT, $2, $3, $5);
            PS_MADE(statement);
            $$ = statement->AddChild($7)->AddChild($9);
        }
    ;

Unique_Opt
    : T_UNIQUE { $$ = in_builder->BuildFlagNode(PS_NT_UNIQUE, PS_FLAG_UNIQUE); PS_MADE($$); }
    | Empty
    ;

Index_Type_Opt
    : Identifier
    | Empty
    ;

OrderColumnList
    : OrderColumn { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ORDER_COLUMN_LIST, $1); PS_MADE($$); }
    | OrderColumnList ',' OrderColumn { $$ = $1->AddChild($3); }
    ;

OrderColumn
    : Identifier OrderingSpecification_Opt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ORDER_COLUMN, $1, $2); PS_MADE($$); }
    ;

CreateViewStmt
    : T_CREATE T_VIEW TableName Empty T_AS QuerySpecification
        { $$ = BuildWithThree(in_builder, PS_NT_CREATE_VIEW_STATEMENT, $3, $4, $6); PS_MADE($$); }
    | T_CREATE T_VIEW TableName '(' ColumnNameList ')' T_AS QuerySpecification
        { $$ = BuildWithThree(in_builder, PS_NT_CREATE_VIEW_STATEMENT, $3, $5, $8); PS_MADE($$); }
    ;

CreateTableStmt
    : T_CREATE T_TABLE TableName '(' ColumnDefinitionList ',' TableConstraintDefinitionList ')'
        { $$ = BuildWithThree(in_builder, PS_NT_CREATE_TABLE_STATEMENT, $3, $5, $7); PS_MADE($$); }
    | T_CREATE T_TABLE TableName '(' ColumnDefinitionList Empty ')'
        { $$ = BuildWithThree(in_builder, PS_NT_CREATE_TABLE_STATEMENT, $3, $5, $6); PS_MADE($$); }
    | T_CREATE T_TABLE TableName ColumnNameList_Opt T_AS DirectSelectStmt
        { $$ = BuildWithThree(in_builder, PS_NT_CREATE_TABLE_AS_SELECT_STATEMENT, $3, $4, $6); PS_MADE($$); }
    ;

ColumnNameList_Opt
    : '(' ColumnNameList ')' { $$ = $2; }
    | Empty
    ;

ColumnDefinitionList_Opt
    : ColumnDefinitionList
    | Empty
    ;

ColumnDefinitionList
    : ColumnDefinition
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COLUMN_DEFINITION_LIST, $1); PS_MADE($$); }
    | ColumnDefinitionList ',' ColumnDefinition { $$ = $1->AddChild($3); }
    ;

ColumnDefinition
    : ColumnName DataType ColumnConstraintDefinition_Opt
        { $$ = BuildWithThree(in_builder, PS_NT_COLUMN_DEFINITION, $1, $2, $3); PS_MADE($$); }
    ;

ColumnConstraintDefinition_Opt
    : T_NOT T_NULL
        {
            PSParseNode* flag = in_builder->BuildFlagNode(PS_NT_NOT_NULL, PS_FLAG_NOT_NULL); PS_MADE(flag);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COLUMN_CONSTRAINT_DEFINITION, flag); PS_MADE($$);
        }
    | T_NULL
        {
            PSParseNode* flag = in_builder->BuildFlagNode(PS_NT_NOT_NULL, PS_FLAG_NULL); PS_MADE(flag);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COLUMN_CONSTRAINT_DEFINITION, flag); PS_MADE($$);
        }
    | Empty
    ;

TableConstraintDefinitionList
    : TableConstraintDefinition
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_TABLE_CONSTRAINT_DEFINITION_LIST, $1); PS_MADE($$); }
    | TableConstraintDefinitionList ',' TableConstraintDefinition { $$ = $1->AddChild($3); }
    ;

TableConstraintDefinition
    : UniqueSpecification '(' ColumnNameList ')'
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_TABLE_CONSTRAINT_DEFINITION, $1, $3); PS_MADE($$); }
    ;

UniqueSpecification
    : T_UNIQUE { $$ = in_builder->BuildFlagNode(PS_NT_UNIQUE_SPECIFICATION, PS_FLAG_UNIQUE); PS_MADE($$); }
    | T_PRIMARY T_KEY { $$ = in_builder->BuildFlagNode(PS_NT_UNIQUE_SPECIFICATION, PS_FLAG_PRIMARY_KEY); PS_MADE($$); }
    ;

DropTableStmt
    : T_DROP T_TABLE TableName { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DROP_TABLE_STATEMENT, $3); PS_MADE($$); }
    ;

DropViewStmt
    : T_DROP T_VIEW TableName DropBehavior
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DROP_VIEW_STATEMENT, $3, $4); PS_MADE($$); }
    ;

DropBehavior
    : T_CASCADE { $$ = in_builder->BuildFlagNode(PS_NT_DROP_BEHAVIOR, PS_FLAG_CASCADE); PS_MADE($$); }
    | T_RESTRICT { $$ = in_builder->BuildFlagNode(PS_NT_DROP_BEHAVIOR, PS_FLAG_RESTRICT); PS_MADE($$); }
    ;

DropIndexStmt
    : T_DROP T_INDEX Identifier T_ON TableName
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DROP_INDEX_STATEMENT, $3, $5); PS_MADE($$); }
    ;

AlterTableStmt
    : T_ALTER T_TABLE TableName AddColumnDefinition
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ALTER_TABLE_STATEMENT, $3, $4); PS_MADE($$); }
    ;

AddColumnDefinition
    : T_ADD ColumnDefinition
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ADD_COLUMN_DEFINITION, $2); PS_MADE($$); }
    | T_ADD T_COLUMN ColumnDefinition
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ADD_COLUMN_DEFINITION, $3); PS_MADE($$); }
    ;

/* Data manipulation. */

InsertStmt
    : T_INSERT T_INTO TableName InsertList
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_INSERT_STATEMENT, $3, $4); PS_MADE($$); }
    ;

InsertList
    : T_DEFAULT T_VALUES { $$ = in_builder->BuildFlagNode(PS_NT_INSERT_LIST, PS_FLAG_DEFAULT); PS_MADE($$); }
    | QueryExpression
        {
            PSParseNode* columns = in_builder->BuildNullNode(); PS_MADE(columns);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_INSERT_LIST, columns, $1); PS_MADE($$);
        }
    | '(' QueryExpression ')'
        {
            PSParseNode* columns = in_builder->BuildNullNode(); PS_MADE(columns);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_INSERT_LIST, columns, $2); PS_MADE($$);
        }
    | QuerySpecification OrderBy Limit_Opt
        {
            if (!FoldLimit(yylloc, in_builder, $1, $3)) YYABORT;
            PSParseNode* sorted = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SORTED_SELECT_STATEMENT, $1, $2);
            PS_MADE(sorted);
            PSParseNode* columns = in_builder->BuildNullNode(); PS_MADE(columns);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_INSERT_LIST, columns, sorted); PS_MADE($$);
        }
    | '(' ColumnNameList ')' QueryExpression
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_INSERT_LIST, $2, $4); PS_MADE($$); }
    ;

DeleteStmtSearched
    : T_DELETE T_FROM TableName WhereSearchCond_Opt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DELETE_STATEMENT_SEARCHED, $3, $4); PS_MADE($$); }
    ;

UpdateStmtSearched
    : T_UPDATE TableName T_SET SetClauseList WhereSearchCond_Opt
        { $$ = BuildWithThree(in_builder, PS_NT_UPDATE_STATEMENT_SEARCHED, $2, $4, $5); PS_MADE($$); }
    ;

UpsertStmtSearched
    : T_UPSERT TableName T_SET SetClauseList WhereSearchCond_Opt
        { $$ = BuildWithThree(in_builder, PS_NT_UPSERT_STATEMENT_SEARCHED, $2, $4, $5); PS_MADE($$); }
    ;

SetClauseList
    : SetClause { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SET_CLAUSE_LIST, $1); PS_MADE($$); }
    | SetClauseList ',' SetClause { $$ = $1->AddChild($3); }
    ;

SetClause
    : ColumnName T_EQ UpdateSource
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_EQUALS_OP, $1, $3); PS_MADE($$); }
    ;

UpdateSource
    : Expression
    | T_DEFAULT { $$ = in_builder->BuildFlagNode(PS_NT_UPDATE_SOURCE, PS_FLAG_DEFAULT); PS_MADE($$); }
    ;

MergeStmt
    : T_MERGE T_INTO TableName CorrelationSpec_Opt T_USING TablePrimary T_ON SearchCondition MergeOperationSpec
        {
            PSParseNode* statement = BuildWithThree(in_builder, PS_NT_MERGE_STATEMENT, $3, $4, $6);
            PS_MADE(statement);
            $$ = statement->AddChild($8)->AddChild($9);
        }
    ;

/* The matched clause always comes first, whichever order was written. */
MergeOperationSpec
    : MergeWhenMatchedClause
        {
            PSParseNode* absent = in_builder->BuildNullNode(); PS_MADE(absent);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_MERGE_OPERATION_SPECIFICATION, $1, absent); PS_MADE($$);
        }
    | MergeWhenNotMatchedClause
        {
            PSParseNode* absent = in_builder->BuildNullNode(); PS_MADE(absent);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_MERGE_OPERATION_SPECIFICATION, absent, $1); PS_MADE($$);
        }
    | MergeWhenMatchedClause MergeWhenNotMatchedClause
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_MERGE_OPERATION_SPECIFICATION, $1, $2); PS_MADE($$); }
    | MergeWhenNotMatchedClause MergeWhenMatchedClause
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_MERGE_OPERATION_SPECIFICATION, $2, $1); PS_MADE($$); }
    ;

MergeWhenMatchedClause
    : T_WHEN T_MATCHED T_THEN T_UPDATE T_SET SetClauseList
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_MERGE_WHEN_MATCHED_CLAUSE, $6); PS_MADE($$); }
    ;

MergeWhenNotMatchedClause
    : T_WHEN T_NOT T_MATCHED T_THEN T_INSERT DerivedColumnList_Opt T_VALUES '(' RowValueConstructorList ')'
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_MERGE_WHEN_NOT_MATCHED_CLAUSE, $6, $9); PS_MADE($$); }
    ;

/* Access control and session settings. GRANT and REVOKE options leave no
 * trace in the tree. */

GrantStmt
    : T_GRANT Privileges T_ON ObjectName T_TO GranteeList WithGrantOption_Opt
        { $$ = BuildWithThree(in_builder, PS_NT_GRANT_STATEMENT, $2, $4, $6); PS_MADE($$); }
    ;

RevokeStmt
    : T_REVOKE GrantOptionFor_Opt Privileges T_ON ObjectName T_FROM GranteeList DropBehavior
        {
            PSParseNode* statement = BuildWithThree(in_builder, PS_NT_REVOKE_STATEMENT, $3, $5, $7);
            PS_MADE(statement);
            $$ = statement->AddChild($8);
        }
    ;

WithGrantOption_Opt
    : T_WITH T_GRANT T_OPTION
    | %empty
    ;

GrantOptionFor_Opt
    : T_GRANT T_OPTION T_FOR
    | %empty
    ;

Privileges
    : T_ALL T_PRIVILEGES { $$ = in_builder->BuildFlagNode(PS_NT_PRIVILEGES, PS_FLAG_ALL_PRIVILEGES); PS_MADE($$); }
    | ActionList
    ;

ActionList
    : Action { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ACTION_LIST, $1); PS_MADE($$); }
    | ActionList ',' Action { $$ = $1->AddChild($3); }
    ;

Action
    : T_SELECT { $$ = in_builder->BuildFlagNode(PS_NT_ACTION_TYPE, PS_FLAG_SELECT); PS_MADE($$); }
    | T_DELETE { $$ = in_builder->BuildFlagNode(PS_NT_ACTION_TYPE, PS_FLAG_DELETE); PS_MADE($$); }
    | T_USAGE { $$ = in_builder->BuildFlagNode(PS_NT_ACTION_TYPE, PS_FLAG_USAGE); PS_MADE($$); }
    | T_INSERT PrivilegeColumnList_Opt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_INSERT_ACTION, $2); PS_MADE($$); }
    | T_UPDATE PrivilegeColumnList_Opt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_UPDATE_ACTION, $2); PS_MADE($$); }
    | T_REFERENCES PrivilegeColumnList_Opt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_REFERENCES_ACTION, $2); PS_MADE($$); }
    ;

PrivilegeColumnList_Opt
    : '(' ColumnNameList ')' { $$ = $2; }
    | Empty
    ;

ObjectName
    : TableName
    | T_TABLE TableName { $$ = $2; }
    ;

GranteeList
    : Grantee { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_GRANTEE_LIST, $1); PS_MADE($$); }
    | GranteeList ',' Grantee { $$ = $1->AddChild($3); }
    ;

Grantee
    : T_PUBLIC { $$ = in_builder->BuildFlagNode(PS_NT_GRANTEE, PS_FLAG_PUBLIC); PS_MADE($$); }
    | AuthorizationIdentifier { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_GRANTEE, $1); PS_MADE($$); }
    ;

AuthorizationIdentifier
    : Identifier
    ;

SetStmt
    : T_SET T_CATALOG ValueSpecification
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SET_CATALOG, $3); PS_MADE($$); }
    | T_SET T_SCHEMA ValueSpecification
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SET_SCHEMA, $3); PS_MADE($$); }
    ;

/* Query expressions. */

TopLevelSelectStmt
    : DirectSelectStmt OrderBy Limit_Opt
        {
            if (!FoldLimit(yylloc, in_builder, $1, $3)) YYABORT;
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_TOP_LEVEL_SELECT_STATEMENT, $1, $2); PS_MADE($$);
        }
    | DirectSelectStmt LimitOrLimitEscape
        {
            if (!FoldLimit(yylloc, in_builder, $1, $2)) YYABORT;
            $$ = $1;
        }
    ;

DirectSelectStmt
    : QueryExpression
    | '(' QueryExpression ')' { $$ = $2; }
    ;

QueryExpression
    : NonJoinQueryExpression
    | NativeSyntaxStmt
    ;

/* A right operand in parentheses gives the same node as a bare one. */
NonJoinQueryExpression
    : NonJoinQueryTerm
    | DirectSelectStmt Limit_Opt T_UNION NonJoinQueryTerm
        { $$ = FoldAndCombine(yylloc, in_builder, PS_NT_UNION, $1, $2, $4); PS_MADE($$); }
    | DirectSelectStmt Limit_Opt T_UNION T_ALL NonJoinQueryTerm
        { $$ = FoldAndCombine(yylloc, in_builder, PS_NT_UNION_ALL, $1, $2, $5); PS_MADE($$); }
    | DirectSelectStmt Limit_Opt T_EXCEPT NonJoinQueryTerm
        { $$ = FoldAndCombine(yylloc, in_builder, PS_NT_EXCEPT, $1, $2, $4); PS_MADE($$); }
    | DirectSelectStmt Limit_Opt T_EXCEPT T_ALL NonJoinQueryTerm
        { $$ = FoldAndCombine(yylloc, in_builder, PS_NT_EXCEPT_ALL, $1, $2, $5); PS_MADE($$); }
    | DirectSelectStmt Limit_Opt T_UNION '(' NonJoinQueryTerm ')'
        { $$ = FoldAndCombine(yylloc, in_builder, PS_NT_UNION, $1, $2, $5); PS_MADE($$); }
    | DirectSelectStmt Limit_Opt T_UNION T_ALL '(' NonJoinQueryTerm ')'
        { $$ = FoldAndCombine(yylloc, in_builder, PS_NT_UNION_ALL, $1, $2, $6); PS_MADE($$); }
    | DirectSelectStmt Limit_Opt T_EXCEPT '(' NonJoinQueryTerm ')'
        { $$ = FoldAndCombine(yylloc, in_builder, PS_NT_EXCEPT, $1, $2, $5); PS_MADE($$); }
    | DirectSelectStmt Limit_Opt T_EXCEPT T_ALL '(' NonJoinQueryTerm ')'
        { $$ = FoldAndCombine(yylloc, in_builder, PS_NT_EXCEPT_ALL, $1, $2, $6); PS_MADE($$); }
    ;

NonJoinQueryTerm
    : NonJoinQueryPrimaryLimitOpt
    | NonJoinQueryTerm T_INTERSECT NonJoinQueryPrimaryLimitOpt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_INTERSECT, $1, $3); PS_MADE($$); }
    | NonJoinQueryTerm T_INTERSECT T_ALL NonJoinQueryPrimaryLimitOpt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_INTERSECT_ALL, $1, $4); PS_MADE($$); }
    | NonJoinQueryTerm T_INTERSECT '(' NonJoinQueryPrimaryLimitOpt ')'
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_INTERSECT, $1, $4); PS_MADE($$); }
    | NonJoinQueryTerm T_INTERSECT T_ALL '(' NonJoinQueryPrimaryLimitOpt ')'
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_INTERSECT_ALL, $1, $5); PS_MADE($$); }
    ;

NonJoinQueryPrimaryLimitOpt
    : NonJoinQueryPrimary Limit_Opt
        {
            if (!FoldLimit(yylloc, in_builder, $1, $2)) YYABORT;
            $$ = $1;
        }
    ;

NonJoinQueryPrimary
    : SimpleTable
    ;

SimpleTable
    : QuerySpecification
    | TableValueConstructor
    ;

SubQuery
    : '(' QueryExpression ')' { $$ = $2; }
    | '(' QuerySpecification OrderBy Limit_Opt ')'
        {
            if (!FoldLimit(yylloc, in_builder, $2, $4)) YYABORT;
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SORTED_SELECT_STATEMENT, $2, $3); PS_MADE($$);
        }
    | '(' QuerySpecification LimitOrLimitEscape ')'
        {
            if (!FoldLimit(yylloc, in_builder, $2, $3)) YYABORT;
            $$ = $2;
        }
    ;

/* ORDER BY and LIMIT. */

OrderBy
    : T_ORDER T_BY SortSpecificationList { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ORDER_BY, $3); PS_MADE($$); }
    ;

SortSpecificationList
    : SortSpecification
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SORT_SPECIFICATION_LIST, $1); PS_MADE($$); }
    | SortSpecificationList ',' SortSpecification { $$ = $1->AddChild($3); }
    ;

SortSpecification
    : SortKey OrderingSpecification_Opt
        {
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SORT_SPECIFICATION, $1, $2); PS_MADE($$);
            in_builder->GetLimitChecker().IncrementOrderByColumnsCount();
        }
    ;

SortKey
    : Expression
    ;

OrderingSpecification_Opt
    : T_ASC { $$ = in_builder->BuildFlagNode(PS_NT_ORDERING_SPECIFICATION_OPT, PS_FLAG_ASC); PS_MADE($$); }
    | T_DESC { $$ = in_builder->BuildFlagNode(PS_NT_ORDERING_SPECIFICATION_OPT, PS_FLAG_DESC); PS_MADE($$); }
    | Empty
    ;

Limit_Opt
    : LimitOrLimitEscape
    | Empty
    ;

LimitOrLimitEscape
    : LimitOrLimitWithSkip
    | '{' LimitOrLimitWithSkip '}' { $$ = $2; }
    ;

LimitOrLimitWithSkip
    : Limit
    | LimitWithSkip
    ;

Limit
    : T_LIMIT UnsignedValueSpecification { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_LIMIT, $2); PS_MADE($$); }
    ;

LimitWithSkip
    : T_LIMIT UnsignedValueSpecification ',' UnsignedValueSpecification
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_LIMIT_SKIP, $2, $4); PS_MADE($$); }
    ;

/* Query specification and select list. */

QuerySpecification
    : T_SELECT SetQuantifier_Opt SelectLimit_Opt SelectList T_FROM TableReferenceList WhereSearchCond_Opt GroupBy_Opt
      Having_Opt
        {
            PSParseNode* statement = BuildWithThree(in_builder, PS_NT_SELECT_STATEMENT, $2, $3, $4);
            PS_MADE(statement);
            $$ = statement->AddChild($6)->AddChild($7)->AddChild($8)->AddChild($9);
        }
    | T_SELECT SetQuantifier_Opt SelectLimit_Opt SelectList
        {
            PSParseNode* statement = BuildWithThree(in_builder, PS_NT_SELECT_STATEMENT, $2, $3, $4);
            PS_MADE(statement);
            // No FROM, WHERE, GROUP BY or HAVING.
            $$ = BuildNullNodes(in_builder, statement, 4);
            PS_MADE($$);
        }
    ;

SetQuantifier_Opt
    : SetQuantifier
    | Empty
    ;

SetQuantifier
    : T_ALL { $$ = in_builder->BuildFlagNode(PS_NT_SET_QUANTIFIER_OPT, PS_FLAG_ALL); PS_MADE($$); }
    | T_DISTINCT { $$ = in_builder->BuildFlagNode(PS_NT_SET_QUANTIFIER_OPT, PS_FLAG_DISTINCT); PS_MADE($$); }
    ;

SelectLimit_Opt
    : T_TOP UnsignedValueSpecification Percent_Opt
        {
            if (!IsRowCountValue($2))
            {
                FailAt(yylloc, in_builder, TextLength($2), "SyntaxError");
                YYABORT;
            }
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SELECT_LIMIT, $2, $3); PS_MADE($$);
        }
    | Empty
    ;

/* PERCENT right after TOP's value is the percent form; a column of that
 * name there must be quoted. */
Percent_Opt
    : Empty
    | T_PERCENT { $$ = in_builder->BuildFlagNode(PS_NT_SELECT_LIMIT, PS_FLAG_PERCENT); PS_MADE($$); }
    ;

SelectList
    : SelectSubList
    ;

SelectSubList
    : SelectSubListItem { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SELECT_LIST, $1); PS_MADE($$); }
    | SelectSubList ',' SelectSubListItem { $$ = $1->AddChild($3); }
    ;

SelectSubListItem
    : DerivedColumn
        {
            in_builder->GetLimitChecker().IncrementSelectListColumnsCount();
            $$ = $1;
        }
    | Identifier '.' Identifier '.' Identifier '.' '*'
        {
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_CATALOG_NAME, $1);
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_SCHEMA_NAME, $3);
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_TABLE_NAME, $5);
            PSParseNode* star = in_builder->BuildFlagNode(PS_NT_COLUMN_NAME, PS_FLAG_STAR); PS_MADE(star);
            $$ = BuildColumnReference(in_builder, $1, $3, $5, star); PS_MADE($$);
            in_builder->GetLimitChecker().IncrementSelectListColumnsCount();
        }
    | Identifier '.' Identifier '.' '*'
        {
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_SCHEMA_NAME, $1);
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_TABLE_NAME, $3);
            PSParseNode* star = in_builder->BuildFlagNode(PS_NT_COLUMN_NAME, PS_FLAG_STAR); PS_MADE(star);
            $$ = BuildColumnReference(in_builder, nullptr, $1, $3, star); PS_MADE($$);
            in_builder->GetLimitChecker().IncrementSelectListColumnsCount();
        }
    | Identifier '.' '*'
        {
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_TABLE_NAME, $1);
            PSParseNode* star = in_builder->BuildFlagNode(PS_NT_COLUMN_NAME, PS_FLAG_STAR); PS_MADE(star);
            $$ = BuildColumnReference(in_builder, nullptr, nullptr, $1, star); PS_MADE($$);
            in_builder->GetLimitChecker().IncrementSelectListColumnsCount();
        }
    | '*'
        {
            PSParseNode* star = in_builder->BuildFlagNode(PS_NT_COLUMN_NAME, PS_FLAG_STAR); PS_MADE(star);
            $$ = BuildColumnReference(in_builder, nullptr, nullptr, nullptr, star); PS_MADE($$);
            in_builder->GetLimitChecker().IncrementSelectListColumnsCount();
        }
    ;

DerivedColumn
    : Expression AS_Clause_Opt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DERIVED_COLUMN, $1, $2); PS_MADE($$); }
    | BooleanValueExpression AS_Clause_Opt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DERIVED_COLUMN, $1, $2); PS_MADE($$); }
    ;

AS_Clause_Opt
    : AS_Opt ColumnName_No_Limit { $$ = $2; }
    | Empty
    ;

AS_Opt
    : T_AS
    | %empty
    ;

TableValueConstructor
    : T_VALUES TableValueConstructorList { $$ = $2; }
    ;

TableValueConstructorList
    : RowValueConstructor
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_TABLE_VALUE_LIST, $1); PS_MADE($$); }
    | TableValueConstructorList ',' RowValueConstructor { $$ = $1->AddChild($3); }
    ;

RowValueConstructor
    : RowValueConstructorElement
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ROW_VALUE_LIST, $1); PS_MADE($$); }
    | '(' RowValueConstructorList ')' { $$ = $2; }
    ;

RowValueConstructorList
    : RowValueConstructorElement
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ROW_VALUE_LIST, $1); PS_MADE($$); }
    | RowValueConstructorList ',' RowValueConstructorElement { $$ = $1->AddChild($3); }
    ;

RowValueConstructorElement
    : Expression
    | T_DEFAULT { $$ = in_builder->BuildFlagNode(PS_NT_VALUE, PS_FLAG_DEFAULT); PS_MADE($$); }
    ;

/* FROM clause and joins. */

/* An outer-join escape is an item of the list, not a table reference that
 * joins further. */
TableReferenceList
    : TableReference_Pivot_Opt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_TABLE_REFERENCE_LIST, $1); PS_MADE($$); }
    | OuterJoinVS { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_TABLE_REFERENCE_LIST, $1); PS_MADE($$); }
    | TableReferenceList ',' TableReference_Pivot_Opt { $$ = $1->AddChild($3); }
    | TableReferenceList ',' OuterJoinVS { $$ = $1->AddChild($3); }
    ;

TableReference_Pivot_Opt
    : TableReference Pivot_Opt
        {
            $$ = (PS_DT_NULL == $2->GetDataType()) ? $1 : $2->AddChild($1);
        }
    ;

Pivot_Opt
    : PivotClause
    | UnpivotClause
    | Empty
    ;

TableReference
    : TablePrimary
    | JoinedTable
    ;

TablePrimary
    : TableName CorrelationSpec DerivedColumnList_Opt
        {
            $$ = BuildWithThree(in_builder, PS_NT_TABLE_REFERENCE, $1, $2, $3); PS_MADE($$);
            in_builder->GetLimitChecker().IncrementTablesInSelectCount();
        }
    | TableName
        {
            PSParseNode* reference = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_TABLE_REFERENCE, $1);
            PS_MADE(reference);
            $$ = BuildNullNodes(in_builder, reference, 2); PS_MADE($$);
            in_builder->GetLimitChecker().IncrementTablesInSelectCount();
        }
    | SubQuery CorrelationSpec_Opt DerivedColumnList_Opt
        { $$ = BuildWithThree(in_builder, PS_NT_TABLE_REFERENCE, $1, $2, $3); PS_MADE($$); }
    ;

CorrelationSpec
    : AS_Opt CorrelationName { $$ = $2; }
    ;

CorrelationSpec_Opt
    : CorrelationSpec
    | Empty
    ;

CorrelationName
    : Identifier_No_PivotLimit { in_builder->GetLimitChecker().CheckKeywordViolation($1->ToString()); $$ = $1; }
    ;

DerivedColumnList_Opt
    : '(' ColumnNameList ')' { $$ = $2; }
    | Empty
    ;

ColumnNameList
    : ColumnName { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COLUMN_NAME_LIST, $1); PS_MADE($$); }
    | ColumnNameList ',' ColumnName { $$ = $1->AddChild($3); }
    ;

JoinedTable
    : TableReference_Pivot_Opt T_CROSS T_JOIN TableReference_Pivot_Opt %prec HIGH
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_CROSS_JOIN, $1, $4); PS_MADE($$); }
    | QualifiedJoin
    | '(' JoinedTable ')' { $$ = $2; }
    ;

QualifiedJoin
    : TableReference_Pivot_Opt JoinType T_JOIN TableReference_Pivot_Opt T_ON SearchCondition
        { $$ = $2->AddChild($1)->AddChild($4)->AddChild($6); }
    | TableReference_Pivot_Opt T_JOIN TableReference_Pivot_Opt T_ON SearchCondition
        { $$ = BuildWithThree(in_builder, PS_NT_INNER_JOIN, $1, $3, $5); PS_MADE($$); }
    ;

JoinType
    : T_INNER { $$ = in_builder->BuildNonTerminalNode(PS_NT_INNER_JOIN); PS_MADE($$); }
    | T_LEFT T_OUTER { $$ = in_builder->BuildNonTerminalNode(PS_NT_LEFT_OUTER_JOIN); PS_MADE($$); }
    | T_LEFT { $$ = in_builder->BuildNonTerminalNode(PS_NT_LEFT_OUTER_JOIN); PS_MADE($$); }
    | T_RIGHT T_OUTER { $$ = in_builder->BuildNonTerminalNode(PS_NT_RIGHT_OUTER_JOIN); PS_MADE($$); }
    | T_RIGHT { $$ = in_builder->BuildNonTerminalNode(PS_NT_RIGHT_OUTER_JOIN); PS_MADE($$); }
    | T_FULL T_OUTER { $$ = in_builder->BuildNonTerminalNode(PS_NT_FULL_OUTER_JOIN); PS_MADE($$); }
    | T_FULL { $$ = in_builder->BuildNonTerminalNode(PS_NT_FULL_OUTER_JOIN); PS_MADE($$); }
    ;

/* Pivot and unpivot. */

PivotClause
    : T_PIVOT '(' AggrExpressionList T_FOR ColumnReferenceList T_IN '(' PivotColumnList ')' ')' CorrelationSpec_Opt
      DerivedColumnList_Opt
        {
            PSParseNode* pivot = BuildWithThree(in_builder, PS_NT_PIVOT_CLAUSE, $3, $5, $8);
            PS_MADE(pivot);
            $$ = pivot->AddChild($11)->AddChild($12);
            if (!ChildrenHaveCount(*$8, 0, $5->GetChildCount()))
            {
                PSBisonerror(&yylloc, in_builder, "PivotColumnValuesNumberMismatch");
                YYABORT;
            }
        }
    ;

AggrExpressionList
    : AggrExpressionPrimary
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_AGGR_EXPRESSION_LIST, $1); PS_MADE($$); }
    | AggrExpressionList ',' AggrExpressionPrimary { $$ = $1->AddChild($3); }
    ;

AggrExpressionPrimary
    : Expression CorrelationSpec_Opt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_AGGR_EXPRESSION, $1, $2); PS_MADE($$); }
    ;

ColumnReferenceList
    : ColumnReference
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COLUMN_REFERENCE_LIST, $1); PS_MADE($$); }
    | '(' ColumnReferences ')' { $$ = $2; }
    ;

ColumnReferences
    : ColumnReference
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COLUMN_REFERENCE_LIST, $1); PS_MADE($$); }
    | ColumnReferences ',' ColumnReference { $$ = $1->AddChild($3); }
    ;

PivotColumnList
    : PivotColumn { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PIVOT_COLUMN_LIST, $1); PS_MADE($$); }
    | PivotColumnList ',' PivotColumn { $$ = $1->AddChild($3); }
    ;

PivotColumn
    : PivotValueExpression CorrelationSpec_Opt
        {
            PSParseNode* values = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_VALUE_LIST, $1);
            PS_MADE(values);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PIVOT_COLUMN, values, $2); PS_MADE($$);
        }
    | '(' PivotValueList ')' CorrelationSpec_Opt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PIVOT_COLUMN, $2, $4); PS_MADE($$); }
    ;

PivotValueList
    : PivotValueExpression { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_VALUE_LIST, $1); PS_MADE($$); }
    | PivotValueList ',' PivotValueExpression { $$ = $1->AddChild($3); }
    ;

/* A pivot value that names a column is the bare column name; a qualified
 * one is refused. */
PivotValueExpression
    : Expression
        {
            $$ = $1;
            if ((PS_DT_PARENT == $1->GetDataType()) && (PS_NT_COLUMN_REFERENCE == $1->GetNonTerminalType()))
            {
                if (!IsUnqualifiedColumn(*$1))
                {
                    FailAt(yylloc, in_builder, TextLength($1), "SyntaxError");
                    YYABORT;
                }
                $$ = $1->GetChild(3);
            }
        }
    ;

UnpivotClause
    : T_UNPIVOT Nulls_Opt '(' MeasureColumnList T_FOR UnpivotColumnList T_IN '(' GroupDefinitionList ')' ')'
      CorrelationSpec_Opt
        {
            PSParseNode* unpivot = BuildWithThree(in_builder, PS_NT_UNPIVOT_CLAUSE, $2, $4, $6);
            PS_MADE(unpivot);
            $$ = unpivot->AddChild($9)->AddChild($12);
            const char* mismatch = UnpivotMismatch(*$4, *$6, *$9);
            if (mismatch)
            {
                PSBisonerror(&yylloc, in_builder, mismatch);
                YYABORT;
            }
        }
    ;

Nulls_Opt
    : T_INCLUDE T_NULLS { $$ = in_builder->BuildFlagNode(PS_NT_INCLUDE_NULLS, PS_FLAG_INCLUDE); PS_MADE($$); }
    | T_EXCLUDE T_NULLS { $$ = in_builder->BuildFlagNode(PS_NT_INCLUDE_NULLS, PS_FLAG_EXCLUDE); PS_MADE($$); }
    | Empty
    ;

MeasureColumnList
    : Identifier { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_MEASURE_COLUMN_LIST, $1); PS_MADE($$); }
    | '(' MeasureColumns ')' { $$ = $2; }
    ;

MeasureColumns
    : Identifier { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_MEASURE_COLUMN_LIST, $1); PS_MADE($$); }
    | MeasureColumns ',' Identifier { $$ = $1->AddChild($3); }
    ;

UnpivotColumnList
    : Identifier { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_UNPIVOT_COLUMN_LIST, $1); PS_MADE($$); }
    | '(' UnpivotColumns ')' { $$ = $2; }
    ;

UnpivotColumns
    : Identifier { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_UNPIVOT_COLUMN_LIST, $1); PS_MADE($$); }
    | UnpivotColumns ',' Identifier { $$ = $1->AddChild($3); }
    ;

GroupDefinitionList
    : GroupDefinition { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_GROUP_DEF_LIST, $1); PS_MADE($$); }
    | GroupDefinitionList ',' GroupDefinition { $$ = $1->AddChild($3); }
    ;

GroupDefinition
    : GroupColumnList { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_GROUP_DEF, $1); PS_MADE($$); }
    | GroupColumnList GroupAliasList { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_GROUP_DEF, $1, $2); PS_MADE($$); }
    ;

GroupColumnList
    : ColumnReference
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COLUMN_REFERENCE_LIST, $1); PS_MADE($$); }
    | '(' ColumnReferences ')' { $$ = $2; }
    ;

GroupAliasList
    : AS_Opt Expression { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COLUMN_ALIAS_LIST, $2); PS_MADE($$); }
    | AS_Opt '(' GroupAlias ')' { $$ = $3; }
    ;

GroupAlias
    : Expression { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COLUMN_ALIAS_LIST, $1); PS_MADE($$); }
    | GroupAlias ',' Expression { $$ = $1->AddChild($3); }
    ;

/* WHERE, GROUP BY and HAVING. */

WhereSearchCond_Opt
    : T_WHERE SearchCondition { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_WHERE_CLAUSE, $2); PS_MADE($$); }
    | Empty
    ;

GroupBy_Opt
    : T_GROUP T_BY GroupByExpressionList
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_GROUP_BY, $3); PS_MADE($$); }
    | Empty
    ;

GroupByExpressionList
    : Expression
        {
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_GROUPBY_EXPRESSION_LIST, $1); PS_MADE($$);
            in_builder->GetLimitChecker().IncrementGroupByColumnsCount();
        }
    | BooleanValueExpression
        {
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_GROUPBY_EXPRESSION_LIST, $1); PS_MADE($$);
            in_builder->GetLimitChecker().IncrementGroupByColumnsCount();
        }
    | GroupByExpressionList ',' Expression
        {
            $$ = $1->AddChild($3);
            in_builder->GetLimitChecker().IncrementGroupByColumnsCount();
        }
    | GroupByExpressionList ',' BooleanValueExpression
        {
            $$ = $1->AddChild($3);
            in_builder->GetLimitChecker().IncrementGroupByColumnsCount();
        }
    ;

Having_Opt
    : T_HAVING SearchCondition { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_HAVING, $2); PS_MADE($$); }
    | Empty
    ;

/* Search conditions and predicates. */

SearchCondition
    : BooleanValueExpression
    ;

BooleanValueExpression
    : BooleanTerm
    | BooleanValueExpression T_OR BooleanTerm
        { $$ = in_builder->ExtendBooleanChain(PS_NT_OR, $1, $3); PS_MADE($$); }
    ;

BooleanTerm
    : BooleanFactor
    | BooleanTerm T_AND BooleanFactor { $$ = in_builder->ExtendBooleanChain(PS_NT_AND, $1, $3); PS_MADE($$); }
    ;

BooleanFactor
    : BooleanPrimary
    | T_NOT BooleanPrimary { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_NOT, $2); PS_MADE($$); }
    ;

BooleanPrimary
    : Predicate
    | '(' SearchCondition ')' { $$ = $2; }
    ;

Predicate
    : ComparisonPredicate
    | BetweenPredicate
    | InPredicate
    | LikePredicate
    | NullPredicate
    | QuantifiedComparisonPredicate
    | ExistsPredicate
    | VSPredicate
    ;

ComparisonPredicate
    : RowValueConstructor ComparisonOp RowValueConstructor { $$ = $2->AddChild($1)->AddChild($3); }
    ;

ComparisonOp
    : T_EQ { $$ = in_builder->BuildNonTerminalNode(PS_NT_EQUALS_OP); PS_MADE($$); }
    | T_NE { $$ = in_builder->BuildNonTerminalNode(PS_NT_NOT_EQUALS_OP); PS_MADE($$); }
    | T_LT { $$ = in_builder->BuildNonTerminalNode(PS_NT_LESS_THAN_OP); PS_MADE($$); }
    | T_GT { $$ = in_builder->BuildNonTerminalNode(PS_NT_GREATER_THAN_OP); PS_MADE($$); }
    | T_LE { $$ = in_builder->BuildNonTerminalNode(PS_NT_LESS_THAN_OR_EQUALS_OP); PS_MADE($$); }
    | T_GE { $$ = in_builder->BuildNonTerminalNode(PS_NT_GREATER_THAN_OR_EQUALS_OP); PS_MADE($$); }
    ;

BetweenPredicate
    : RowValueConstructor T_BETWEEN RowValueConstructor T_AND RowValueConstructor
        {
            PSParseNode* bounds = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_AND, $3, $5); PS_MADE(bounds);
            $$ = BuildFlaggedPredicate(in_builder, PS_NT_BETWEEN, $1, PS_FLAG_IS); PS_MADE($$);
            $$->AddChild(bounds);
        }
    | RowValueConstructor T_NOT T_BETWEEN RowValueConstructor T_AND RowValueConstructor
        {
            PSParseNode* bounds = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_AND, $4, $6); PS_MADE(bounds);
            $$ = BuildFlaggedPredicate(in_builder, PS_NT_BETWEEN, $1, PS_FLAG_NOT); PS_MADE($$);
            $$->AddChild(bounds);
        }
    ;

InPredicate
    : RowValueConstructor T_IN InPredicateValue
        { $$ = BuildFlaggedPredicate(in_builder, PS_NT_IN, $1, PS_FLAG_IS); PS_MADE($$); $$->AddChild($3); }
    | RowValueConstructor T_NOT T_IN InPredicateValue
        { $$ = BuildFlaggedPredicate(in_builder, PS_NT_IN, $1, PS_FLAG_NOT); PS_MADE($$); $$->AddChild($4); }
    ;

InPredicateValue
    : SubQuery
    | '(' InValueList ')' { $$ = $2; }
    ;

InValueList
    : Expression { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_VALUE_LIST, $1); PS_MADE($$); }
    | InValueList ',' Expression { $$ = $1->AddChild($3); }
    ;

LikePredicate
    : Expression T_LIKE Expression EscapeCharacter_Opt
        {
            $$ = BuildFlaggedPredicate(in_builder, PS_NT_LIKE, $1, PS_FLAG_IS); PS_MADE($$);
            $$->AddChild($3)->AddChild($4);
        }
    | Expression T_NOTLIKE Expression EscapeCharacter_Opt
        {
            $$ = BuildFlaggedPredicate(in_builder, PS_NT_LIKE, $1, PS_FLAG_NOT); PS_MADE($$);
            $$->AddChild($3)->AddChild($4);
        }
    ;

// The escape character as SQL writes it, or in ODBC's escape clause
// {escape 'c'}.
EscapeCharacter_Opt
    : T_ESCAPE Expression { $$ = $2; }
    | T_ESCAPE_BRACE Expression '}' { $$ = $2; }
    | Empty
    ;

NullPredicate
    : RowValueConstructor T_IS T_NULL
        { $$ = BuildFlaggedPredicate(in_builder, PS_NT_NULL, $1, PS_FLAG_IS); PS_MADE($$); }
    | RowValueConstructor T_IS T_NOT T_NULL
        { $$ = BuildFlaggedPredicate(in_builder, PS_NT_NULL, $1, PS_FLAG_NOT); PS_MADE($$); }
    ;

QuantifiedComparisonPredicate
    : RowValueConstructor ComparisonOp Quantifier SubQuery
        {
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_QUANTIFIED_COMPARISON_PREDICATE,
                                                        $2->AddChild($1)->AddChild($4), $3);
            PS_MADE($$);
        }
    ;

Quantifier
    : T_ALL { $$ = in_builder->BuildFlagNode(PS_NT_QUANTIFIER, PS_FLAG_ALL); PS_MADE($$); }
    | T_ANY { $$ = in_builder->BuildFlagNode(PS_NT_QUANTIFIER, PS_FLAG_ANY); PS_MADE($$); }
    ;

ExistsPredicate
    : T_EXISTS SubQuery { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_EXISTS, $2); PS_MADE($$); }
    ;

/* Arithmetic. */

Expression
    : Term
    | Expression '+' Term { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_BINARY_PLUS_SIGN, $1, $3); PS_MADE($$); }
    | Expression '-' Term { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_BINARY_MINUS_SIGN, $1, $3); PS_MADE($$); }
    | Expression T_CONCAT Term { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_CONCAT_SIGN, $1, $3); PS_MADE($$); }
    ;

Term
    : Factor
    | Term '*' Factor { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_MULTIPLICATION_SIGN, $1, $3); PS_MADE($$); }
    | Term '/' Factor { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DIVISION_SIGN, $1, $3); PS_MADE($$); }
    ;

Factor
    : ValueExpressionPrimary
    | '+' ValueExpressionPrimary { $$ = $2; }
    | '-' ValueExpressionPrimary { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_UNARY_MINUS_SIGN, $2); PS_MADE($$); }
    | '-' '-' Factor { $$ = $3; }
    ;

ValueExpressionPrimary
    : UnsignedValueSpecification
    | ColumnReference
    | SetFunctionSpecification
    | SubQuery
    | CaseExpression
    | ValueVS
    | '(' Expression ')' { $$ = $2; }
    | ScalarOrAggrFn { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SCALAR_OR_AGGR_FN, $1); PS_MADE($$); }
    ;

/* Literals and parameters. */

UnsignedValueSpecification
    : UnsignedLiteral
    | GeneralValueSpecification
    | NativeSyntaxValueExpression
    ;

UnsignedLiteral
    : UnsignedNumericLiteral
    | GeneralLiteral
    ;

UnsignedNumericLiteral
    : ExactNumericLiteral
    | T_APPROX_NUM_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_APPROX_NUM); PS_MADE($$); }
    ;

ExactNumericLiteral
    : T_USINT_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_UNSIGNED_INT); PS_MADE($$); }
    | T_DECNUM_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_DECIMAL); PS_MADE($$); }
    ;

ValueSpecification
    : Literal
    | GeneralValueSpecification
    ;

Literal
    : SignedNumericLiteral
    | GeneralLiteral
    ;

SignedNumericLiteral
    : UnsignedNumericLiteral
    | '+' UnsignedNumericLiteral
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_UNARY_PLUS_SIGN, $2); PS_MADE($$); }
    | '-' UnsignedNumericLiteral
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_UNARY_MINUS_SIGN, $2); PS_MADE($$); }
    ;

/* Data types. A multi-word type name is one name; FORMAT after a type name
 * without attribute list continues the name. */

DataType
    : IntervalType
        {
            PSParseNode* absent = in_builder->BuildNullNode(); PS_MADE(absent);
            $$ = $1->AddChild(absent);
        }
    | NonQuotedDataTypeLiteralList
        {
            PSParseNode* name = in_builder->BuildIdentifierNode($1, false); PS_MADE(name);
            PSParseNode* absent = in_builder->BuildNullNode(); PS_MADE(absent);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DATA_TYPE, name, absent); PS_MADE($$);
        }
    | NonQuotedDataTypeLiteralList '(' DataTypeAttributeList ')'
        {
            PSParseNode* name = in_builder->BuildIdentifierNode($1, false); PS_MADE(name);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DATA_TYPE, name, $3); PS_MADE($$);
        }
    | QuotedLiteral
        {
            PSParseNode* name = in_builder->BuildIdentifierNode($1, true); PS_MADE(name);
            PSParseNode* absent = in_builder->BuildNullNode(); PS_MADE(absent);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DATA_TYPE, name, absent); PS_MADE($$);
        }
    | QuotedLiteral '(' DataTypeAttributeList ')'
        {
            PSParseNode* name = in_builder->BuildIdentifierNode($1, true); PS_MADE(name);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DATA_TYPE, name, $3); PS_MADE($$);
        }
    ;

NonQuotedDataTypeLiteralList
    : NonQuotedDataTypeLiteral
    | NonQuotedDataTypeLiteralList NonQuotedDataTypeLiteral
        {
            // Multi-word type names are one name with one blank between words.
            const size_t first = std::strlen($1);
            const size_t second = std::strlen($2);
            $$ = in_builder->AllocateUTF8Buffer(first + second + 2);
            if (!$$)
            {
                throw SESqlEngineException(Tavro::Support::DIAG_MEM_ALLOC_ERR, L"MemAllocErr");
            }
            std::memcpy($$, $1, first);
            $$[first] = ' ';
            std::memcpy($$ + first + 1, $2, second + 1);
        }
    ;

NonQuotedDataTypeLiteral
    : NonQuotedLiteral
    | UnrestrictedRelaxedLiteral
    ;

DataTypeAttributeList
    : DataTypeAttributeValue
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DATA_TYPE_ATTRIBUTE_LIST, $1); PS_MADE($$); }
    | DataTypeAttributeList ',' DataTypeAttributeValue { $$ = $1->AddChild($3); }
    ;

DataTypeAttributeValue
    : Identifier
    | Literal
    ;

/* Interval types and interval literals: the leading field with its
 * precision, then the ending; an ending that repeats the leading field adds
 * nothing. Both read the one table of field combinations. */

IntervalType
    : T_INTERVAL T_YEAR IntervalLeadingPrecision_Opt ToYear_Opt
        { $$ = BuildIntervalType(in_builder, IF_YEAR, $3, nullptr); PS_MADE($$); }
    | T_INTERVAL T_YEAR IntervalLeadingPrecision_Opt T_TO T_MONTH
        { $$ = BuildIntervalType(in_builder, IF_YEAR_TO_MONTH, $3, nullptr); PS_MADE($$); }
    | T_INTERVAL T_MONTH IntervalLeadingPrecision_Opt ToMonth_Opt
        { $$ = BuildIntervalType(in_builder, IF_MONTH, $3, nullptr); PS_MADE($$); }
    | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt ToDay_Opt
        { $$ = BuildIntervalType(in_builder, IF_DAY, $3, nullptr); PS_MADE($$); }
    | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt T_TO T_HOUR
        { $$ = BuildIntervalType(in_builder, IF_DAY_TO_HOUR, $3, nullptr); PS_MADE($$); }
    | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { $$ = BuildIntervalType(in_builder, IF_DAY_TO_MINUTE, $3, nullptr); PS_MADE($$); }
    | T_INTERVAL T_DAY IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = BuildIntervalType(in_builder, IF_DAY_TO_SECOND, $3, $6); PS_MADE($$); }
    | T_INTERVAL T_HOUR IntervalLeadingPrecision_Opt ToHour_Opt
        { $$ = BuildIntervalType(in_builder, IF_HOUR, $3, nullptr); PS_MADE($$); }
    | T_INTERVAL T_HOUR IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { $$ = BuildIntervalType(in_builder, IF_HOUR_TO_MINUTE, $3, nullptr); PS_MADE($$); }
    | T_INTERVAL T_HOUR IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = BuildIntervalType(in_builder, IF_HOUR_TO_SECOND, $3, $6); PS_MADE($$); }
    | T_INTERVAL T_MINUTE IntervalLeadingPrecision_Opt ToMinute_Opt
        { $$ = BuildIntervalType(in_builder, IF_MINUTE, $3, nullptr); PS_MADE($$); }
    | T_INTERVAL T_MINUTE IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = BuildIntervalType(in_builder, IF_MINUTE_TO_SECOND, $3, $6); PS_MADE($$); }
    | T_INTERVAL T_SECOND IntervalLeadingPrecision_Opt ToSecond_Opt
        { $$ = BuildIntervalType(in_builder, IF_SECOND, $3, nullptr); PS_MADE($$); }
    | T_INTERVAL T_SECOND IntervalSecondsPrecision_Opt ToSecond_Opt
        { $$ = BuildIntervalType(in_builder, IF_SECOND, $3->GetChild(0), $3->GetChild(1)); PS_MADE($$); }
    ;

IntervalLiteral
    : T_INTERVAL IntervalSign_Opt IntervalString T_YEAR IntervalLeadingPrecision_Opt ToYear_Opt
        { $$ = BuildIntervalLiteral(in_builder, IF_YEAR, $2, $3, $5, nullptr); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_YEAR IntervalLeadingPrecision_Opt T_TO T_MONTH
        { $$ = BuildIntervalLiteral(in_builder, IF_YEAR_TO_MONTH, $2, $3, $5, nullptr); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_MONTH IntervalLeadingPrecision_Opt ToMonth_Opt
        { $$ = BuildIntervalLiteral(in_builder, IF_MONTH, $2, $3, $5, nullptr); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt ToDay_Opt
        { $$ = BuildIntervalLiteral(in_builder, IF_DAY, $2, $3, $5, nullptr); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt T_TO T_HOUR
        { $$ = BuildIntervalLiteral(in_builder, IF_DAY_TO_HOUR, $2, $3, $5, nullptr); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { $$ = BuildIntervalLiteral(in_builder, IF_DAY_TO_MINUTE, $2, $3, $5, nullptr); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_DAY IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = BuildIntervalLiteral(in_builder, IF_DAY_TO_SECOND, $2, $3, $5, $8); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_HOUR IntervalLeadingPrecision_Opt ToHour_Opt
        { $$ = BuildIntervalLiteral(in_builder, IF_HOUR, $2, $3, $5, nullptr); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_HOUR IntervalLeadingPrecision_Opt T_TO T_MINUTE
        { $$ = BuildIntervalLiteral(in_builder, IF_HOUR_TO_MINUTE, $2, $3, $5, nullptr); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_HOUR IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = BuildIntervalLiteral(in_builder, IF_HOUR_TO_SECOND, $2, $3, $5, $8); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_MINUTE IntervalLeadingPrecision_Opt ToMinute_Opt
        { $$ = BuildIntervalLiteral(in_builder, IF_MINUTE, $2, $3, $5, nullptr); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_MINUTE IntervalLeadingPrecision_Opt T_TO T_SECOND IntervalFractionalSecondsPrecision_Opt
        { $$ = BuildIntervalLiteral(in_builder, IF_MINUTE_TO_SECOND, $2, $3, $5, $8); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_SECOND IntervalLeadingPrecision_Opt ToSecond_Opt
        { $$ = BuildIntervalLiteral(in_builder, IF_SECOND, $2, $3, $5, nullptr); PS_MADE($$); }
    | T_INTERVAL IntervalSign_Opt IntervalString T_SECOND IntervalSecondsPrecision_Opt ToSecond_Opt
        { $$ = BuildIntervalLiteral(in_builder, IF_SECOND, $2, $3, $5->GetChild(0), $5->GetChild(1)); PS_MADE($$); }
    ;

IntervalString
    : T_CHAR_STR_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_CHAR_STR); PS_MADE($$); }
    ;

IntervalSign_Opt
    : '+' { $$ = in_builder->BuildLiteralNode("+", PS_LT_UNSIGNED_INT); PS_MADE($$); }
    | '-' { $$ = in_builder->BuildLiteralNode("-", PS_LT_UNSIGNED_INT); PS_MADE($$); }
    | Empty
    ;

IntervalLeadingPrecision_Opt
    : '(' T_USINT_LIT ')' { $$ = in_builder->BuildLiteralNode($2, PS_LT_UNSIGNED_INT); PS_MADE($$); }
    | Empty
    ;

IntervalFractionalSecondsPrecision_Opt
    : '(' T_USINT_LIT ')' { $$ = in_builder->BuildLiteralNode($2, PS_LT_UNSIGNED_INT); PS_MADE($$); }
    | Empty
    ;

IntervalSecondsPrecision_Opt
    : '(' T_USINT_LIT ',' T_USINT_LIT ')'
        {
            PSParseNode* leading = in_builder->BuildLiteralNode($2, PS_LT_UNSIGNED_INT); PS_MADE(leading);
            PSParseNode* fractional = in_builder->BuildLiteralNode($4, PS_LT_UNSIGNED_INT); PS_MADE(fractional);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_INTERVAL_SECONDS_PRECISION, leading, fractional);
            PS_MADE($$);
        }
    ;

ToYear_Opt : T_TO T_YEAR | %empty ;
ToMonth_Opt : T_TO T_MONTH | %empty ;
ToDay_Opt : T_TO T_DAY | %empty ;
ToHour_Opt : T_TO T_HOUR | %empty ;
ToMinute_Opt : T_TO T_MINUTE | %empty ;
ToSecond_Opt : T_TO T_SECOND | %empty ;

/* Functions. A function node carries the name as written, or the fixed
 * name of a function with a grammar of its own. */

ScalarOrAggrFn
    : IdentLiteral '(' Params_Opt ')' { $$ = BuildFunction(in_builder, PS_NT_FUNC, $1, $3); PS_MADE($$); }
    | IdentLiteral '(' SetQuantifier Expression ')'
        {
            PSParseNode* parameters = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PARAMETER_LIST, $4);
            PS_MADE(parameters);
            $$ = BuildFunction(in_builder, PS_NT_CUSTOM_AGGR, $1, $3); PS_MADE($$);
            $$->AddChild(parameters);
        }
    | T_CONVERT '(' ConvertParams ')' { $$ = BuildFunction(in_builder, PS_NT_FUNC, "CONVERT", $3); PS_MADE($$); }
    | T_CAST '(' CastParams ')' { $$ = BuildFunction(in_builder, PS_NT_FUNC, "CAST", $3); PS_MADE($$); }
    | T_EXTRACT '(' ExtractParams ')' { $$ = BuildFunction(in_builder, PS_NT_FUNC, "EXTRACT", $3); PS_MADE($$); }
    | T_CURRENT_DATE ParamList_Opt { $$ = BuildFunction(in_builder, PS_NT_FUNC, "CURRENT_DATE", $2); PS_MADE($$); }
    | T_CURRENT_TIME ParamList_Opt { $$ = BuildFunction(in_builder, PS_NT_FUNC, "CURRENT_TIME", $2); PS_MADE($$); }
    | T_CURRENT_TIMESTAMP ParamList_Opt
        { $$ = BuildFunction(in_builder, PS_NT_FUNC, "CURRENT_TIMESTAMP", $2); PS_MADE($$); }
    | T_USER '(' Params_Opt ')' { $$ = BuildFunction(in_builder, PS_NT_FUNC, "USER", $3); PS_MADE($$); }
    | T_LEFT '(' Params_Opt ')' { $$ = BuildFunction(in_builder, PS_NT_FUNC, "LEFT", $3); PS_MADE($$); }
    | T_RIGHT '(' Params_Opt ')' { $$ = BuildFunction(in_builder, PS_NT_FUNC, "RIGHT", $3); PS_MADE($$); }
    | T_INSERT '(' Params_Opt ')' { $$ = BuildFunction(in_builder, PS_NT_FUNC, "INSERT", $3); PS_MADE($$); }
    | T_NULL '(' Params_Opt ')' { $$ = BuildFunction(in_builder, PS_NT_FUNC, "NULL", $3); PS_MADE($$); }
    | T_TIMESTAMPADD '(' T_TSIDATATYPE ',' Expression ',' Expression ')'
        { $$ = BuildTimestampFunction(in_builder, "TIMESTAMPADD", $3, $5, $7); PS_MADE($$); }
    | T_TIMESTAMPDIFF '(' T_TSIDATATYPE ',' Expression ',' Expression ')'
        { $$ = BuildTimestampFunction(in_builder, "TIMESTAMPDIFF", $3, $5, $7); PS_MADE($$); }
    | T_POSITION '(' PositionParams ')' { $$ = BuildFunction(in_builder, PS_NT_FUNC, "LOCATE", $3); PS_MADE($$); }
    ;

ParamList_Opt
    : '(' Params_Opt ')' { $$ = $2; }
    | Empty
    ;

Params_Opt
    : ParamList
    | Empty
    ;

ParamList
    : Expression { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PARAMETER_LIST, $1); PS_MADE($$); }
    | ParamList ',' Expression { $$ = $1->AddChild($3); }
    ;

PositionParams
    : Expression T_IN Expression { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PARAMETER_LIST, $1, $3); PS_MADE($$); }
    | Expression ',' Expression { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PARAMETER_LIST, $1, $3); PS_MADE($$); }
    ;

ConvertParams
    : Expression ',' DataType { $$ = BuildCastParameters(in_builder, $1, $3); PS_MADE($$); }
    ;

CastParams
    : Expression T_AS DataType CastFormat_Opt
        {
            $$ = BuildCastParameters(in_builder, $1, $3); PS_MADE($$);
            if (PS_DT_NULL != $4->GetDataType())
            {
                $$->AddChild($4);
            }
        }
    ;

CastFormat_Opt
    : T_FORMAT Cast_Template { $$ = $2; }
    | Empty
    ;

Cast_Template
    : T_CHAR_STR_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_FORMAT_TEMPLATE); PS_MADE($$); }
    ;

/* The field keeps its text as written. */
ExtractParams
    : T_YEAR T_FROM Expression { $$ = BuildExtractParameters(in_builder, $1, $3); PS_MADE($$); }
    | T_MONTH T_FROM Expression { $$ = BuildExtractParameters(in_builder, $1, $3); PS_MADE($$); }
    | T_DAY T_FROM Expression { $$ = BuildExtractParameters(in_builder, $1, $3); PS_MADE($$); }
    | T_HOUR T_FROM Expression { $$ = BuildExtractParameters(in_builder, $1, $3); PS_MADE($$); }
    | T_MINUTE T_FROM Expression { $$ = BuildExtractParameters(in_builder, $1, $3); PS_MADE($$); }
    | T_SECOND T_FROM Expression { $$ = BuildExtractParameters(in_builder, $1, $3); PS_MADE($$); }
    | T_WEEK T_FROM Expression { $$ = BuildExtractParameters(in_builder, $1, $3); PS_MADE($$); }
    | T_QUARTER T_FROM Expression { $$ = BuildExtractParameters(in_builder, $1, $3); PS_MADE($$); }
    | T_DAYOFWEEK T_FROM Expression { $$ = BuildExtractParameters(in_builder, $1, $3); PS_MADE($$); }
    ;

SetFunctionSpecification
    : T_COUNT '(' '*' ')'
        {
            PSParseNode* star = in_builder->BuildIdentifierNode("*", true); PS_MADE(star);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COUNT, star); PS_MADE($$);
        }
    | SetFunction
    ;

SetFunction
    : T_AVG '(' SetQuantifier_Opt Expression ')' { $$ = BuildSetFunction(in_builder, PS_NT_AVG, $3, $4); PS_MADE($$); }
    | T_MAX '(' SetQuantifier_Opt Expression ')' { $$ = BuildSetFunction(in_builder, PS_NT_MAX, $3, $4); PS_MADE($$); }
    | T_MIN '(' SetQuantifier_Opt Expression ')' { $$ = BuildSetFunction(in_builder, PS_NT_MIN, $3, $4); PS_MADE($$); }
    | T_STDDEV '(' SetQuantifier_Opt Expression ')'
        { $$ = BuildSetFunction(in_builder, PS_NT_STDDEV, $3, $4); PS_MADE($$); }
    | T_STDDEV_POP '(' SetQuantifier_Opt Expression ')'
        { $$ = BuildSetFunction(in_builder, PS_NT_STDDEV_POP, $3, $4); PS_MADE($$); }
    | T_SUM '(' SetQuantifier_Opt Expression ')' { $$ = BuildSetFunction(in_builder, PS_NT_SUM, $3, $4); PS_MADE($$); }
    | T_VAR '(' SetQuantifier_Opt Expression ')' { $$ = BuildSetFunction(in_builder, PS_NT_VAR, $3, $4); PS_MADE($$); }
    | T_VAR_POP '(' SetQuantifier_Opt Expression ')'
        { $$ = BuildSetFunction(in_builder, PS_NT_VAR_POP, $3, $4); PS_MADE($$); }
    | T_COUNT '(' SetQuantifier_Opt Expression ')'
        { $$ = BuildSetFunction(in_builder, PS_NT_COUNT, $3, $4); PS_MADE($$); }
    ;

/* CASE and its abbreviations. */

CaseExpression
    : CaseSpecification
    | CaseAbbreviation
    ;

CaseSpecification
    : SimpleCase
    | SearchedCase
    ;

CaseAbbreviation
    : T_NULLIF '(' Expression ',' Expression ')'
        {
            PSParseNode* first = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ROW_VALUE_LIST, $3); PS_MADE(first);
            PSParseNode* second = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ROW_VALUE_LIST, $5); PS_MADE(second);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_NULLIF, first, second); PS_MADE($$);
        }
    | T_IF '(' BooleanValueExpression ',' Expression ',' Expression ')'
        { $$ = BuildWithThree(in_builder, PS_NT_IF, $3, $5, $7); PS_MADE($$); }
    | T_COALESCE '(' CoalesceList ',' CoalesceListExpression ')'
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COALESCE, $3->AddChild($5)); PS_MADE($$); }
    ;

CoalesceList
    : CoalesceListExpression { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_COALESCE_LIST, $1); PS_MADE($$); }
    | CoalesceList ',' CoalesceListExpression { $$ = $1->AddChild($3); }
    ;

CoalesceListExpression
    : Expression { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ROW_VALUE_LIST, $1); PS_MADE($$); }
    ;

SimpleCase
    : T_CASE Expression SimpleWhenClauseList ElseClause_Opt T_END
        { $$ = BuildWithThree(in_builder, PS_NT_SIMPLE_CASE, $2, $3, $4); PS_MADE($$); }
    ;

SearchedCase
    : T_CASE SearchedWhenClauseList ElseClause_Opt T_END
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SEARCHED_CASE, $2, $3); PS_MADE($$); }
    ;

SimpleWhenClauseList
    : SimpleWhenClause
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SIMPLE_WHEN_CLAUSE_LIST, $1); PS_MADE($$); }
    | SimpleWhenClauseList SimpleWhenClause { $$ = $1->AddChild($2); }
    ;

SearchedWhenClauseList
    : SearchedWhenClause
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SEARCHED_WHEN_CLAUSE_LIST, $1); PS_MADE($$); }
    | SearchedWhenClauseList SearchedWhenClause { $$ = $1->AddChild($2); }
    ;

SimpleWhenClause
    : T_WHEN Expression T_THEN Result
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SIMPLE_WHEN_CLAUSE, $2, $4); PS_MADE($$); }
    ;

SearchedWhenClause
    : T_WHEN SearchCondition T_THEN Result
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SEARCHED_WHEN_CLAUSE, $2, $4); PS_MADE($$); }
    ;

ElseClause_Opt
    : T_ELSE Result { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_ELSE_CLAUSE, $2); PS_MADE($$); }
    | Empty
    ;

Result
    : BooleanTerm
    | Expression
    ;

/* The escape brackets: braces, or the vendor-escape comment form, whose
 * header must name Microsoft's ODBC. They leave no node. */

StdVendorBegin
    : T_SVBEGIN T_IDENTIFIER '(' T_IDENTIFIER ')' ',' T_IDENTIFIER '(' T_IDENTIFIER ')'
        {
            if (!IsOdbcVendorHeader($2, $4, $7, $9)) YYABORT;
        }
    ;

StdVendorEnd
    : T_SVEND
    ;

ValueVS
    : StdVendorBegin ValueVT StdVendorEnd { $$ = $2; }
    | '{' ValueVT '}' { $$ = $2; }
    ;

ValueVT
    : T_FN ScalarOrAggrFn { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SCALAR_OR_AGGR_FN, $2); PS_MADE($$); }
    | DateTimeTSGuidValueVT
    ;

/* The literal keeps its quotes; later stages read the value. */
DateTimeTSGuidValueVT
    : IdentLiteral T_CHAR_STR_LIT
        {
            bool failed = false;
            $$ = BuildEscapedLiteral(yylloc, in_builder, $1, $2, failed);
            if (failed) YYABORT;
            PS_MADE($$);
        }
    ;

OuterJoinVS
    : StdVendorBegin OuterJoinVT StdVendorEnd { $$ = $2; }
    | '{' OuterJoinVT '}' { $$ = $2; }
    ;

OuterJoinVT
    : IdentLiteral JoinedTable
        {
            if (!IsWord($1, "oj")) YYABORT;
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_OUTER_JOIN_VT, $2); PS_MADE($$);
        }
    ;

/* Vendor predicates exist only in the comment form. */
VSPredicate
    : StdVendorBegin PredVT StdVendorEnd { $$ = $2; }
    ;

PredVT
    : IdentLiteral VSPredList
        {
            if (!IsWord($1, "pred")) YYABORT;
            $$ = $2;
        }
    ;

VSPredList
    : VSPredItem ',' VSPredItem { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_VS_PRED_LIST, $1, $3); PS_MADE($$); }
    | VSPredList ',' VSPredItem { $$ = $1->AddChild($3); }
    ;

VSPredItem
    : Expression
    | T_AND { $$ = in_builder->BuildFlagNode(PS_NT_AND, PS_FLAG_AND); PS_MADE($$); }
    | T_OR { $$ = in_builder->BuildFlagNode(PS_NT_OR, PS_FLAG_OR); PS_MADE($$); }
    ;

/* Procedure calls. An omitted argument is a default parameter. */

ProcedureStmt
    : StdVendorBegin ProcedureCall StdVendorEnd { $$ = $2; }
    | '{' ProcedureCall '}' { $$ = $2; }
    ;

ProcedureCall
    : ProcedureRetVal T_CALL ProcedureName
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PROCEDURE_CALL, $1, $3); PS_MADE($$); }
    | T_CALL ProcedureName
        {
            PSParseNode* absent = in_builder->BuildNullNode(); PS_MADE(absent);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PROCEDURE_CALL, absent, $2); PS_MADE($$);
        }
    ;

ProcedureRetVal
    : DynamicParameter T_EQ
    ;

ProcedureName
    : QualifiedProcedureName ProcedureParams_Opt
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PROCEDURE, $1, $2); PS_MADE($$); }
    ;

QualifiedProcedureName
    : Identifier '.' Identifier '.' Identifier
        {
            CheckProcedureName(in_builder, $1, $3, $5);
            $$ = BuildProcedureName(in_builder, $1, $3, $5); PS_MADE($$);
        }
    | Identifier '.' Identifier
        {
            CheckProcedureName(in_builder, nullptr, $1, $3);
            $$ = BuildProcedureName(in_builder, nullptr, $1, $3); PS_MADE($$);
        }
    | Identifier '.' '.' Identifier
        {
            CheckProcedureName(in_builder, $1, nullptr, $4);
            $$ = BuildProcedureName(in_builder, $1, nullptr, $4); PS_MADE($$);
        }
    | Identifier { $$ = BuildProcedureName(in_builder, nullptr, nullptr, $1); PS_MADE($$); }
    ;

ProcedureParams_Opt
    : ProcedureParamList ')'
    | '(' ')' { $$ = in_builder->BuildNonTerminalNode(PS_NT_PARAMETER_LIST); PS_MADE($$); }
    | Empty
    ;

ProcedureParamList
    : '(' Expression { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PARAMETER_LIST, $2); PS_MADE($$); }
    | '('
        {
            PSParseNode* omitted = in_builder->BuildDefaultParameterNode(); PS_MADE(omitted);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PARAMETER_LIST, omitted); PS_MADE($$);
        }
    | ProcedureParamList ',' Expression { $$ = $1->AddChild($3); }
    | ProcedureParamList ','
        {
            PSParseNode* omitted = in_builder->BuildDefaultParameterNode(); PS_MADE(omitted);
            $$ = $1->AddChild(omitted);
        }
    ;

/* The return escape, only in braces: the builder parses the quoted
 * statement on its own and checks it against the connection's support. */

ReturnEscapeStmt
    : '{' T_RETURN ColumnNameList T_FROM NestedQueryString '}'
        { $$ = in_builder->BuildReturnEscapeNode($3, $5); PS_MADE($$); }
    ;

NestedQueryString
    : T_CHAR_STR_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_CHAR_STR); PS_MADE($$); }
    ;

/* The native escape carries the server's own SQL unchanged, as a query with
 * its columns or as a value with its type. */

NativeSyntaxStmt
    : '{' T_NATIVE NativeSyntax PassingClause_Opt ColumnsClause '}'
        { $$ = BuildWithThree(in_builder, PS_NT_NATIVE_QUERY, $3, $4, $5); PS_MADE($$); }
    ;

NativeSyntaxValueExpression
    : '{' T_NATIVE NativeSyntax PassingClause_Opt ReturningClause '}'
        { $$ = BuildWithThree(in_builder, PS_NT_NATIVE_VALUE, $3, $4, $5); PS_MADE($$); }
    ;

/* The text between the quotes; the lexer has already undoubled quotes. */
NativeSyntax
    : T_CHAR_STR_LIT
        {
            const size_t length = std::strlen($1);
            $1[length - 1] = '\0';
            $$ = in_builder->BuildLiteralNode($1 + 1, PS_LT_CHAR_STR); PS_MADE($$);
        }
    ;

PassingClause_Opt
    : PassingClause
    | Empty
    ;

PassingClause
    : T_PASSING '(' PassingClauseList ')' { $$ = $3; }
    ;

PassingClauseList
    : PassingClauseDefinition
        { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PASSING_CLAUSE_LIST, $1); PS_MADE($$); }
    | PassingClauseList ',' PassingClauseDefinition { $$ = $1->AddChild($3); }
    ;

/* Name, value and type, whatever order they were written in. */
PassingClauseDefinition
    : PassingClauseValue DataType_Opt PassingClauseName_Opt
        {
            if (HasAttributes(*$2))
            {
                FailAt(yylloc, in_builder, TextLength($2), "SyntaxError");
                YYABORT;
            }
            $$ = BuildWithThree(in_builder, PS_NT_PASSING_CLAUSE_DEFINITION, $3, $1, $2); PS_MADE($$);
        }
    ;

PassingClauseValue
    : Expression
    ;

DataType_Opt
    : ':' DataType { $$ = $2; }
    | Empty
    ;

PassingClauseName_Opt
    : T_AS PassingClauseName { $$ = $2; }
    | Empty
    ;

PassingClauseName
    : RestrictedIdentifier { in_builder->GetLimitChecker().CheckKeywordViolation($1->ToString()); $$ = $1; }
    ;

ReturningClause
    : T_RETURNING DataType { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_RETURNING_CLAUSE, $2); PS_MADE($$); }
    ;

ColumnsClause
    : T_COLUMNS '(' ColumnDefinitionList_Opt ')'
        {
            if (HasConstraint(*$3))
            {
                FailAt(yylloc, in_builder, TextLength($3), "SyntaxError");
                YYABORT;
            }
            $$ = $3;
        }
    ;

GeneralLiteral
    : T_CHAR_STR_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_CHAR_STR); PS_MADE($$); }
    | T_HEX_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_BINARY); PS_MADE($$); }
    | IntervalLiteral
    | '{' IntervalLiteral '}' { $$ = $2; }
    | DateTimeLiteral
    | T_NULL { $$ = in_builder->BuildLiteralNode("NULL", PS_LT_NULL); PS_MADE($$); }
    ;

DateTimeLiteral
    : T_DATE T_CHAR_STR_LIT
        {
            PSParseNode* literal = in_builder->BuildLiteralNode($2, PS_LT_DATE); PS_MADE(literal);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DATE_LITERAL, literal); PS_MADE($$);
        }
    | T_TIME T_CHAR_STR_LIT
        {
            PSParseNode* literal = in_builder->BuildLiteralNode($2, PS_LT_TIME); PS_MADE(literal);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_TIME_LITERAL, literal); PS_MADE($$);
        }
    | T_TIMESTAMP T_CHAR_STR_LIT
        {
            PSParseNode* literal = in_builder->BuildLiteralNode($2, PS_LT_TIMESTAMP); PS_MADE(literal);
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_TIMESTAMP_LITERAL, literal); PS_MADE($$);
        }
    ;

GeneralValueSpecification
    : ParameterSpecification
    | DynamicParameter
    | T_USER { $$ = in_builder->BuildFlagNode(PS_NT_VALUE, PS_FLAG_USER); PS_MADE($$); }
    ;

DynamicParameter
    : '?' { $$ = in_builder->BuildParameterNode(); PS_MADE($$); }
    ;

ParameterSpecification
    : ParameterName { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_PARAMETER, $1); PS_MADE($$); }
    ;

ParameterName
    : ':' Identifier { $$ = $2; }
    ;

/* Column references, column names and table names. */

ColumnReference
    : Identifier '.' Identifier '.' Identifier '.' ColumnName
        {
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_CATALOG_NAME, $1);
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_SCHEMA_NAME, $3);
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_TABLE_NAME, $5);
            $$ = BuildColumnReference(in_builder, $1, $3, $5, $7); PS_MADE($$);
        }
    | Identifier '.' '.' Identifier '.' ColumnName
        {
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_CATALOG_NAME, $1);
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_TABLE_NAME, $4);
            $$ = BuildColumnReference(in_builder, $1, nullptr, $4, $6); PS_MADE($$);
        }
    | Identifier '.' Identifier '.' ColumnName
        {
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_SCHEMA_NAME, $1);
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_TABLE_NAME, $3);
            $$ = BuildColumnReference(in_builder, nullptr, $1, $3, $5); PS_MADE($$);
        }
    | Identifier '.' ColumnName
        {
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_TABLE_NAME, $1);
            $$ = BuildColumnReference(in_builder, nullptr, nullptr, $1, $3); PS_MADE($$);
        }
    | RestrictedColumnName { $$ = BuildColumnReference(in_builder, nullptr, nullptr, nullptr, $1); PS_MADE($$); }
    ;

ColumnName
    : ColumnName_No_Limit
    | T_LIMIT
        {
            $$ = in_builder->BuildIdentifierNode($1, false); PS_MADE($$);
            in_builder->GetLimitChecker().CheckKeywordViolation($$->ToString());
        }
    ;

ColumnName_No_Limit
    : Identifier_No_Limit { CheckColumnName(in_builder, $1); $$ = $1; }
    ;

RestrictedColumnName
    : RestrictedIdentifier { CheckColumnName(in_builder, $1); $$ = $1; }
    ;

TableName
    : QualifiedName
    ;

QualifiedName
    : Identifier '.' Identifier '.' QualifiedIdentifier
        {
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_CATALOG_NAME, $1);
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_SCHEMA_NAME, $3);
            $$ = BuildTableName(in_builder, $1, $3, $5); PS_MADE($$);
        }
    | Identifier '.' QualifiedIdentifier
        {
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_SCHEMA_NAME, $1);
            $$ = BuildTableName(in_builder, nullptr, $1, $3); PS_MADE($$);
        }
    | Identifier '.' '.' QualifiedIdentifier
        {
            CheckQualifier(in_builder, PSLimitChecker::LIMIT_CATALOG_NAME, $1);
            $$ = BuildTableName(in_builder, $1, nullptr, $4); PS_MADE($$);
        }
    | QualifiedIdentifier { $$ = BuildTableName(in_builder, nullptr, nullptr, $1); PS_MADE($$); }
    ;

QualifiedIdentifier
    : Identifier { CheckQualifier(in_builder, PSLimitChecker::LIMIT_TABLE_NAME, $1); $$ = $1; }
    ;

/* The four name families: which relaxed keywords may serve as a name where. */

RestrictedIdentifier_No_PivotLimit
    : T_IDENTIFIER { $$ = in_builder->BuildIdentifierNode($1, false); PS_MADE($$); }
    | T_QIDENTIFIER { $$ = in_builder->BuildIdentifierNode($1, true); PS_MADE($$); }
    | RestrictedRelaxedLiteral_No_PivotLimit { $$ = in_builder->BuildIdentifierNode($1, false); PS_MADE($$); }
    ;

RestrictedIdentifier_No_Limit
    : RestrictedIdentifier_No_PivotLimit
    | T_PIVOT { $$ = in_builder->BuildIdentifierNode($1, false); PS_MADE($$); }
    | T_UNPIVOT { $$ = in_builder->BuildIdentifierNode($1, false); PS_MADE($$); }
    ;

RestrictedIdentifier
    : RestrictedIdentifier_No_Limit
    | T_LIMIT { $$ = in_builder->BuildIdentifierNode($1, false); PS_MADE($$); }
    ;

Identifier_No_PivotLimit
    : RestrictedIdentifier_No_PivotLimit
    | UnrestrictedRelaxedLiteral { $$ = in_builder->BuildIdentifierNode($1, false); PS_MADE($$); }
    ;

Identifier_No_Limit
    : RestrictedIdentifier_No_Limit
    | UnrestrictedRelaxedLiteral { $$ = in_builder->BuildIdentifierNode($1, false); PS_MADE($$); }
    ;

Identifier
    : Identifier_No_Limit
    | T_LIMIT { $$ = in_builder->BuildIdentifierNode($1, false); PS_MADE($$); }
    ;

UnrestrictedRelaxedLiteral
    : T_USER | T_CURRENT_DATE | T_CURRENT_TIME | T_CURRENT_TIMESTAMP
    ;

RestrictedRelaxedLiteral_No_Limit
    : RestrictedRelaxedLiteral_No_PivotLimit | T_PIVOT | T_UNPIVOT
    ;

RestrictedRelaxedLiteral
    : RestrictedRelaxedLiteral_No_Limit | T_LIMIT
    ;

/* Names of functions and the words of escape clauses, as text. */
IdentLiteral
    : QuotedLiteral
    | NonQuotedLiteral
    ;

QuotedLiteral
    : T_QIDENTIFIER
    ;

NonQuotedLiteral
    : T_IDENTIFIER
    | RestrictedRelaxedLiteral
    ;

RestrictedRelaxedLiteral_No_PivotLimit
    : T_AVG | T_COLUMNS | T_COUNT | T_DATE | T_DAY | T_FORMAT | T_HOUR | T_MAX | T_MIN | T_MINUTE | T_MONTH
    | T_NATIVE | T_PASSING | T_SECOND | T_RETURN | T_RETURNING | T_SUM | T_TIME | T_TIMESTAMP | T_YEAR
    | T_EXTRACT | T_UPSERT | T_INCLUDE | T_EXCLUDE | T_NULLS | T_CHECK | T_END | T_PERCENT | T_WEEK
    | T_QUARTER | T_DAYOFWEEK | T_POSITION
    ;

Empty
    : %empty { $$ = in_builder->BuildNullNode(); PS_MADE($$); }
    ;

%%
