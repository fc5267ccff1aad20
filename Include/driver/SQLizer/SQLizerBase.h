// The generic SQL generator: writes the algebraic tree of one statement back
// as SQL text. It owns the managers of the generation and the tree visitor,
// which hands every node to the handler for its type; a dialect derives from
// it and replaces the operations where its text differs. A handler this
// class does not write routes to DefaultHandle, which refuses the node.
#pragma once

#include "driver/SQLizer/SQLizerHandlerList.h"
#include "driver/SQLizer/SQLizerState.h"

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/AENodeVisitorList.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <map>
#include <string>

namespace Tavro {
namespace Support {
class ILogger;
} // namespace Support

namespace SQLEngine {
class DSIExtSqlDataEngine;
enum SEComparisonType : int32_t;
enum SESetQuantifier : int32_t;
} // namespace SQLEngine

namespace Drune {
class DruneSettings;
} // namespace Drune

namespace SQLEngine {
class AEQueryOperation;
class AESetOperation;
class AEValueExpr;
enum AEJoinType : int32_t;
} // namespace SQLEngine

namespace SQLizer {

class SQLizerAETreeAnalyzer;
class SQLizerAETreeVisitor;
class SQLizerNameManager;
class SQLizerPropertyManager;
class SQLizerQueryScopeManager;
class SQLizerStateManager;

// The quote of identifiers and correlation names in the generic generator.
extern const char DRUNE_SQL_IDENTIFIER_QUOTE_CHAR[];

// A predicate writes a NOT directly above it itself: "NOT " goes in front
// of io_text when the node's parent is a NOT.
void PrependNOT(const SQLEngine::AENode* in_node, std::string& io_text);

class SQLizerBase
{
public:
    // The managers are made here; the scope tree is built at each Generate.
    SQLizerBase(SQLEngine::DSIExtSqlDataEngine* in_dataEngine, SQLEngine::AENode* in_root,
                Support::AutoPtr<SQLizerAETreeAnalyzer> in_analyzer, Support::ILogger* in_logger,
                Drune::DruneSettings* in_settings, const std::string& in_currentCatalog);
    SQLizerBase(const SQLizerBase&) = delete;
    SQLizerBase& operator=(const SQLizerBase&) = delete;
    virtual ~SQLizerBase();

    // Re-initializes the names, the scopes and the states, then writes the
    // tree. The output is untouched when an error is raised.
    virtual void Generate(std::string& out_text);

    // The relational skeleton's choices a dialect may replace.
    // One DISTINCT per SELECT: a DISTINCT under a TOP leaves it to the TOP.
    virtual bool IsGenerateKeywordDISTINCT(SQLEngine::AENode* in_node);
    // Sets out_text to the join's words; another value raises.
    virtual void GenerateJoinOperator(SQLEngine::AEJoinType in_type, std::string& out_text);
    virtual void GenerateRowLimit(SQLEngine::AEValueExpr* in_limit, std::string& io_out);
    // UNION, EXCEPT or INTERSECT [ALL] between the branches, unparenthesized.
    virtual void GenerateSetOperation(SQLEngine::AESetOperation* in_node, std::string& io_out);
    // SELECT [DISTINCT], then the dialect's row-limit form.
    virtual void GenerateTopInternal(SQLEngine::AEValueExpr* in_limit, SQLEngine::AEQueryOperation* in_operation,
                                     bool in_isPercent, bool in_isDistinct, std::string& io_out);
    // TOP n [PERCENT] and the operation.
    virtual void GenerateTopInternal2(SQLEngine::AEValueExpr* in_limit, SQLEngine::AEQueryOperation* in_operation,
                                      bool in_isPercent, std::string& io_out);
    virtual void GenerateTopLevelSelectList(SQLEngine::AEProject* in_node, std::string& io_out);

    // Writers the handlers share, for dialects too.
    // The projection list, then the scope's re-exported columns.
    void GenerateSelectList(SQLEngine::AEProject* in_node, std::string& io_out);
    // The current scope's moved join conditions after WHERE or AND, once.
    void GenerateJoinCondInWhereClause(std::string& io_out);
    // A TOP over a sort writes the sort in place; any other operation is
    // visited.
    void GenerateTopQueryOperation(SQLEngine::AEQueryOperation* in_operation, std::string& io_out);
    // The current scope's re-exported columns; in_isFirst when nothing of
    // the select list precedes them. Always ends with a blank.
    void GenerateSyntheticSelectList(bool in_isFirst, std::string& io_out);
    void GenerateSyntheticSubQuerySelectListForNonJoin(SQLEngine::AENode* in_node, const std::string& in_corrName,
                                                       std::string& io_out);
    void HandleReferenceToJoinTableColumnInSyntheticSubQuery(SQLEngine::AEColumn* in_node, std::string& io_out);

private:
    // A projection or DISTINCT whose parent in its scope wrote SELECT.
    bool IsSelectWrittenAbove(SQLEngine::AENode* in_node) const;
    // The relation's visible correlation name, else [schema.]table; then ".".
    // A "#temp" schema is left out, as the table itself is written.
    void AppendColumnQualifier(SQLEngine::AEColumn* in_column, std::string& io_out);
    // The schema of tables named by their table name alone.
    static bool IsTempSchema(const std::string& in_schema);
    // A sub-query's column as the sub-query's visible name and the name its
    // select list exports the column by; false when either is missing.
    bool AppendSubQueryColumnName(SQLEngine::AENode* in_subQuery, SQLEngine::AENode* in_definition,
                                  std::string& io_out);
    // The column's alias in the sub-query's select list, else the name of a
    // plain column; false for an expression without alias.
    bool AppendExportedColumnName(SQLEngine::AENode* in_subQuery, SQLEngine::AENode* in_definition,
                                  std::string& io_out);

public:
#define SQLIZER_DECLARE_HANDLER(Type, Class, Handler) \
    virtual void Handler(SQLEngine::Class* in_node, std::string& io_out);
    SQLIZER_HANDLER_LIST(SQLIZER_DECLARE_HANDLER)
#undef SQLIZER_DECLARE_HANDLER

    // Writes a whole synthetic sub-query, entering its scope.
    virtual void HandleSyntheticQueryScopeDefinition(SQLEngine::AENode* in_node, std::string& io_out);

    // The scalar functions a dialect writes in a form of their own; the
    // generic HandleScalarFn never calls them. ATAN2, LEFT, RIGHT and CHAR
    // append to io_out, between blanks.
    virtual void HandleAtan2(SQLEngine::AEScalarFn* in_node, std::string& io_out);
    // Sets io_out to the name and (field FROM source), the field (argument
    // 0) unquoted and upper-cased.
    virtual void HandleExtract(SQLEngine::AEScalarFn* in_node, std::string& io_out);
    virtual void HandleLeft(SQLEngine::AEScalarFn* in_node, std::string& io_out);
    virtual void HandleRight(SQLEngine::AEScalarFn* in_node, std::string& io_out);
    virtual void HandleChar(SQLEngine::AEScalarFn* in_node, std::string& io_out);

    // Refuses a node the generator does not write: the invalid-operation
    // error "SQLizerBase::DefaultHandle".
    virtual void DefaultHandle(SQLEngine::AENode* in_node, std::string& io_out);

    // Whether a synthetic sub-query lists its columns one by one, each with
    // its alias: when every derived column gets an explicit alias.
    virtual bool IsExpandSyntheticQueryScopeSelectList(SQLEngine::AENode* in_node);

    // Appends the left text, a blank, the operator, a blank and the right
    // text; what io_out held stays in front.
    virtual void GenerateBinaryExpr(SQLEngine::AENode* in_left, SQLEngine::AENode* in_right,
                                    const std::string& in_operator, std::string& io_out);
    // Sets out_text to the operator ("!=" for NE); another value raises.
    virtual void GenerateComparisonOperator(SQLEngine::SEComparisonType in_type, std::string& out_text);
    // Sets out_text to the function's name as the tree holds it.
    virtual void GenerateScalarFnName(SQLEngine::AEScalarFn* in_node, std::string& out_text);
    // Appends "ALL " or "DISTINCT "; another value raises.
    virtual void GenerateSetQuantifier(SQLEngine::SESetQuantifier in_quantifier, std::string& io_out);
    // Sets out_text to the operator, a blank and the operand (prefix), or
    // the operand, a blank and the operator.
    virtual void GenerateUnaryExpr(SQLEngine::AENode* in_operand, const std::string& in_operator, bool in_isPrefix,
                                   std::string& out_text);
    // The text between the quotes, each quote inside doubled so that no name
    // ends its quoting early.
    virtual void QuoteCorrIdentifier(std::string& io_text);
    virtual void QuoteIdentifier(std::string& io_text);
    // Applied to every base-table name before it is quoted; the generic
    // generator keeps the name.
    virtual void RectifyBaseTableName(std::string& io_schema, std::string& io_table);

    static void SurroundWithParen(std::string& io_text);
    // Escapes nothing: the callers have escaped the text.
    static void SurroundWithSingleQuotes(std::string& io_text);
    static void AddSpaceAfter(std::string& io_text);
    // True at the first ancestor (from the parent up) of the type.
    static bool HasAncestorOfType(const SQLEngine::AENode* in_node, SQLEngine::AENodeType in_type);

    // The escapes of the characters that may not stand bare inside a quoted
    // character literal, and the map's end as the escaping routine takes it.
    static const std::map<char, std::string> SPECIAL_CHARS_MAP;
    static const std::map<char, std::string>::const_iterator SPECIAL_CHARS_MAP_END;

    // What the visitor asks around every node. True when the node is
    // written as its visible correlation name alone, the quoted name set.
    bool GenerateCorrName(SQLEngine::AENode* in_node, std::string& out_text);
    bool IsGeneratingDerivedColumn(SQLEngine::AENode* in_node) const;
    void GenerateDerivedColumnAlias(SQLEngine::AENode* in_node, std::string& io_out);
    bool IsGeneratingTableReference(SQLEngine::AENode* in_node) const;
    void GenerateTableReferenceCorrName(SQLEngine::AENode* in_node, std::string& io_out);

    SQLizerStateManager& GetStateManager() const
    {
        return *m_stateManager;
    }
    SQLizerQueryScopeManager& GetQueryScopeManager() const
    {
        return *m_queryScopeManager;
    }
    SQLizerPropertyManager& GetPropertyManager() const
    {
        return *m_propertyManager;
    }
    SQLizerNameManager& GetNameManager() const
    {
        return *m_nameManager;
    }
    SQLizerAETreeVisitor& GetTreeVisitor() const
    {
        return *m_visitor;
    }
    SQLizerAETreeAnalyzer& GetTreeAnalyzer() const
    {
        return *m_analyzer;
    }

protected:
    // The node's complete text, as the visitor writes it.
    std::string TextOf(SQLEngine::AENode* in_node);
    // Appends the node's text; into an empty output the text is moved.
    void AppendTextOf(SQLEngine::AENode* in_node, std::string& io_out);
    // "WHEN condition-or-operand THEN result", for either CASE form.
    void GenerateWhenClause(SQLEngine::AENode* in_when, std::string& io_out);

    SQLEngine::AENode* GetTreeRoot() const
    {
        return m_root;
    }
    const std::string& GetCurrentCatalog() const
    {
        return m_currentCatalog;
    }
    SQLEngine::DSIExtSqlDataEngine* GetDataEngine() const
    {
        return m_dataEngine;
    }
    Support::ILogger* GetLogger() const
    {
        return m_logger;
    }
    Drune::DruneSettings* GetSettings() const
    {
        return m_settings;
    }

private:
    bool IsSelectListState() const;

    // Released in the reverse order: the catalog text, the analyzer, the
    // visitor, then the managers from the names back to the states.
    Support::AutoPtr<SQLizerStateManager> m_stateManager;
    Support::AutoPtr<SQLizerQueryScopeManager> m_queryScopeManager;
    Support::AutoPtr<SQLizerPropertyManager> m_propertyManager;
    Support::AutoPtr<SQLizerNameManager> m_nameManager;
    Support::AutoPtr<SQLizerAETreeVisitor> m_visitor;
    Support::AutoPtr<SQLizerAETreeAnalyzer> m_analyzer;
    std::string m_currentCatalog;
    SQLEngine::AENode* m_root;
    SQLEngine::DSIExtSqlDataEngine* m_dataEngine;
    Support::ILogger* m_logger;
    Drune::DruneSettings* m_settings;
};

} // namespace SQLizer
} // namespace Tavro
