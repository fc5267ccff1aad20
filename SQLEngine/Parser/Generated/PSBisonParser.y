/* The SQL grammar: an LALR(1) grammar whose actions build the parse tree
 * through the parse-tree builder, which owns every node. Only the query
 * specification without FROM is here so far: a select list of literals,
 * parameter markers, column names and parenthesised expressions. */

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
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSParseTreeBuilder.h"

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

%type <node> ExecStmt QuerySpecification SetQuantifier_Opt SetQuantifier SelectLimit_Opt SelectList
%type <node> SelectSubListItem DerivedColumn AS_Clause_Opt Expression ValueExpressionPrimary
%type <node> UnsignedValueSpecification UnsignedLiteral GeneralValueSpecification DynamicParameter
%type <node> ColumnReference RestrictedColumnName ColumnName_No_Limit Empty

%start TopLevel

%%

TopLevel
    : ExecStmt Semicolons_Opt { in_builder->SetRoot($1); }
    ;

Semicolons_Opt
    : %empty
    | Semicolons_Opt T_SEMICOLON
    ;

ExecStmt
    : QuerySpecification
    ;

QuerySpecification
    : T_SELECT SetQuantifier_Opt SelectLimit_Opt SelectList
        {
            PSParseNode* statement = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SELECT_STATEMENT, $2, $3);
            PS_MADE(statement);
            statement->AddChild($4);
            // No FROM, WHERE, GROUP BY or HAVING.
            for (int missing = 0; missing < 4; ++missing)
            {
                PSParseNode* absent = in_builder->BuildNullNode();
                PS_MADE(absent);
                statement->AddChild(absent);
            }
            $$ = statement;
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
    : Empty
    ;

SelectList
    : SelectSubListItem { $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_SELECT_LIST, $1); PS_MADE($$); }
    | SelectList ',' SelectSubListItem { $$ = $1->AddChild($3); }
    ;

SelectSubListItem
    : DerivedColumn
        {
            in_builder->GetLimitChecker().IncrementSelectListColumnsCount();
            $$ = $1;
        }
    ;

DerivedColumn
    : Expression AS_Clause_Opt
        {
            $$ = in_builder->BuildNonTerminalNodeAndAdd(PS_NT_DERIVED_COLUMN, $1, $2);
            PS_MADE($$);
        }
    ;

AS_Clause_Opt
    : T_AS ColumnName_No_Limit { $$ = $2; }
    | ColumnName_No_Limit
    | Empty
    ;

Expression
    : ValueExpressionPrimary
    ;

ValueExpressionPrimary
    : UnsignedValueSpecification
    | ColumnReference
    | '(' Expression ')' { $$ = $2; }
    ;

UnsignedValueSpecification
    : UnsignedLiteral
    | GeneralValueSpecification
    ;

UnsignedLiteral
    : T_USINT_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_UNSIGNED_INT); PS_MADE($$); }
    | T_DECNUM_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_DECIMAL); PS_MADE($$); }
    | T_APPROX_NUM_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_APPROX_NUM); PS_MADE($$); }
    | T_CHAR_STR_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_CHAR_STR); PS_MADE($$); }
    | T_HEX_LIT { $$ = in_builder->BuildLiteralNode($1, PS_LT_BINARY); PS_MADE($$); }
    | T_NULL { $$ = in_builder->BuildLiteralNode("NULL", PS_LT_NULL); PS_MADE($$); }
    ;

GeneralValueSpecification
    : DynamicParameter
    ;

DynamicParameter
    : '?' { $$ = in_builder->BuildParameterNode(); PS_MADE($$); }
    ;

ColumnReference
    : RestrictedColumnName
        {
            PSParseNode* reference = in_builder->BuildNonTerminalNode(PS_NT_COLUMN_REFERENCE);
            PS_MADE(reference);
            for (int qualifier = 0; qualifier < 3; ++qualifier)
            {
                PSParseNode* absent = in_builder->BuildNullNode();
                PS_MADE(absent);
                reference->AddChild(absent);
            }
            $$ = reference->AddChild($1);
        }
    ;

RestrictedColumnName
    : ColumnName_No_Limit
    ;

ColumnName_No_Limit
    : T_IDENTIFIER
        {
            $$ = in_builder->BuildIdentifierNode($1, false);
            PS_MADE($$);
            in_builder->GetLimitChecker().CheckMaxColumnNameLen($$->ToString());
            in_builder->GetLimitChecker().CheckKeywordViolation($$->ToString());
        }
    | T_QIDENTIFIER
        {
            $$ = in_builder->BuildIdentifierNode($1, true);
            PS_MADE($$);
            in_builder->GetLimitChecker().CheckMaxColumnNameLen($$->ToString());
        }
    ;

Empty
    : %empty { $$ = in_builder->BuildNullNode(); PS_MADE($$); }
    ;

%%
