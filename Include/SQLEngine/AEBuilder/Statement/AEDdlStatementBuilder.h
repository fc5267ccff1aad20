#pragma once

#include "SQLEngine/AEBuilder/Statement/AEStatementBuilder.h"
#include "DSI/DSIConnPropertyKey.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
class IColumn;
class IColumns;
} // namespace DSI
namespace SQLEngine {

class DSIExtResultSet;
class IColumnFactory;
class PSParseNode;
class TableConstraint;

// Builds the statement of CREATE TABLE, CREATE TABLE ... AS SELECT, DROP
// TABLE, CREATE [UNIQUE] INDEX and DROP INDEX. Each is first checked against
// the connection's DDL capabilities and read-only state, then its table name
// is completed and the table's existence tested; nothing reaches the data
// source here, the built node only describes the request.
class AEDdlStatementBuilder : public AEStatementBuilderBase
{
public:
    explicit AEDdlStatementBuilder(DSIExtSqlDataEngine* in_dataEngine);
    ~AEDdlStatementBuilder() override;

    // Another node kind is an invalid parse tree.
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    void BuildCreateTable(PSNonTerminalParseNode* in_node);
    // No capability bit is tested: the statement is translated, not run by
    // the driver's CreateTable.
    void BuildCreateTableAsSelect(PSNonTerminalParseNode* in_node);
    // RESTRICT and CASCADE are not read.
    void BuildDropTable(PSNonTerminalParseNode* in_node);
    void BuildCreateIndex(PSNonTerminalParseNode* in_node);
    // Whether the index exists is left to the table's DropIndex.
    void BuildDropIndex(PSNonTerminalParseNode* in_node);

    // SE_ERR_CREATE_TABLE_NOT_SUPPORTED without bit 0x1 of the mask, then the
    // read-only check.
    void VerifyConnectionModeAndCreateTableSupport(const uint32_t& in_createTableMask);

    // The column the factory makes for one column definition, owned by the
    // caller. The type name and parameter texts reach the factory as
    // written; nullability is 0 for NOT NULL, 1 for NULL and 2 for neither.
    Support::AutoPtr<DSI::IColumn> CreateColumnDefinition(const Support::tavro_wstring& in_catalog,
                                                          const Support::tavro_wstring& in_schema,
                                                          const Support::tavro_wstring& in_table,
                                                          PSParseNode* in_definition, IColumnFactory* in_factory);

    // A PRIMARY KEY or UNIQUE constraint over positions in the columns,
    // owned by the caller. in_caseSensitive is the rule for unquoted names.
    Support::AutoPtr<TableConstraint> CreateTableConstraint(PSParseNode* in_definition, DSI::IColumns* in_columns,
                                                            bool in_caseSensitive);

    // The column names listed by CREATE TABLE ... AS SELECT, none when it
    // lists none.
    std::vector<Support::tavro_wstring> GetRenamedColumnNames(PSNonTerminalParseNode* in_node);

private:
    // Whether names are compared case-sensitively (identifier case 3), by
    // whether the name was quoted.
    struct IdentifierCases
    {
        bool m_isUnquotedSensitive;
        bool m_isQuotedSensitive;

        bool IsSensitive(PSParseNode* in_nameNode) const;
    };

    struct TableName
    {
        Support::tavro_wstring m_catalog;
        Support::tavro_wstring m_schema;
        Support::tavro_wstring m_table;
    };

    // The checked and completed name of a PS_NT_TABLE_NAME node; another
    // node is an invalid parse tree.
    TableName ReadTableName(PSParseNode* in_node);
    // SE_ERR_TABLE_OR_VIEW_ALREADY_EXISTS or SE_ERR_TABLE_OR_VIEW_NOT_FOUND
    // (with the bare table name) unless the table's existence is as required.
    void RequireTableExistence(const TableName& in_name, bool in_mustExist);
    // The table opened for update; a table the engine then does not give is
    // one it does not have.
    Support::SharedPtr<DSIExtResultSet> OpenForUpdate(const TableName& in_name);

    // The mask of a capability property, 0 when the connection gives none.
    uint32_t ReadMask(DSI::DSIConnPropertyKey in_key);
    // The identifier case of the property, 0 when the connection gives none.
    uint16_t ReadIdentifierCase(DSI::DSIConnPropertyKey in_key);
    IdentifierCases ReadIdentifierCases();
    // The capability bit (none for 0) and the read-only check of one kind.
    void CheckStatementAllowed(PSNonTerminalType in_kind, uint32_t in_mask);

    // Appends the columns of the definitions in order; a name met before
    // raises SE_ERR_NON_UNIQUE_COL_REF.
    void AddColumnDefinitions(const TableName& in_name, PSParseNode* in_definitions, IColumnFactory* in_factory,
                              DSI::DSIResultSetColumns& io_columns);
};

} // namespace SQLEngine
} // namespace Tavro
