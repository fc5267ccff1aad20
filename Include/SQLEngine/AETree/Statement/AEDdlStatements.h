#pragma once

#include "DSI/ExecutedSQLInfo.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/DSIExtIndexColumn.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/TableSpecification.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

// The data-definition statements. Each holds what its builder resolved and
// hands it to the materializer; the driver objects it holds (the opened
// table, the table specification) are shared with the builder and the
// execution statement, never copied, also by a clone.

using AETerminalRowCountStatement = AETerminalExprT<AERowCountStatement>;
using AERowCountFromRelation = AEUnaryExprT<AERowCountStatement, AERelationalExpr>;

// CREATE [UNIQUE] INDEX name ON table (columns) [type].
class AECreateIndex : public AETerminalRowCountStatement
{
public:
    // The index type is empty when the statement gives none; it reaches the
    // table's CreateIndex untouched. The columns keep statement order.
    AECreateIndex(const Support::tavro_wstring& in_name, const std::vector<DSIExtIndexColumn>& in_columns,
                  const Support::tavro_wstring& in_type, bool in_isUnique,
                  const Support::SharedPtr<DSIExtResultSet>& in_table);

    AE_DECLARE_NODE_OPERATIONS();
    AE_STATEMENT_DOWNCAST_TO_SELF(AECreateIndex, GetAsCreateIndex)
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    const Support::tavro_wstring& GetName() const { return m_name; }
    const std::vector<DSIExtIndexColumn>& GetColumns() const { return m_columns; }
    const Support::tavro_wstring& GetType() const { return m_type; }
    bool IsUnique() const { return m_isUnique; }
    Support::SharedPtr<DSIExtResultSet> GetTable() const { return m_table; }

private:
    Support::tavro_wstring m_name;
    std::vector<DSIExtIndexColumn> m_columns;
    Support::tavro_wstring m_type;
    bool m_isUnique;
    Support::SharedPtr<DSIExtResultSet> m_table;
};

// CREATE TABLE with its column definitions and constraints.
class AECreateTable : public AETerminalRowCountStatement
{
public:
    // The specification must be given (an internal assertion).
    explicit AECreateTable(const Support::SharedPtr<TableSpecification>& in_tableSpecification);

    AE_DECLARE_NODE_OPERATIONS();
    AE_STATEMENT_DOWNCAST_TO_SELF(AECreateTable, GetAsCreateTable)
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    Support::SharedPtr<TableSpecification> GetTableSpecification() const { return m_tableSpecification; }

private:
    Support::SharedPtr<TableSpecification> m_tableSpecification;
};

// CREATE TABLE name [(columns)] AS query: child 0 the query. Reports the
// CREATE TABLE statement kind.
class AECreateTableAsSelect : public AERowCountFromRelation
{
public:
    // The schema comes before the catalog. The column names are empty when
    // the statement lists none; a null query raises the invalid-argument
    // error.
    AECreateTableAsSelect(const Support::tavro_wstring& in_schemaName, const Support::tavro_wstring& in_catalogName,
                          const Support::tavro_wstring& in_tableName,
                          const std::vector<Support::tavro_wstring>& in_columnNames,
                          Support::AutoPtr<AERelationalExpr> in_query);
    AECreateTableAsSelect(const AECreateTableAsSelect&) = default;

    // The copy is validated; a copy that fails is destroyed and the error
    // raised.
    AE_DECLARE_NODE_OPERATIONS();
    AE_STATEMENT_DOWNCAST_TO_SELF(AECreateTableAsSelect, GetAsCreateTableAsSelect)
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    const Support::tavro_wstring& GetCatalogName() const { return m_catalogName; }
    const Support::tavro_wstring& GetSchemaName() const { return m_schemaName; }
    const Support::tavro_wstring& GetTableName() const { return m_tableName; }
    const std::vector<Support::tavro_wstring>& GetColumns() const { return m_columnNames; }

private:
    Support::tavro_wstring m_catalogName;
    Support::tavro_wstring m_schemaName;
    Support::tavro_wstring m_tableName;
    std::vector<Support::tavro_wstring> m_columnNames;
};

// DROP INDEX name [ON table].
class AEDropIndex : public AETerminalRowCountStatement
{
public:
    // The table may be empty.
    AEDropIndex(const Support::tavro_wstring& in_name, const Support::SharedPtr<DSIExtResultSet>& in_table);

    AE_DECLARE_NODE_OPERATIONS();
    AE_STATEMENT_DOWNCAST_TO_SELF(AEDropIndex, GetAsDropIndex)
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    const Support::tavro_wstring& GetName() const { return m_name; }
    Support::SharedPtr<DSIExtResultSet> GetTable() const { return m_table; }

private:
    Support::tavro_wstring m_name;
    Support::SharedPtr<DSIExtResultSet> m_table;
};

// DROP TABLE catalog.schema.table.
class AEDropTable : public AETerminalRowCountStatement
{
public:
    AEDropTable(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                const Support::tavro_wstring& in_table);

    AE_DECLARE_NODE_OPERATIONS();
    AE_STATEMENT_DOWNCAST_TO_SELF(AEDropTable, GetAsDropTable)
    const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() const override;

    const Support::tavro_wstring& GetCatalog() const { return m_catalog; }
    const Support::tavro_wstring& GetSchema() const { return m_schema; }
    // The table's name.
    const Support::tavro_wstring& GetTable() const { return m_table; }

private:
    Support::tavro_wstring m_catalog;
    Support::tavro_wstring m_schema;
    Support::tavro_wstring m_table;
};

} // namespace SQLEngine
} // namespace Tavro
