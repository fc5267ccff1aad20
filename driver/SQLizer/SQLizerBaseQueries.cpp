// The relational part of a query: SELECT and its list, DISTINCT, FROM with
// tables, sub-queries, joins and table value constructors, WHERE, GROUP BY,
// HAVING, ORDER BY, the TOP form of a row limit, and the set operations.
// A projection writes SELECT and its list and lets its operand write the
// rest; the nodes below it in the same scope each add their clause.
#include "driver/SQLizer/SQLizerBase.h"

#include "SQLizerNarrowText.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/SQLizer/SQLizerKeywords.h"
#include "driver/SQLizer/SQLizerNameManager.h"
#include "driver/SQLizer/SQLizerPropertyManager.h"
#include "driver/SQLizer/SQLizerQueryScopeManager.h"
#include "driver/SQLizer/SQLizerStateManager.h"

#include "driver/SQLizer/SQLizerNodeClasses.h"

#include "SQLEngine/AETree/AESort.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NarrowStringUtilities.h"

namespace Tavro {
namespace SQLizer {

using namespace SQLEngine;

namespace {

const char* const SQLIZER_BASE_SOURCE_PATH = "SQLizer/SQLizerBase";
// A table in this schema is named by its table name alone.
const char TEMP_SCHEMA[] = "#temp";

// Both kinds write their own SELECT through GenerateTopInternal, so IsSelectWrittenAbove and
// IsGenerateKeywordDISTINCT treat them alike.
bool IsTopType(AENodeType in_type)
{
    return (AE_NT_RX_TOP == in_type) || (AE_NT_TOPNSORT == in_type);
}

bool IsSetOperation(AENodeType in_type)
{
    return (AE_NT_RX_UNION == in_type) || (AE_NT_RX_EXCEPT == in_type) || (AE_NT_RX_INTERSECT == in_type);
}

// The output column of a query operation as the expression that computes
// it; a set operation's columns are those of its left branch.
AENode* OutputColumn(AENode* in_operation, uint16_t in_column)
{
    // Goes down through nested set operations too: for (A UNION B) EXCEPT C it passes the EXCEPT
    // and the UNION and stops at A.
    while (IsSetOperation(in_operation->GetNodeType()))
    {
        in_operation = in_operation->GetChild(0);
    }
    // The cast gives null for a column that is not a value expression, and such a column cannot be
    // written as a sort key, so it ends in the exception below.
    AENode* column = dynamic_cast<AEValueExpr*>(in_operation->GetAsQueryOperation()->GetColumn(in_column));
    if (nullptr == column)
    {
        SETHROW_INVALID_OPR_IN("SQLizerBase::OutputColumn", SQLIZER_BASE_SOURCE_PATH);
    }
    return column;
}

// Whether the rows of a query's own scope come from no table: the dummy
// table under any WHERE, GROUP BY or HAVING of that scope (SELECT COUNT(*)
// has an aggregate over it). Such a query is written without FROM.
bool ReadsNoTable(const AENode* in_operand)
{
    // Stops at the first node that is neither an aggregate nor a selection. AGGREGATE over SELECT
    // over DUMMYTABLE gives true; a join or a sub-query ends the walk with false, whatever lies
    // beneath it. A null operand also gives false, so FROM is then written.
    while ((nullptr != in_operand) && ((AE_NT_RX_AGGREGATE == in_operand->GetNodeType()) ||
                                       (AE_NT_RX_SELECT == in_operand->GetNodeType())))
    {
        in_operand = in_operand->GetChild(0);
    }
    return (nullptr != in_operand) && (AE_NT_RX_DUMMYTABLE == in_operand->GetNodeType());
}

} // namespace

// The comparison ignores case, so "#TEMP" counts as well.
bool SQLizerBase::IsTempSchema(const std::string& in_schema)
{
    return Support::IsEqualCI(in_schema, TEMP_SCHEMA);
}

// Keeps a chain of nodes in one scope down to a single SELECT. In TOP over DISTINCT over PROJECT,
// TOP writes the word, DISTINCT finds TOP above it, and PROJECT finds DISTINCT above it. A parent
// in another scope does not count, because a nested query needs a SELECT of its own.
bool SQLizerBase::IsSelectWrittenAbove(AENode* in_node) const
{
    const AENode* parent = in_node->GetParent();
    if ((nullptr == parent) ||
        (GetQueryScopeManager().GetQueryScope(parent) != GetQueryScopeManager().GetQueryScope(in_node)))
    {
        return false;
    }
    const AENodeType parentType = parent->GetNodeType();
    return IsTopType(parentType) || ((AE_NT_RX_PROJECT == in_node->GetNodeType()) && (AE_NT_RX_DISTINCT == parentType));
}

// Decides which node of a scope writes DISTINCT. When a DISTINCT lies directly below a TOP, the
// answer is true for the TOP and false for the DISTINCT, so the word appears once and ahead of
// TOP. The two tests mirror each other and have to change together. The omit property turns both
// off.
bool SQLizerBase::IsGenerateKeywordDISTINCT(AENode* in_node)
{
    if (GetPropertyManager().IsPropertyApplied(SQLIZER_PROP_OMIT_DISTINCT_KEYWORD))
    {
        return false;
    }
    const AENodeType type = in_node->GetNodeType();
    if (AE_NT_RX_DISTINCT == type)
    {
        const AENode* parent = in_node->GetParent();
        return (nullptr == parent) ||
               (GetQueryScopeManager().GetQueryScope(parent) != GetQueryScopeManager().GetQueryScope(in_node)) ||
               !IsTopType(parent->GetNodeType());
    }
    if (IsTopType(type))
    {
        // The operand must share the scope: a DISTINCT inside a nested query writes its own
        // keyword there and must not also mark the outer query.
        const AENode* operand = in_node->GetChild(0);
        return (nullptr != operand) && (AE_NT_RX_DISTINCT == operand->GetNodeType()) &&
               (GetQueryScopeManager().GetQueryScope(operand) == GetQueryScopeManager().GetQueryScope(in_node));
    }
    return false;
}

// Under a TOP of the same scope this adds neither SELECT nor DISTINCT, just the operand's text,
// since GenerateTopInternal has written both words already.
void SQLizerBase::HandleDistinct(AEDistinct* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    if (!IsSelectWrittenAbove(in_node))
    {
        io_out += keywords.PS_SELECT_STR + " ";
    }
    if (IsGenerateKeywordDISTINCT(in_node))
    {
        io_out += keywords.PS_DISTINCT_STR + " ";
    }
    AppendTextOf(in_node->GetChild(0), io_out);
    io_out += ' ';
}

void SQLizerBase::HandleProject(AEProject* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    if (!IsSelectWrittenAbove(in_node))
    {
        io_out += keywords.PS_SELECT_STR + " ";
    }
    // LeaveCurrentState does not name the state it leaves, so every EnterState here needs its
    // matching leave before the next clause begins.
    GetStateManager().EnterState(SQLIZER_STATE_SELECT_LIST);
    if (HasAncestorOfType(in_node, AE_NT_RX_PROJECT))
    {
        GenerateSelectList(in_node, io_out);
    }
    else
    {
        GenerateTopLevelSelectList(in_node, io_out);
    }
    GetStateManager().LeaveCurrentState();
    AENode* operand = in_node->GetChild(0);
    const AENodeType operandType = operand->GetNodeType();
    // For a dummy table the operand still gets visited below, as a WHERE or HAVING over it has
    // text to add; HandleDummyTable itself adds nothing.
    if (!ReadsNoTable(operand))
    {
        io_out += keywords.PS_FROM_STR + " ";
    }
    // Read before the operand is written, because writing the operand can itself record a WHERE in
    // the scope through GenerateJoinCondInWhereClause.
    const bool hadWhere = GetQueryScopeManager().GetCurrentQueryScope()->HasWhereClause();
    const bool isSelection = AE_NT_RX_SELECT == operandType;
    // A selection enters the FROM state for its own operand and writes the join conditions after
    // its own condition, so neither is done here for it.
    if (!isSelection)
    {
        GetStateManager().EnterState(SQLIZER_STATE_FROM);
    }
    if (AE_NT_RX_SUBQUERY == operandType)
    {
        // HandleSubQuery adds parentheses only when it finds a correlation name, yet a query after
        // FROM needs them in any case. Leading blanks are cut first so that the test sees the
        // first real character; text that already opens with a parenthesis is not wrapped again.
        std::string operandText = TextOf(operand);
        operandText.erase(0, operandText.find_first_not_of(" \t\r\n"));
        if (0 != operandText.compare(0, 1, "("))
        {
            SurroundWithParen(operandText);
        }
        io_out += operandText;
    }
    else
    {
        AppendTextOf(operand, io_out);
    }
    io_out += ' ';
    if (!isSelection)
    {
        GetStateManager().LeaveCurrentState();
        // With an aggregate as operand the conditions may already stand before GROUP BY; the
        // scope's flag then makes this call add nothing.
        if (!hadWhere)
        {
            GetStateManager().EnterState(SQLIZER_STATE_WHERE);
            GenerateJoinCondInWhereClause(io_out);
            GetStateManager().LeaveCurrentState();
        }
    }
}

void SQLizerBase::GenerateSelectList(AEProject* in_node, std::string& io_out)
{
    AEValueList* items = in_node->GetProjectionList();
    AppendTextOf(items, io_out);
    io_out += ' ';
    // The flag tells whether the projection list was empty, that is, whether any item precedes
    // what this call may add.
    GenerateSyntheticSelectList(0 == items->GetChildCount(), io_out);
}

void SQLizerBase::GenerateTopLevelSelectList(AEProject* in_node, std::string& io_out)
{
    GenerateSelectList(in_node, io_out);
}

void SQLizerBase::HandleAggregate(AEAggregate* in_node, std::string& io_out)
{
    AENode* operand = in_node->GetChild(0);
    const bool isSelection = AE_NT_RX_SELECT == operand->GetNodeType();
    if (!isSelection)
    {
        GetStateManager().EnterState(SQLIZER_STATE_FROM);
    }
    // Replaces io_out, where most handlers here append to it.
    io_out = TextOf(operand);
    if (!isSelection)
    {
        GetStateManager().LeaveCurrentState();
        // The join conditions have to be written now, since a WHERE cannot follow the GROUP BY
        // added below. A selection as operand has already written them in HandleSelect.
        if (!GetQueryScopeManager().GetCurrentQueryScope()->HasWhereClause())
        {
            GetStateManager().EnterState(SQLIZER_STATE_WHERE);
            GenerateJoinCondInWhereClause(io_out);
            GetStateManager().LeaveCurrentState();
        }
    }
    AEValueList* grouping = in_node->GetGroupingList();
    // Without grouping keys, as in SELECT COUNT(*) FROM T, no GROUP BY is written.
    if ((nullptr != grouping) && (0 != grouping->GetChildCount()))
    {
        GetStateManager().EnterState(SQLIZER_STATE_GROUP_BY);
        io_out += " " + SQLizerKeywords().PS_GROUPBY_STR + " ";
        AppendTextOf(grouping, io_out);
        GetStateManager().LeaveCurrentState();
    }
    io_out += ' ';
}

// One node type serves two clauses: over an aggregate it is HAVING, over anything else WHERE. Each
// branch leaves exactly one state open for the condition, and the last line of the method closes
// it.
void SQLizerBase::HandleSelect(AESelect* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    AENode* operand = in_node->GetChild(0);
    const bool isHaving = AE_NT_RX_AGGREGATE == operand->GetNodeType();
    if (!isHaving)
    {
        GetStateManager().EnterState(SQLIZER_STATE_FROM);
    }
    AppendTextOf(operand, io_out);
    io_out += ' ';
    if (isHaving)
    {
        io_out += keywords.PS_HAVING_STR;
        GetStateManager().EnterState(SQLIZER_STATE_HAVING);
    }
    else
    {
        GetStateManager().LeaveCurrentState();
        io_out += keywords.PS_WHERE_STR;
        GetStateManager().EnterState(SQLIZER_STATE_WHERE);
    }
    io_out += ' ';
    AppendTextOf(in_node->GetSelectCond(), io_out);
    io_out += ' ';
    if (!isHaving)
    {
        // Added with AND behind the condition. That keeps its meaning when the condition is an OR,
        // because HandleOr puts parentheses around an OR that has no OR above it: WHERE (a OR b)
        // AND c. For HAVING the conditions belong to the WHERE below the aggregate, so they are
        // skipped.
        GenerateJoinCondInWhereClause(io_out);
    }
    GetStateManager().LeaveCurrentState();
}

// Writes the conditions of the joins that HandleJoin left without ON. Project, aggregate and
// selection may each call it for the same scope; the flag set at the end lets the first call alone
// write. Two marked joins give "WHERE c1 AND c2" in a scope without a WHERE, and "AND c1 AND c2"
// in one that has it.
void SQLizerBase::GenerateJoinCondInWhereClause(std::string& io_out)
{
    SQLizerQueryScope* scope = GetQueryScopeManager().GetCurrentQueryScope();
    if (scope->IsGeneratedJoinCondInWhereClause())
    {
        return;
    }
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    const auto& joins = scope->GetJoinNodesMarkedToGenerateJoinCondInWhereClause();
    bool isFirst = true;
    for (AEJoin* join : joins)
    {
        // HandleSelect writes WHERE without recording it here, so the scope must already report
        // its WHERE clause by then; otherwise a second WHERE would follow the first.
        if (isFirst && !scope->HasWhereClause())
        {
            io_out += keywords.PS_WHERE_STR + " ";
            scope->FoundWhereClause();
        }
        else
        {
            io_out += keywords.PS_AND_STR + " ";
        }
        isFirst = false;
        AppendTextOf(join->GetJoinCond(), io_out);
        io_out += ' ';
    }
    scope->SetGeneratedJoinCondsInWhereClause();
}

void SQLizerBase::HandleJoin(AEJoin* in_node, std::string& io_out)
{
    std::string joinOperator;
    GenerateJoinOperator(in_node->GetJoinType(), joinOperator);
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), joinOperator, io_out);
    AENode* condition = in_node->GetJoinCond();
    // A marked join gets no ON here, as GenerateJoinCondInWhereClause writes its condition;
    // writing both would repeat it.
    if ((nullptr != condition) &&
        !GetQueryScopeManager().GetCurrentQueryScope()->IsGenerateJoinCondInWhereClause(in_node))
    {
        GetStateManager().EnterState(SQLIZER_STATE_JOIN_CONDITION);
        io_out += " " + SQLizerKeywords().PS_ON_STR + " ";
        AppendTextOf(condition, io_out);
        GetStateManager().LeaveCurrentState();
    }
    io_out += ' ';
}

void SQLizerBase::GenerateJoinOperator(AEJoinType in_type, std::string& out_text)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    switch (in_type)
    {
    case AE_INNER_JOIN:
        out_text = keywords.PS_INNERJOIN_STR;
        return;
    case AE_LEFT_OUTER_JOIN:
        out_text = keywords.PS_LEFTOUTERJOIN_STR;
        return;
    case AE_RIGHT_OUTER_JOIN:
        out_text = keywords.PS_RIGHTOUTERJOIN_STR;
        return;
    case AE_FULL_OUTER_JOIN:
        out_text = keywords.PS_FULLOUTERJOIN_STR;
        return;
    }
    // Reached for a join type outside the four above, so out_text is set whenever the method
    // returns.
    SETHROW_INVALID_OPR_IN("SQLizerBase::GenerateJoinOperator", SQLIZER_BASE_SOURCE_PATH);
}

void SQLizerBase::HandleCrossJoin(AECrossJoin* in_node, std::string& io_out)
{
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), SQLizerKeywords().PS_CROSSJOIN_STR, io_out);
    io_out += ' ';
}

void SQLizerBase::HandleTable(AETable* in_node, std::string& io_out)
{
    Support::SharedPtr<DSIExtResultSet> table = in_node->GetTable();
    Support::tavro_wstring wide;
    table->GetTableName(wide);
    std::string tableName = NarrowText(wide);
    table->GetSchemaName(wide);
    std::string schema = NarrowText(wide);
    // Works on the raw names, so it has to come before any quoting; the schema and catalog
    // comparisons below need unquoted text for the same reason.
    RectifyBaseTableName(schema, tableName);
    QuoteIdentifier(tableName);
    if (!IsTempSchema(schema))
    {
        const Drune::DruneSettings* settings = GetSettings();
        // With catalogs the name has three parts, catalog.schema.table; without them, or without
        // settings, it is schema.table.
        if ((nullptr != settings) && settings->m_isServerSupportsCatalogs)
        {
            table->GetCatalogName(wide);
            std::string catalog = NarrowText(wide);
            if (settings->m_isConvertSyntheticCatalogToCurrentCatalogForQuery &&
                Support::IsEqualCI(catalog, Drune::DRUNE_CATALOG))
            {
                catalog = GetCurrentCatalog();
            }
            // Tested after the replacement above, so an empty current catalog is covered too. An
            // empty catalog is still written, as a quoted empty name, unless the setting excludes
            // it.
            if (!catalog.empty() || !settings->m_isExcludeEmptyStringCatalogInQuery)
            {
                QuoteIdentifier(catalog);
                io_out += catalog + ".";
            }
        }
        QuoteIdentifier(schema);
        io_out += schema + ".";
    }
    io_out += tableName;
}

void SQLizerBase::HandleSubQuery(AESubQuery* in_node, std::string& io_out)
{
    std::string text = TextOf(in_node->GetChild(0));
    std::string name;
    // The name serves only as a test and is not written here: a sub-query that has one in this
    // scope is put between parentheses.
    if (GetNameManager().GetCurrentScopeCorrName(in_node, name))
    {
        SurroundWithParen(text);
    }
    io_out = std::move(text);
}

void SQLizerBase::HandleTableConstructor(AETableConstructor* in_node, std::string& io_out)
{
    io_out += '(';
    AppendTextOf(in_node->GetChild(0), io_out);
    io_out += ')';
}

void SQLizerBase::HandleDummyTable(AEDummyTable*, std::string&) {}

void SQLizerBase::HandleUnion(AEUnion* in_node, std::string& io_out)
{
    GenerateSetOperation(in_node, io_out);
}

void SQLizerBase::HandleExcept(AEExcept* in_node, std::string& io_out)
{
    GenerateSetOperation(in_node, io_out);
}

void SQLizerBase::HandleIntersect(AEIntersect* in_node, std::string& io_out)
{
    GenerateSetOperation(in_node, io_out);
}

void SQLizerBase::GenerateSetOperation(AESetOperation* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    std::string setOperator;
    switch (in_node->GetNodeType())
    {
    case AE_NT_RX_UNION:
        setOperator = keywords.PS_UNION_STR;
        break;
    case AE_NT_RX_EXCEPT:
        setOperator = keywords.PS_EXCEPT_STR;
        break;
    case AE_NT_RX_INTERSECT:
        setOperator = keywords.PS_INTERSECT_STR;
        break;
    default:
        SETHROW_INVALID_OPR_IN("SQLizerBase::GenerateSetOperation", SQLIZER_BASE_SOURCE_PATH);
    }
    if (in_node->IsAllOptPresent())
    {
        setOperator += " " + keywords.PS_ALL_STR;
    }
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), setOperator, io_out);
    io_out += ' ';
}

// Sort keys are column positions, written as the expressions behind them and not as numbers. Over
// SELECT a, b, c, a rising key on a and a falling key on c give ORDER BY a ASC, c DESC. Over a set
// operation OutputColumn takes the expressions from the left branch.
void SQLizerBase::HandleSort(AESort* in_node, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    AENode* operand = in_node->GetChild(0);
    AppendTextOf(operand, io_out);
    GetStateManager().EnterState(SQLIZER_STATE_ORDER_BY);
    bool isFirst = true;
    for (const SESortSpec& key : in_node->GetSortSpecs())
    {
        io_out += isFirst ? " " + keywords.PS_ORDERBY_STR + " " : keywords.PS_COMMA_STR + " ";
        isFirst = false;
        AppendTextOf(OutputColumn(operand, key.m_column), io_out);
        io_out += ' ';
        io_out += key.m_isAscending ? keywords.PS_ASC_STR : keywords.PS_DESC_STR;
    }
    io_out += ' ';
    GetStateManager().LeaveCurrentState();
}

void SQLizerBase::HandleTop(AETop* in_node, std::string& io_out)
{
    // The child goes along as the operation that writes the rest of the query; finding this node
    // above it, it leaves out its SELECT.
    GenerateTopInternal(in_node->GetTopValueExpr(), in_node->GetChild(0)->GetAsQueryOperation(), in_node->IsPercent(),
                        IsGenerateKeywordDISTINCT(in_node), io_out);
    io_out += ' ';
}

void SQLizerBase::HandleTopNSort(AETopNSort* in_node, std::string& io_out)
{
    // Limit and sort are one node here, so the node passes itself and GenerateTopQueryOperation
    // has to recognise it.
    GenerateTopInternal(in_node->GetTopValueExpr(), in_node, in_node->IsPercent(), IsGenerateKeywordDISTINCT(in_node),
                        io_out);
    io_out += ' ';
}

// Builds SELECT [DISTINCT] TOP n [PERCENT], then the operation's text. TOP 10 over DISTINCT over
// PROJECT starts as "SELECT DISTINCT TOP 10 ", and the project continues directly with its list.
void SQLizerBase::GenerateTopInternal(AEValueExpr* in_limit, AEQueryOperation* in_operation, bool in_isPercent,
                                      bool in_isDistinct, std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    io_out += keywords.PS_SELECT_STR + " ";
    if (in_isDistinct)
    {
        io_out += keywords.PS_DISTINCT_STR + " ";
    }
    GenerateTopInternal2(in_limit, in_operation, in_isPercent, io_out);
}

void SQLizerBase::GenerateTopInternal2(AEValueExpr* in_limit, AEQueryOperation* in_operation, bool in_isPercent,
                                       std::string& io_out)
{
    const SQLizerKeywordTexts& keywords = SQLizerKeywords();
    io_out += keywords.PS_TOP_STR + " ";
    GenerateRowLimit(in_limit, io_out);
    if (in_isPercent)
    {
        io_out += keywords.PS_PERCENT_STR + " ";
    }
    GenerateTopQueryOperation(in_operation, io_out);
}

void SQLizerBase::GenerateTopQueryOperation(AEQueryOperation* in_operation, std::string& io_out)
{
    if (AE_NT_TOPNSORT == in_operation->GetNodeType())
    {
        // Written here rather than visited: the node is being written.
        HandleSort(in_operation->GetAsTopNSort(), io_out);
        return;
    }
    AppendTextOf(in_operation, io_out);
}

void SQLizerBase::GenerateRowLimit(AEValueExpr* in_limit, std::string& io_out)
{
    GetStateManager().EnterState(SQLIZER_STATE_ROW_LIMIT);
    AppendTextOf(in_limit, io_out);
    io_out += ' ';
    GetStateManager().LeaveCurrentState();
}

} // namespace SQLizer
} // namespace Tavro
