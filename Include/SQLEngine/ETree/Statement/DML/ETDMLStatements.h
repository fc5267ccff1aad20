#pragma once

#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/Statement/DML/ETDMLStatementWrapper.h"
#include "SQLEngine/ETree/Statement/DML/ETDoInsert.h"
#include "SQLEngine/ETree/Statement/DML/ETDoInsertDefaults.h"
#include "SQLEngine/ETree/Statement/DML/ETDoSearchedDelete.h"
#include "SQLEngine/ETree/Statement/DML/ETDoSearchedUpdate.h"

// The eight data-change statements, each a wrapper over its operation that
// adds only its construction, node type, log string (the class name) and
// visitor operation: class, wrapper, operation, node type, visit operation.
#define ET_DML_STATEMENT_LIST(X)                                                                                    \
    X(ETInsert, ETDMLStatementWrapper, ETDoInsert, ET_NT_STMT_INSERT, VisitInsert)                                  \
    X(ETInsertModifiedRows, ETModifiedRowsStatementWrapper, ETDoInsert, ET_NT_STMT_INSERT_MODIFIED_ROWS,            \
      VisitInsertModifiedRows)                                                                                      \
    X(ETInsertDefaults, ETDMLStatementWrapper, ETDoInsertDefaults, ET_NT_STMT_INSERT_DEFAULTS, VisitInsertDefaults) \
    X(ETInsertDefaultsModifiedRows, ETModifiedRowsStatementWrapper, ETDoInsertDefaults,                             \
      ET_NT_STMT_INSERT_DEFAULTS_MODIFIED_ROWS, VisitInsertDefaultsModifiedRows)                                    \
    X(ETSearchedDelete, ETDMLStatementWrapper, ETDoSearchedDelete, ET_NT_STMT_SEARCHED_DELETE, VisitSearchedDelete) \
    X(ETSearchedDeleteModifiedRows, ETModifiedRowsStatementWrapper, ETDoSearchedDelete,                             \
      ET_NT_STMT_SEARCHED_DELETE_MODIFIED_ROWS, VisitSearchedDeleteModifiedRows)                                    \
    X(ETSearchedUpdate, ETDMLStatementWrapper, ETDoSearchedUpdate, ET_NT_STMT_SEARCHED_UPDATE, VisitSearchedUpdate) \
    X(ETSearchedUpdateModifiedRows, ETModifiedRowsStatementWrapper, ETDoSearchedUpdate,                             \
      ET_NT_STMT_SEARCHED_UPDATE_MODIFIED_ROWS, VisitSearchedUpdateModifiedRows)

namespace Tavro {
namespace SQLEngine {

// A row-count statement always coalesces and requests no columns, whatever
// its parameters say; a modified-rows statement takes both from them.
#define ET_DECLARE_DML_STATEMENT(cls, wrapper, operation, nodeType, visit) \
    class cls : public wrapper<operation>                                  \
    {                                                                      \
    public:                                                                \
        explicit cls(operation::Params in_params);                         \
        ~cls() override;                                                   \
                                                                           \
        ET_DECLARE_NODE_OPERATIONS();                                      \
    };
ET_DML_STATEMENT_LIST(ET_DECLARE_DML_STATEMENT)
#undef ET_DECLARE_DML_STATEMENT

} // namespace SQLEngine
} // namespace Tavro
