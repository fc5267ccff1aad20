#pragma once

#include "SQLEngine/ISqlGenerator.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtParseTreeSqlVisitorForPivot;
class PSIdentifierParseNode;
class PSIntervalLiteralParseNode;
class PSLiteralParseNode;
class PSNonTerminalParseNode;

// Writes a parse tree back as SQL-92 text. The engine uses it to name the
// output columns of a PIVOT whose IN list holds expressions, but it writes
// whole queries as well.
//
// Text is built bottom-up in one pass: every construct operation returns a
// new string made from its children's texts, and a child is written by
// letting it accept the generator's visitor, which calls the operation for
// the child's kind. Every separator comes from the AddWord family or from an
// explicit blank; nothing is trimmed and no line break is written. Each
// construct operation checks its node first (null, or another kind than its
// own, raises the invalid-argument error) and drops its partial text when
// anything fails. The operations are virtual and call each other through the
// virtual table, so a subclass that changes one construct changes it
// wherever it occurs. One instance serves one thread at a time.
class DSIExtSql92GeneratorForPivot : public ISqlGenerator
{
public:
    // The first flag changes no output (kept for the callers that pass it).
    // With in_useLimitForm a row limit is written as "LIMIT n" after the
    // query, otherwise as "TOP n" after SELECT.
    DSIExtSql92GeneratorForPivot(bool in_unused, bool in_useLimitForm);
    ~DSIExtSql92GeneratorForPivot() override;

    DSIExtSql92GeneratorForPivot(const DSIExtSql92GeneratorForPivot&) = delete;
    DSIExtSql92GeneratorForPivot& operator=(const DSIExtSql92GeneratorForPivot&) = delete;

    // Without a root node raises the invalid-argument error.
    Support::tavro_wstring GenerateSqlStatement() override;

    // A null root ends the process (a fault of the caller).
    void SetRootNode(PSRootParseNode* in_root) override;

    // A statement kind goes to GenerateSqlStatement, an ordered query is
    // written without parentheses, anything else through the visitor (so a
    // terminal other than a flag raises the invalid-operation error of
    // GetNonTerminalType).
    Support::tavro_wstring GenerateSqlFragment(PSParseNode* in_node) override;

    // Queries and procedure calls; the other statements raise
    // "FeatureNotSupported", kinds that are no statement the invalid-operation
    // error.
    Support::tavro_wstring GenerateSqlStatement(PSParseNode* in_node) override;

    // Statements and clauses.
    virtual Support::tavro_wstring GenerateSelectStmt(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateSelectLimit(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateSelectList(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateTableRefList(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateWhereClause(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateGroupByClause(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateHavingClause(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateOrderByClause(PSNonTerminalParseNode* in_node);

    // Predicates, boolean operators, joins, set operations and set functions.
    // AND, OR, NOT, the joins, UNION and value lists carry their own
    // parentheses; comparisons, the other predicates and EXCEPT do not.
    virtual Support::tavro_wstring GenerateEqualsOp(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateNotEqualsOp(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateGreaterThanOp(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateGreaterThanOrEqualsOp(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateLessThanOp(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateLessThanOrEqualsOp(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateNot(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateBetweenPredicate(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateExistsPredicate(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateInPredicate(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateLikePredicate(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateNullPredicate(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateQuantifiedComparisonPredicate(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateValueList(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateAnd(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateOr(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateCrossJoin(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateFullOuterJoin(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateInnerJoin(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateLeftOuterJoin(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateRightOuterJoin(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateOuterJoinEscapeSequence(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateExcept(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateExceptAll(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateUnion(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateUnionAll(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateAvg(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateCount(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateMax(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateMin(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateStdDev(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateStdDevPop(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateSum(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateVariance(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateVariancePop(PSNonTerminalParseNode* in_node);

    // Names, lists, arithmetic, literals, function calls, CASE forms and
    // procedure calls. Identifiers are always written double-quoted.
    virtual Support::tavro_wstring GenerateColumnReference(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateDerivedColumn(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateTableReference(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateTableName(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateSortSpecificationList(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateSortSpecification(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateGroupingColumnList(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateScalarFn(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateCastScalarFn(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateConvertScalarFn(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateExtractScalarFn(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateParameterList(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateRowValueConstructor(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateSetQuantifier(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateProcedureCall(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateProcedureName(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateProcedureParamList(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateBinaryMinus(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateBinaryPlus(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateConcat(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateDivision(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateMultiplication(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateUnaryMinus(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateUnaryPlus(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateIdentifier(PSIdentifierParseNode* in_node);
    virtual Support::tavro_wstring GenerateArithmeticLiteral(PSLiteralParseNode* in_node);
    virtual Support::tavro_wstring GenerateCharacterLiteral(PSLiteralParseNode* in_node);
    virtual Support::tavro_wstring GenerateCoalesce(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateDataTypeLiteral(PSLiteralParseNode* in_node);
    virtual Support::tavro_wstring GenerateDateLiteral(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateIf(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateIntervalLiteral(PSIntervalLiteralParseNode* in_node);
    virtual Support::tavro_wstring GenerateNullIf(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateNullLiteral(PSLiteralParseNode* in_node);
    virtual Support::tavro_wstring GenerateTimeLiteral(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateTimestampLiteral(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateSearchedCase(PSNonTerminalParseNode* in_node);
    virtual Support::tavro_wstring GenerateSimpleCase(PSNonTerminalParseNode* in_node);

    // The children of a list joined by ", ", without parentheses; only the
    // engine's eight list kinds are taken.
    Support::tavro_wstring ProcessList(PSParseNode* in_node);
    // Two children: "left op right".
    Support::tavro_wstring ProcessBinary(PSParseNode* in_node, const Support::tavro_wstring& in_operator);
    // One child: "op operand".
    Support::tavro_wstring ProcessUnary(PSParseNode* in_node, const Support::tavro_wstring& in_operator);
    // Three children: left, right and the join condition or nothing; the
    // join's keyword is the node's own text.
    Support::tavro_wstring ProcessQualifiedJoin(PSParseNode* in_node);
    // The name, then the quantifier and the argument inside parentheses.
    Support::tavro_wstring ProcessSetFunction(PSParseNode* in_node);
    // A table or procedure name with its catalog and schema.
    Support::tavro_wstring ProcessQualifiedName(PSParseNode* in_node);

    // One blank and the row limit of a SELECT, where it is written after the
    // query: with the LIMIT form, or for a limit with an offset.
    void AddTrailingSelectLimit(Support::tavro_wstring& io_text, PSParseNode* in_select);

    static void AddWord(Support::tavro_wstring& io_text, const Support::tavro_wstring& in_word);
    static void AddWordWithSpace(Support::tavro_wstring& io_text, const Support::tavro_wstring& in_word);
    static void AddWordWithComma(Support::tavro_wstring& io_text, const Support::tavro_wstring& in_word);
    static void AddWordWithPeriod(Support::tavro_wstring& io_text, const Support::tavro_wstring& in_word);

protected:
    // The text of a child, written through the visitor.
    Support::tavro_wstring Render(PSParseNode* in_child);

private:
    Support::tavro_wstring GenerateOrderedQuery(PSParseNode* in_select, PSParseNode* in_orderBy);
    Support::tavro_wstring GenerateArithmetic(PSNonTerminalParseNode* in_node, PSNonTerminalType in_type,
                                              const Support::tavro_wstring& in_operator);
    Support::tavro_wstring GenerateSigned(PSNonTerminalParseNode* in_node, PSNonTerminalType in_type,
                                          const Support::tavro_wstring& in_sign);
    Support::tavro_wstring GenerateComparison(PSNonTerminalParseNode* in_node, PSNonTerminalType in_type,
                                              const Support::tavro_wstring& in_operator);
    Support::tavro_wstring GenerateParenthesisedJoin(PSNonTerminalParseNode* in_node, PSNonTerminalType in_type);
    Support::tavro_wstring GenerateTypedLiteral(PSNonTerminalParseNode* in_node, PSNonTerminalType in_type,
                                                const Support::tavro_wstring& in_keyword);
    Support::tavro_wstring GenerateSetFunction(PSNonTerminalParseNode* in_node, PSNonTerminalType in_type);
    Support::tavro_wstring GenerateClause(PSNonTerminalParseNode* in_node, PSNonTerminalType in_type,
                                          const Support::tavro_wstring& in_keyword);
    Support::tavro_wstring GenerateQualifiedIdentifier(PSParseNode* in_node);
    Support::tavro_wstring GenerateTypeParameters(PSParseNode* in_arguments);
    Support::tavro_wstring GenerateElseClause(PSParseNode* in_else);
    Support::tavro_wstring GenerateWhenClauses(PSParseNode* in_list, PSNonTerminalType in_listType,
                                               PSNonTerminalType in_clauseType);

    PSRootParseNode* m_rootNode;
    Support::AutoPtr<DSIExtParseTreeSqlVisitorForPivot> m_visitor;
    bool m_useLimitForm;
};

} // namespace SQLEngine
} // namespace Tavro
