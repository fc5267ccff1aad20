#pragma once

#include "Support/SharedObject.h"

#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// The clause of a query block being built. The order matters: aggregate
// functions are registered in non-decreasing clause order.
enum AEQSClauseType : int32_t
{
    AE_QS_NONE = 0,
    AE_QS_FROM = 1,
    AE_QS_UNPIVOT = 2,
    AE_QS_WHERE = 3,
    AE_QS_GROUP_BY = 4,
    AE_QS_HAVING = 5,
    AE_QS_PIVOT = 6,
    AE_QS_SELECT_LIST = 7,
    AE_QS_ORDER_BY = 8
};

// The name-resolution scope of one query block, shared by counted reference
// among the builders of the block and the scopes nested in it. It knows the
// clause being built and how names compare: the connection's identifier
// cases are read once, when the topmost scope is made, and copied into every
// nested scope.
class AEQueryScope : public Support::UnsafeSharedObject
{
public:
    // A topmost scope; the engine's context must exist.
    static Support::SharedPtr<AEQueryScope> CreateQueryScope(DSIExtSqlDataEngine& in_dataEngine);
    // A scope nested in in_parent, which must not be empty.
    static Support::SharedPtr<AEQueryScope> CreateQueryScope(Support::SharedPtr<AEQueryScope> in_parent);

    ~AEQueryScope() override;

    AEQueryScope(const AEQueryScope&) = delete;
    AEQueryScope& operator=(const AEQueryScope&) = delete;

    // Unquoted and quoted identifiers compare case-sensitively when the
    // connection reports SQL_IC_SENSITIVE for their kind.
    bool IsIdentifierCaseSensitive() const { return m_isIdentifierCaseSensitive; }
    bool IsQuotedIdentifierCaseSensitive() const { return m_isQuotedIdentifierCaseSensitive; }

    AEQSClauseType GetCurrentClause() const { return m_currentClause; }
    void SetCurrentClause(AEQSClauseType in_clause) { m_currentClause = in_clause; }
    // The enclosing block's clause; a topmost scope raises the
    // invalid-operation error.
    AEQSClauseType GetParentClause() const;
    bool IsTopMost() const { return m_parent.IsNull(); }

    DSIExtSqlDataEngine& GetDataEngine() const;

private:
    AEQueryScope(DSIExtSqlDataEngine* in_dataEngine, bool in_isIdentifierCaseSensitive,
                 bool in_isQuotedIdentifierCaseSensitive, Support::SharedPtr<AEQueryScope> in_parent);

    bool m_isIdentifierCaseSensitive;
    bool m_isQuotedIdentifierCaseSensitive;
    DSIExtSqlDataEngine* m_dataEngine;
    Support::SharedPtr<AEQueryScope> m_parent;
    AEQSClauseType m_currentClause;
};

} // namespace SQLEngine
} // namespace Tavro
