#include "DSI/DSIOutputMetadataColumnFactory.h"

#include "CatalogColumnTable.h"
#include "DSI/CatalogSupport.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMetadataSource.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

namespace Tavro {
namespace DSI {

using namespace CatalogColumnTable;
using Support::AutoPtr;
using Support::SqlTypeMetadata;
using Support::SqlTypeMetadataFactory;
using Support::tavro_wstring;

namespace {

// The column metadata every catalog output column shares.
AutoPtr<DSIColumnMetadata> MakeColumnMetadata(const tavro_wstring& in_name, bool in_isNullable)
{
    AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata());
    metadata->m_label = in_name;
    metadata->m_name = in_name;
    metadata->m_unnamed = false;
    metadata->m_autoUnique = false;
    metadata->m_caseSensitive = false;
    metadata->m_searchable = DSI_PRED_NONE;
    metadata->m_updatable = DSI_READ_ONLY;
    metadata->m_nullable = in_isNullable ? DSI_NULLABLE : DSI_NO_NULLS;
    return metadata;
}

AutoPtr<DSIOutputMetadataColumn> MakeColumn(AutoPtr<SqlTypeMetadata> in_type, AutoPtr<DSIColumnMetadata> in_metadata,
                                            DSIOutputMetadataColumnTag in_tag, DSIDerivedMetadataColumnID in_derivedID)
{
    // The column takes both over once it exists; until then the holders
    // free them if making it fails.
    AutoPtr<DSIOutputMetadataColumn> column(
        new DSIOutputMetadataColumn(in_type.Get(), in_metadata.Get(), in_tag, in_derivedID));
    in_type.Detach();
    in_metadata.Detach();
    return column;
}

// A wide-character column of the given size.
AutoPtr<DSIOutputMetadataColumn> CreateStringColumn(SqlTypeMetadataFactory& in_factory,
                                                    DSIOutputMetadataColumnTag in_tag,
                                                    DSIDerivedMetadataColumnID in_derivedID, uint16_t in_size,
                                                    const tavro_wstring& in_name, bool in_isNullable,
                                                    bool in_isVariableLength)
{
    AutoPtr<DSIColumnMetadata> metadata = MakeColumnMetadata(in_name, in_isNullable);
    metadata->m_charOrBinaryLength = in_size;
    AutoPtr<SqlTypeMetadata> type = in_factory.CreateNewSqlTypeMetadata(
        static_cast<int16_t>(in_isVariableLength ? SQL_WVARCHAR : SQL_WCHAR), false, Support::TDW_BUFFER_OWNED);
    type->SetLengthOrIntervalPrecision(in_size);
    return MakeColumn(std::move(type), std::move(metadata), in_tag, in_derivedID);
}

const char* ChooseName(const ColumnNames& in_names, bool in_isOLEDB, bool in_isODBC3)
{
    if (in_isOLEDB && in_names.m_oledbName)
    {
        return in_names.m_oledbName;
    }
    if (!in_isODBC3 && in_names.m_odbc2Name)
    {
        return in_names.m_odbc2Name;
    }
    return in_names.m_odbc3Name;
}

bool IsNullableIn(const CatalogColumnInfo& in_column, DSIMetadataTableID in_tableId)
{
    switch (in_column.m_nullability)
    {
    case NULLS_YES:
        return true;
    case NULLS_NO:
        return false;
    case NULLS_IN_TABLES_ONLY:
        return DSI_TABLE_METADATA == in_tableId;
    }
    TAVRO_ABORT_INVALID_ENUM(in_column.m_nullability);
}

} // namespace

AutoPtr<DSIOutputMetadataColumn> DSIOutputMetadataColumnFactory::CreateDSIMetadataColumn(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, DSIOutputMetadataColumnTag in_outputColumnTag,
    DSIDerivedMetadataColumnID in_derivedID, const CatalogFunctionHelper& in_helper, bool isOLEDB, bool isODBC3)
{
    SqlTypeMetadataFactory* factory = in_statement->GetParentConnection()->GetSqlTypeMetadataFactory();
    TAVRO_ASSERT(factory);
    // The helper is asked before the tag is checked, so a driver's helper
    // sees every tag.
    const uint16_t size = in_helper.GetColumnSize(in_outputColumnTag, in_metadataTableID);
    const CatalogColumnInfo* column = FindColumn(in_outputColumnTag);
    if (nullptr == column)
    {
        throw DSIException(
            Support::DIAG_GENERAL_ERROR, L"InvalidColumnTag",
            std::vector<tavro_wstring>{Support::NumberConverter::ConvertInt32ToWString(in_outputColumnTag)});
    }

    const tavro_wstring name(ChooseName(NamesInList(*column, in_metadataTableID, isOLEDB), isOLEDB, isODBC3));
    const bool isNullable = IsNullableIn(*column, in_metadataTableID);
    if ((KIND_VARIABLE_STRING == column->m_kind) || (KIND_FIXED_STRING == column->m_kind))
    {
        return CreateStringColumn(*factory, in_outputColumnTag, in_derivedID, size, name, isNullable,
                                  KIND_VARIABLE_STRING == column->m_kind);
    }
    AutoPtr<DSIColumnMetadata> metadata = MakeColumnMetadata(name, isNullable);
    if (KIND_PLAIN_WITH_SIZE == column->m_kind)
    {
        metadata->m_charOrBinaryLength = size;
    }
    AutoPtr<SqlTypeMetadata> type =
        factory->CreateNewSqlTypeMetadata(column->m_sqlType, column->m_isUnsigned, Support::TDW_BUFFER_OWNED);
    return MakeColumn(std::move(type), std::move(metadata), in_outputColumnTag, in_derivedID);
}

void DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, bool isOLEDB, bool isODBC3,
    std::vector<DSIOutputMetadataColumn*>& out_columns, const CatalogFunctionHelper& in_helper,
    const DSIMetadataSource* in_source)
{
    CatalogSupport::CheckMetadataTableID(in_metadataTableID);
    // Every list is appended alike; the JDBC lists have one form only, the
    // ODBC 3 names.
    const bool isJdbcList = DSI_FUNCTIONS_JDBC4_METADATA <= in_metadataTableID;
    AppendListColumns(in_statement, in_metadataTableID, out_columns, !isJdbcList && isOLEDB, isJdbcList || isODBC3,
                      in_helper);
    if (in_source)
    {
        ApplyOverrides(out_columns, *in_source);
    }
}

void DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, bool isOLEDB, bool isODBC3,
    std::vector<DSIOutputMetadataColumn*>& out_columns, const DSIMetadataSource* in_source)
{
    const CatalogFunctionHelper helper(*in_statement->GetParentConnection());
    PopulateDSIOutputMetadataColumnList(in_statement, in_metadataTableID, isOLEDB, isODBC3, out_columns, helper,
                                        in_source);
}

void DSIOutputMetadataColumnFactory::AppendListColumns(IStatement* in_statement, DSIMetadataTableID in_metadataTableID,
                                                       std::vector<DSIOutputMetadataColumn*>& out_columns, bool isOLEDB,
                                                       bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    const CatalogList& list = GetCatalogList(in_metadataTableID);
    const ListColumn* columns = list.m_odbcColumns;
    size_t count = list.m_odbcCount;
    switch (list.m_flagRule)
    {
    case OLEDB_FORM_IN_ODBC3:
        if (isOLEDB)
        {
            columns = list.m_oledbColumns;
            count = list.m_oledbCount;
            isODBC3 = true;
        }
        break;
    case FLAGS_PASSED_THROUGH:
        break;
    case FLAGS_FIXED_JDBC:
        isOLEDB = false;
        isODBC3 = true;
        break;
    }
    for (size_t i = 0; i < count; ++i)
    {
        AutoPtr<DSIOutputMetadataColumn> column = CreateDSIMetadataColumn(
            in_statement, in_metadataTableID, columns[i].m_tag, columns[i].m_derivedID, in_helper, isOLEDB, isODBC3);
        out_columns.push_back(column.Get());
        column.Detach();
    }
}

void DSIOutputMetadataColumnFactory::ApplyOverrides(std::vector<DSIOutputMetadataColumn*>& io_columns,
                                                    const DSIMetadataSource& in_source)
{
    // Replacements no column takes (an unknown tag, a tag met a second time)
    // are freed with the maps.
    DSIOverriddenTypeMetadata types;
    DSIOverriddenColumnMetadata columnMetadata;
    in_source.GetOverriddenColumnMetadata(types, columnMetadata);
    if (types.empty() && columnMetadata.empty())
    {
        return;
    }
    for (DSIOutputMetadataColumn* column : io_columns)
    {
        AutoPtr<SqlTypeMetadata> type(types.Detach(column->GetOutputColumnTag()));
        AutoPtr<DSIColumnMetadata> metadata(columnMetadata.Detach(column->GetOutputColumnTag()));
        column->ReplaceMetadata(type, metadata);
    }
}

void DSIOutputMetadataColumnFactory::PopulateDSITableMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSICatalogMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSISchemaMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSITableTypeMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSITablePrivilegesMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSIColumnsMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSIColumnPrivilegesMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSIForeignKeysMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSIPrimaryKeysMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSISpecialColumnsMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSIStatisticsMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSIProceduresMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSIProcedureColumnsMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSITypeInfoMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSICatalogSchemaMetadataOutputColumnList(
    IStatement* in_statement, DSIMetadataTableID in_metadataTableID, std::vector<DSIOutputMetadataColumn*>& out_columns,
    bool isOLEDB, bool isODBC3, const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, in_metadataTableID, out_columns, isOLEDB, isODBC3, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSIFunctionsJdbc4MetadataOutputColumnList(
    IStatement* in_statement, std::vector<DSIOutputMetadataColumn*>& out_columns,
    const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, DSI_FUNCTIONS_JDBC4_METADATA, out_columns, false, true, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSIFunctionColumnsJdbc4MetadataOutputColumnList(
    IStatement* in_statement, std::vector<DSIOutputMetadataColumn*>& out_columns,
    const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, DSI_FUNCTION_COLUMNS_JDBC4_METADATA, out_columns, false, true, in_helper);
}

void DSIOutputMetadataColumnFactory::PopulateDSIPseudoColumnsJdbc41MetadataOutputColumnList(
    IStatement* in_statement, std::vector<DSIOutputMetadataColumn*>& out_columns,
    const CatalogFunctionHelper& in_helper)
{
    AppendListColumns(in_statement, DSI_PSEUDO_COLUMNS_JDBC41_METADATA, out_columns, false, true, in_helper);
}


} // namespace DSI
} // namespace Tavro
