#pragma once

#include "SQLEngine/AEBuilder/Statement/AEStatementBuilder.h"
#include "SQLEngine/AETree/Value/AESetClause.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

class AEBooleanExpr;
class AEQueryScope;
class AETable;
class PSParseNode;

// Builds the statement of one data-changing parse tree: INSERT, searched
// UPDATE and DELETE, MERGE, UPSERT and the return escape over an INSERT,
// UPDATE or DELETE. Every statement is refused on a read-only connection
// before its parse tree is looked at. The statement's own table is opened
// for update in a scope of its own; an INSERT's source is built in a scope
// without it, so that it cannot read the table it fills.
class AEDmlStatementBuilder : public AEStatementBuilderBase
{
public:
    // Handed the scope of the statement's table once the statement is made,
    // so that the caller can resolve further names against that table. It
    // lives on its user's stack and is never deleted through this interface.
    class IUseQueryScope
    {
    public:
        virtual void Use(Support::SharedPtr<AEQueryScope> in_scope) = 0;

    protected:
        IUseQueryScope() = default;
        IUseQueryScope(const IUseQueryScope&) = default;
        IUseQueryScope& operator=(const IUseQueryScope&) = default;
        ~IUseQueryScope() = default;
    };

    // A null engine raises the invalid-argument error.
    explicit AEDmlStatementBuilder(DSIExtSqlDataEngine* in_dataEngine);
    ~AEDmlStatementBuilder() override;

    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    // Each builds its statement into the result, replacing any held before;
    // on a failure before the statement is made the result is left as it
    // was. A scope user, when given, is then handed the table's scope.
    void BuildInsert(PSNonTerminalParseNode& in_node, IUseQueryScope* in_scopeUser);
    void BuildUpdate(PSNonTerminalParseNode& in_node, IUseQueryScope* in_scopeUser);
    void BuildDelete(PSNonTerminalParseNode& in_node, IUseQueryScope* in_scopeUser);
    void BuildMerge(PSNonTerminalParseNode& in_node);
    void BuildUpsert(PSNonTerminalParseNode* in_node);
    // The return escape: the wrapped statement and the columns to return of
    // the rows it modifies, which must belong to the table's best row
    // identifier when the driver can return no others.
    void BuildModifiedRows(PSNonTerminalParseNode& in_node);

    // The SET clauses, their targets resolved in the first scope and their
    // values in the second; a column assigned twice raises
    // SE_ERR_DUPLICATED_UPDATE_COL_NAME.
    Support::AutoPtr<AESetClauseList> BuildSetClauseList(PSParseNode& in_node,
                                                         Support::SharedPtr<AEQueryScope> in_columnScope,
                                                         Support::SharedPtr<AEQueryScope> in_valueScope);

    // The MERGE target, opened for update, known in the scope by its
    // correlation name when it has one and marked as updated on every column.
    Support::AutoPtr<AETable> BuildTargetTable(PSNonTerminalParseNode& in_mergeNode,
                                               Support::SharedPtr<AEQueryScope> in_scope);
    // The insert column list (resolved in the first scope) and values (in the
    // second) of WHEN NOT MATCHED; an absent clause leaves both empty. A
    // value that is a plain column of the target raises
    // SE_ERR_COLUMN_NOT_FOUND.
    void BuildWhenNotMatchedClause(PSParseNode& in_node, Support::SharedPtr<AEQueryScope> in_columnScope,
                                   Support::SharedPtr<AEQueryScope> in_valueScope, AETable& in_target,
                                   Support::AutoPtr<AEValueList>& io_columns, Support::AutoPtr<AEValueList>& io_values);

private:
    // A scope for the statement's own table: opened for update, no clause.
    Support::SharedPtr<AEQueryScope> CreateTargetScope() const;
    // The table of a TABLE_NAME node, registered in the scope.
    Support::AutoPtr<AETable> BuildTable(PSParseNode* in_name, Support::SharedPtr<AEQueryScope> in_scope,
                                         bool in_hasCorrName) const;
    // The WHERE condition, or TRUE without one.
    Support::AutoPtr<AEBooleanExpr> BuildCondition(PSParseNode* in_where,
                                                   Support::SharedPtr<AEQueryScope> in_scope) const;
    void CheckReadOnly(const Support::tavro_wstring& in_kind) const;
};

} // namespace SQLEngine
} // namespace Tavro
