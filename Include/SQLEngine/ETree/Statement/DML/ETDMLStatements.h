#pragma once

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLStatementWrapper.h"
#include "SQLEngine/ETree/Statement/DML/ETDoInsert.h"
#include "SQLEngine/ETree/Statement/DML/ETDoInsertDefaults.h"
#include "SQLEngine/ETree/Statement/DML/ETDoSearchedDelete.h"
#include "SQLEngine/ETree/Statement/DML/ETDoSearchedUpdate.h"

#include <atomic>

// The eight data-change statements, each a wrapper over its operation that
// adds only its construction, node type, log string (the class name) and
// visitor operation: class, wrapper, operation, node type, visit operation,
// and the parameters of the constructor from the statement's parts.
#define ET_DML_STATEMENT_LIST(X)                                                                                    \
    X(ETInsert, ETDMLStatementWrapper, ETDoInsert, ET_NT_STMT_INSERT, VisitInsert, (ET_INSERT_PARTS))               \
    X(ETInsertModifiedRows, ETModifiedRowsStatementWrapper, ETDoInsert, ET_NT_STMT_INSERT_MODIFIED_ROWS,            \
      VisitInsertModifiedRows, (ET_INSERT_PARTS, AEValueList & in_returnedColumns, bool in_coalesce))               \
    X(ETInsertDefaults, ETDMLStatementWrapper, ETDoInsertDefaults, ET_NT_STMT_INSERT_DEFAULTS, VisitInsertDefaults, \
      (Support::AutoPtr<ETTable> in_table))                                                                         \
    X(ETInsertDefaultsModifiedRows, ETModifiedRowsStatementWrapper, ETDoInsertDefaults,                             \
      ET_NT_STMT_INSERT_DEFAULTS_MODIFIED_ROWS, VisitInsertDefaultsModifiedRows,                                    \
      (Support::AutoPtr<ETTable> in_table, AEValueList & in_returnedColumns, bool in_coalesce))                     \
    X(ETSearchedDelete, ETDMLStatementWrapper, ETDoSearchedDelete, ET_NT_STMT_SEARCHED_DELETE, VisitSearchedDelete, \
      (ET_DELETE_PARTS))                                                                                            \
    X(ETSearchedDeleteModifiedRows, ETModifiedRowsStatementWrapper, ETDoSearchedDelete,                             \
      ET_NT_STMT_SEARCHED_DELETE_MODIFIED_ROWS, VisitSearchedDeleteModifiedRows,                                    \
      (ET_DELETE_PARTS, AEValueList & in_returnedColumns, bool in_coalesce))                                        \
    X(ETSearchedUpdate, ETDMLStatementWrapper, ETDoSearchedUpdate, ET_NT_STMT_SEARCHED_UPDATE, VisitSearchedUpdate, \
      (ET_UPDATE_PARTS, bool in_upsert))                                                                            \
    X(ETSearchedUpdateModifiedRows, ETModifiedRowsStatementWrapper, ETDoSearchedUpdate,                             \
      ET_NT_STMT_SEARCHED_UPDATE_MODIFIED_ROWS, VisitSearchedUpdateModifiedRows,                                    \
      (ET_UPDATE_PARTS, AEValueList & in_returnedColumns, bool in_coalesce, bool in_upsert))

#define ET_INSERT_PARTS                                                                               \
    Support::AutoPtr<ETTable> in_table, Support::AutoPtr<DSI::IColumns> in_tableColumns,              \
        Support::AutoPtr<ETValueList> in_insertColumns, Support::AutoPtr<ETRelationalExpr> in_source, \
        Support::AutoPtr<ETMemoryManager> in_memoryManager, const std::atomic<bool>&in_isCanceled
#define ET_DELETE_PARTS                                                                                  \
    Support::AutoPtr<ETUpdatableRelationalExpr> in_target, Support::AutoPtr<ETBooleanExpr> in_condition, \
        Support::AutoPtr<ETMemoryManager> in_memoryManager
#define ET_UPDATE_PARTS                                                                                     \
    Support::AutoPtr<ETUpdatableRelationalExpr> in_target, Support::AutoPtr<DSI::IColumns> in_tableColumns, \
        Support::AutoPtr<ETSetClauseList> in_setClauses, Support::AutoPtr<ETBooleanExpr> in_condition,      \
        Support::AutoPtr<ETMemoryManager> in_memoryManager

namespace Tavro {
namespace SQLEngine {

class AEValueList;

// A row-count statement always coalesces and requests no columns, whatever
// its parameters say; a modified-rows statement takes both from them.
// The returned columns of a modified-rows statement are the table column
// indices of its list, in list order.
#define ET_DECLARE_DML_STATEMENT(cls, wrapper, operation, nodeType, visit, parts) \
    class cls : public wrapper<operation>                                         \
    {                                                                             \
    public:                                                                       \
        explicit cls(operation::Params in_params);                                \
        cls parts;                                                                \
        ~cls() override;                                                          \
                                                                                  \
        ET_DECLARE_NODE_OPERATIONS();                                             \
    };
ET_DML_STATEMENT_LIST(ET_DECLARE_DML_STATEMENT)
#undef ET_DECLARE_DML_STATEMENT

} // namespace SQLEngine
} // namespace Tavro
