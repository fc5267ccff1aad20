#include "AEValidatedCopy.h"
#include "SQLEngine/AETree/Statement/AEDdlStatements.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace SQLEngine {

AECreateIndex::AECreateIndex(const Support::tavro_wstring& in_name, const std::vector<DSIExtIndexColumn>& in_columns,
                             const Support::tavro_wstring& in_type, bool in_isUnique,
                             const Support::SharedPtr<DSIExtResultSet>& in_table)
    : m_name(in_name), m_columns(in_columns), m_type(in_type), m_isUnique(in_isUnique), m_table(in_table)
{
}

AE_DEFINE_NODE_OPERATIONS(AECreateIndex, AE_NT_STMT_CREATEINDEX, VisitCreateIndex)

const DSI::ExecutedSQLInfo& AECreateIndex::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::CREATE_INDEX;
}

AECreateTable::AECreateTable(const Support::SharedPtr<TableSpecification>& in_tableSpecification)
    : m_tableSpecification(in_tableSpecification)
{
    TAVRO_ASSERT(!m_tableSpecification.IsNull());
}

AE_DEFINE_NODE_OPERATIONS(AECreateTable, AE_NT_STMT_CREATETABLE, VisitCreateTable)

const DSI::ExecutedSQLInfo& AECreateTable::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::CREATE_TABLE;
}

AECreateTableAsSelect::AECreateTableAsSelect(const Support::tavro_wstring& in_schemaName,
                                             const Support::tavro_wstring& in_catalogName,
                                             const Support::tavro_wstring& in_tableName,
                                             const std::vector<Support::tavro_wstring>& in_columnNames,
                                             Support::AutoPtr<AERelationalExpr> in_query)
    : AERowCountFromRelation(std::move(in_query)),
      m_catalogName(in_catalogName),
      m_schemaName(in_schemaName),
      m_tableName(in_tableName),
      m_columnNames(in_columnNames)
{
}

AE_DEFINE_VALIDATED_STATEMENT_OPERATIONS(AECreateTableAsSelect, AE_NT_STMT_CREATETABLEASSELECT,
                                         VisitCreateTableAsSelect)

const DSI::ExecutedSQLInfo& AECreateTableAsSelect::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::CREATE_TABLE;
}

AEDropIndex::AEDropIndex(const Support::tavro_wstring& in_name, const Support::SharedPtr<DSIExtResultSet>& in_table)
    : m_name(in_name), m_table(in_table)
{
}

AE_DEFINE_NODE_OPERATIONS(AEDropIndex, AE_NT_STMT_DROPINDEX, VisitDropIndex)

const DSI::ExecutedSQLInfo& AEDropIndex::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::DROP_INDEX;
}

AEDropTable::AEDropTable(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                         const Support::tavro_wstring& in_table)
    : m_catalog(in_catalog), m_schema(in_schema), m_table(in_table)
{
}

AE_DEFINE_NODE_OPERATIONS(AEDropTable, AE_NT_STMT_DROPTABLE, VisitDropTable)

const DSI::ExecutedSQLInfo& AEDropTable::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::DROP_TABLE;
}

} // namespace SQLEngine
} // namespace Tavro
