// Catalog output columns: names, types, sizes and nullability per tag, the
// ordered lists of every catalog function in ODBC 3, ODBC 2 and OLE DB
// form, and the metadata a source overrides.
#include "DSI/CatalogFunctionHelper.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMetadataSource.h"
#include "DSI/DSIOutputMetadataColumnFactory.h"

#include "ExceptionTesting.h"
#include "metadata_test_doubles.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <sstream>
#include <string>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using FerrowTest::ChildStatement;
using FerrowTest::PropertyConnection;
using FerrowTest::RaisedKey;

namespace {

// The lists as the catalog functions define them: names joined by "|",
// then one letter per column, s when the source supplies its values and n
// when they are always NULL.
struct ExpectedList
{
    DSIMetadataTableID tableId;
    const char* odbc3Names;
    const char* odbc2Names;
    const char* odbcValues;
    // Empty for the lists with one form.
    const char* oledbNames;
    const char* oledbValues;
};

const ExpectedList EXPECTED_LISTS[] = {
    {DSI_TABLE_METADATA, "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|TABLE_TYPE|REMARKS",
     "TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|TABLE_TYPE|REMARKS", "sssss",
     "TABLE_CATALOG|TABLE_SCHEMA|TABLE_NAME|TABLE_TYPE|TABLE_GUID|DESCRIPTION|TABLE_PROPID|DATE_CREATED|DATE_MODIFIED",
     "ssssnsnnn"},
    {DSI_CATALOG_METADATA, "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|TABLE_TYPE|REMARKS",
     "TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|TABLE_TYPE|REMARKS", "snnnn", "CATALOG_NAME|DESCRIPTION", "ss"},
    {DSI_SCHEMA_METADATA, "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|TABLE_TYPE|REMARKS",
     "TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|TABLE_TYPE|REMARKS", "nsnnn",
     "TABLE_CATALOG|TABLE_SCHEMA|SCHEMA_OWNER|DEFAULT_CHARACTER_SET_CATALOG|DEFAULT_CHARACTER_SET_SCHEMA|DEFAULT_"
     "CHARACTER_SET_NAME",
     "nsnnnn"},
    {DSI_TABLE_TYPE_METADATA, "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|TABLE_TYPE|REMARKS",
     "TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|TABLE_TYPE|REMARKS", "nnnsn", "", ""},
    {DSI_TABLE_PRIVILEGES_METADATA, "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|GRANTOR|GRANTEE|PRIVILEGE|IS_GRANTABLE",
     "TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|GRANTOR|GRANTEE|PRIVILEGE|IS_GRANTABLE", "sssssss",
     "GRANTOR|GRANTEE|TABLE_CATALOG|TABLE_SCHEMA|TABLE_NAME|PRIVILEGE_TYPE|IS_GRANTABLE", "sssssss"},
    {DSI_COLUMNS_METADATA,
     "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|COLUMN_NAME|DATA_TYPE|TYPE_NAME|COLUMN_SIZE|BUFFER_LENGTH|DECIMAL_DIGITS|NUM_"
     "PREC_RADIX|NULLABLE|REMARKS|COLUMN_DEF|SQL_DATA_TYPE|SQL_DATETIME_SUB|CHAR_OCTET_LENGTH|ORDINAL_POSITION|IS_"
     "NULLABLE|USER_DATA_TYPE",
     "TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|COLUMN_NAME|DATA_TYPE|TYPE_NAME|PRECISION|LENGTH|SCALE|RADIX|NULLABLE|"
     "REMARKS|COLUMN_DEF|SQL_DATA_TYPE|SQL_DATETIME_SUB|CHAR_OCTET_LENGTH|SEQ_IN_INDEX|IS_NULLABLE|USER_DATA_TYPE",
     "sssssssssssssssssss",
     "TABLE_CATALOG|TABLE_SCHEMA|TABLE_NAME|COLUMN_NAME|TABLE_GUID|COLUMN_PROPID|ORDINAL_POSITION|COLUMN_HASDEFAULT|"
     "COLUMN_DEFAULT|COLUMN_FLAGS|IS_NULLABLE|DATA_TYPE|TYPE_GUID|CHARACTER_MAXIMUM_LENGTH|CHARACTER_OCTET_LENGTH|"
     "NUMERIC_PRECISION|NUMERIC_SCALE|DATETIME_PRECISION|CHARACTER_SET_CATALOG|CHARACTER_SET_SCHEMA|CHARACTER_SET_NAME|"
     "COLLATION_CATALOG|COLLATION_SCHEMA|COLLATION_NAME|DOMAIN_CATALOG|DOMAIN_SCHEMA|DOMAIN_NAME|DESCRIPTION|UNSIGNED_"
     "ATTRIBUTE",
     "ssssnnsnsnssnnsnnnnnnnnnnnnss"},
    {DSI_COLUMN_PRIVILEGES_METADATA,
     "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|COLUMN_NAME|GRANTOR|GRANTEE|PRIVILEGE|IS_GRANTABLE",
     "TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|COLUMN_NAME|GRANTOR|GRANTEE|PRIVILEGE|IS_GRANTABLE", "ssssssss",
     "GRANTOR|GRANTEE|TABLE_CATALOG|TABLE_SCHEMA|TABLE_NAME|COLUMN_NAME|TABLE_GUID|COLUMN_PROPID|PRIVILEGE_TYPE|IS_"
     "GRANTABLE",
     "ssssssnnss"},
    {DSI_FOREIGN_KEYS_METADATA,
     "PKTABLE_CAT|PKTABLE_SCHEM|PKTABLE_NAME|PKCOLUMN_NAME|FKTABLE_CAT|FKTABLE_SCHEM|FKTABLE_NAME|FKCOLUMN_NAME|KEY_"
     "SEQ|UPDATE_RULE|DELETE_RULE|FK_NAME|PK_NAME|DEFERRABILITY",
     "PKTABLE_QUALIFIER|PKTABLE_OWNER|PKTABLE_NAME|PKCOLUMN_NAME|FKTABLE_QUALIFIER|FKTABLE_OWNER|FKTABLE_NAME|FKCOLUMN_"
     "NAME|KEY_SEQ|UPDATE_RULE|DELETE_RULE|FK_NAME|PK_NAME|DEFERRABILITY",
     "ssssssssssssss",
     "PK_TABLE_CATALOG|PK_TABLE_SCHEMA|PK_TABLE_NAME|PK_COLUMN_NAME|PK_COLUMN_GUID|PK_COLUMN_PROPID|FK_TABLE_CATALOG|"
     "FK_TABLE_SCHEMA|FK_TABLE_NAME|FK_COLUMN_NAME|FK_COLUMN_GUID|FK_COLUMN_PROPID|ORDINAL|UPDATE_RULE|DELETE_RULE|PK_"
     "NAME|FK_NAME|DEFERRABILITY",
     "ssssnnssssnnssssss"},
    {DSI_PRIMARY_KEYS_METADATA, "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|COLUMN_NAME|KEY_SEQ|PK_NAME",
     "TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|COLUMN_NAME|KEY_SEQ|PK_NAME", "ssssss",
     "TABLE_CATALOG|TABLE_SCHEMA|TABLE_NAME|COLUMN_NAME|TABLE_GUID|COLUMN_PROPID|ORDINAL|PK_NAME", "ssssnnss"},
    {DSI_SPECIAL_COLUMNS_METADATA,
     "SCOPE|COLUMN_NAME|DATA_TYPE|TYPE_NAME|COLUMN_SIZE|BUFFER_LENGTH|DECIMAL_DIGITS|PSEUDO_COLUMN",
     "SCOPE|COLUMN_NAME|DATA_TYPE|TYPE_NAME|PRECISION|LENGTH|SCALE|PSEUDO_COLUMN", "ssssssss", "", ""},
    {DSI_STATISTICS_METADATA,
     "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|NON_UNIQUE|INDEX_QUALIFIER|INDEX_NAME|TYPE|ORDINAL_POSITION|COLUMN_NAME|ASC_OR_"
     "DESC|CARDINALITY|PAGES|FILTER_CONDITION",
     "TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|NON_UNIQUE|INDEX_QUALIFIER|INDEX_NAME|TYPE|SEQ_IN_INDEX|COLUMN_NAME|"
     "COLLATION|CARDINALITY|PAGES|FILTER_CONDITION",
     "sssssssssssss", "", ""},
    {DSI_PROCEDURES_METADATA,
     "PROCEDURE_CAT|PROCEDURE_SCHEM|PROCEDURE_NAME|NUM_INPUT_PARAMS|NUM_OUTPUT_PARAMS|NUM_RESULT_SETS|REMARKS|"
     "PROCEDURE_TYPE",
     "PROCEDURE_QUALIFIER|PROCEDURE_OWNER|PROCEDURE_NAME|NUM_INPUT_PARAMS|NUM_OUTPUT_PARAMS|NUM_RESULT_SETS|REMARKS|"
     "PROCEDURE_TYPE",
     "ssssssss",
     "PROCEDURE_CATALOG|PROCEDURE_SCHEMA|PROCEDURE_NAME|PROCEDURE_TYPE|PROCEDURE_DEFINITION|DESCRIPTION|DATE_CREATED|"
     "DATE_MODIFIED",
     "ssssnsnn"},
    {DSI_PROCEDURE_COLUMNS_METADATA,
     "PROCEDURE_CAT|PROCEDURE_SCHEM|PROCEDURE_NAME|COLUMN_NAME|COLUMN_TYPE|DATA_TYPE|TYPE_NAME|COLUMN_SIZE|BUFFER_"
     "LENGTH|DECIMAL_DIGITS|NUM_PREC_RADIX|NULLABLE|REMARKS|COLUMN_DEF|SQL_DATA_TYPE|SQL_DATETIME_SUB|CHAR_OCTET_"
     "LENGTH|ORDINAL_POSITION|IS_NULLABLE|IS RESULT SET COLUMN|USER_DATA_TYPE",
     "PROCEDURE_QUALIFIER|PROCEDURE_OWNER|PROCEDURE_NAME|COLUMN_NAME|COLUMN_TYPE|DATA_TYPE|TYPE_NAME|PRECISION|LENGTH|"
     "SCALE|RADIX|NULLABLE|REMARKS|COLUMN_DEF|SQL_DATA_TYPE|SQL_DATETIME_SUB|CHAR_OCTET_LENGTH|SEQ_IN_INDEX|IS_"
     "NULLABLE|IS RESULT SET COLUMN|USER_DATA_TYPE",
     "sssssssssssssssssssss",
     "PROCEDURE_CATALOG|PROCEDURE_SCHEMA|PROCEDURE_NAME|COLUMN_NAME|TABLE_GUID|COLUMN_PROPID|ROWSET_NUMBER|ORDINAL_"
     "POSITION|IS_NULLABLE|DATA_TYPE|TYPE_GUID|CHARACTER_MAXIMUM_LENGTH|CHARACTER_OCTET_LENGTH|NUMERIC_PRECISION|"
     "NUMERIC_SCALE|DESCRIPTION|UNSIGNED_ATTRIBUTE",
     "ssssnnnsssnnsnnss"},
    {DSI_TYPE_INFO_METADATA,
     "TYPE_NAME|DATA_TYPE|COLUMN_SIZE|LITERAL_PREFIX|LITERAL_SUFFIX|CREATE_PARAMS|NULLABLE|CASE_SENSITIVE|SEARCHABLE|"
     "UNSIGNED_ATTRIBUTE|FIXED_PREC_SCALE|AUTO_UNIQUE_VALUE|LOCAL_TYPE_NAME|MINIMUM_SCALE|MAXIMUM_SCALE|SQL_DATA_TYPE|"
     "SQL_DATETIME_SUB|NUM_PREC_RADIX|INTERVAL_PRECISION|USER_DATA_TYPE",
     "TYPE_NAME|DATA_TYPE|PRECISION|LITERAL_PREFIX|LITERAL_SUFFIX|CREATE_PARAMS|NULLABLE|CASE_SENSITIVE|SEARCHABLE|"
     "UNSIGNED_ATTRIBUTE|MONEY|AUTO_INCREMENT|LOCAL_TYPE_NAME|MINIMUM_SCALE|MAXIMUM_SCALE|SQL_DATA_TYPE|SQL_DATETIME_"
     "SUB|RADIX|INTERVAL_PRECISION|USER_DATA_TYPE",
     "ssssssssssssssssssss",
     "TYPE_NAME|DATA_TYPE|COLUMN_SIZE|LITERAL_PREFIX|LITERAL_SUFFIX|CREATE_PARAMS|NULLABLE|CASE_SENSITIVE|SEARCHABLE|"
     "UNSIGNED_ATTRIBUTE|FIXED_PREC_SCALE|AUTO_UNIQUE_VALUE|LOCAL_TYPE_NAME|MINIMUM_SCALE|MAXIMUM_SCALE|TABLE_GUID|"
     "TYPELIB|VERSION|IS_LONG|BEST_MATCH|IS_FIXEDLENGTH",
     "sssssssssssssssnnnsss"},
    {DSI_CATALOG_SCHEMA_METADATA, "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|TABLE_TYPE|REMARKS",
     "TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|TABLE_TYPE|REMARKS", "ssnnn",
     "CATALOG_NAME|SCHEMA_NAME|SCHEMA_OWNER|DEFAULT_CHARACTER_SET_CATALOG|DEFAULT_CHARACTER_SET_SCHEMA|DEFAULT_"
     "CHARACTER_SET_NAME",
     "ssnnnn"},
    {DSI_FUNCTIONS_JDBC4_METADATA, "TABLE_CAT|TABLE_SCHEM|PROCEDURE_NAME|REMARKS|PROCEDURE_TYPE|SPECIFIC_NAME",
     "TABLE_CAT|TABLE_SCHEM|PROCEDURE_NAME|REMARKS|PROCEDURE_TYPE|SPECIFIC_NAME", "ssssss", "", ""},
    {DSI_FUNCTION_COLUMNS_JDBC4_METADATA,
     "TABLE_CAT|TABLE_SCHEM|PROCEDURE_NAME|COLUMN_NAME|COLUMN_TYPE|DATA_TYPE|TYPE_NAME|COLUMN_SIZE|BUFFER_LENGTH|"
     "DECIMAL_DIGITS|NUM_PREC_RADIX|NULLABLE|REMARKS|CHAR_OCTET_LENGTH|ORDINAL_POSITION|IS_NULLABLE|SPECIFIC_NAME|USER_"
     "DATA_TYPE",
     "TABLE_CAT|TABLE_SCHEM|PROCEDURE_NAME|COLUMN_NAME|COLUMN_TYPE|DATA_TYPE|TYPE_NAME|COLUMN_SIZE|BUFFER_LENGTH|"
     "DECIMAL_DIGITS|NUM_PREC_RADIX|NULLABLE|REMARKS|CHAR_OCTET_LENGTH|ORDINAL_POSITION|IS_NULLABLE|SPECIFIC_NAME|USER_"
     "DATA_TYPE",
     "ssssssssssssssssss", "", ""},
    {DSI_PSEUDO_COLUMNS_JDBC41_METADATA,
     "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|COLUMN_NAME|DATA_TYPE|COLUMN_SIZE|DECIMAL_DIGITS|NUM_PREC_RADIX|COLUMN_USAGE|"
     "REMARKS|CHAR_OCTET_LENGTH|IS_NULLABLE",
     "TABLE_CAT|TABLE_SCHEM|TABLE_NAME|COLUMN_NAME|DATA_TYPE|COLUMN_SIZE|DECIMAL_DIGITS|NUM_PREC_RADIX|COLUMN_USAGE|"
     "REMARKS|CHAR_OCTET_LENGTH|IS_NULLABLE",
     "ssssssssssss", "", ""},
};

std::string Join(const std::vector<DSIOutputMetadataColumn*>& in_columns)
{
    std::string names;
    for (DSIOutputMetadataColumn* column : in_columns)
    {
        tavro_wstring name;
        column->GetName(name);
        names += (names.empty() ? "" : "|") + name.GetAsUTF8();
    }
    return names;
}

std::string Values(const std::vector<DSIOutputMetadataColumn*>& in_columns)
{
    std::string values;
    for (DSIOutputMetadataColumn* column : in_columns)
    {
        values += (DSI_NULL_DERIVED_COLUMN == column->GetDerivedColumnID()) ? "n" : "s";
    }
    return values;
}

// The columns a test makes, freed with it.
class ColumnList
{
public:
    ~ColumnList() { Clear(); }
    void Clear()
    {
        for (DSIOutputMetadataColumn* column : m_columns)
        {
            AutoPtr<DSIOutputMetadataColumn> owned(column);
        }
        m_columns.clear();
    }
    std::vector<DSIOutputMetadataColumn*>& Get() { return m_columns; }

private:
    std::vector<DSIOutputMetadataColumn*> m_columns;
};

// A source that replaces metadata of the tags it is given.
class OverridingSource : public DSIMetadataSource
{
public:
    OverridingSource(SqlTypeMetadataFactory& in_factory) : DSIMetadataSource({}), m_factory(in_factory) {}

    bool GetMetadata(DSIOutputMetadataColumnTag, SqlData*, int64_t, int64_t) override { return false; }
    bool Move(DSIDirection, int64_t) override { return false; }

    void GetOverriddenColumnMetadata(DSIOverriddenTypeMetadata& io_types,
                                     DSIOverriddenColumnMetadata& io_columns) const override
    {
        for (DSIOutputMetadataColumnTag tag : m_typeTags)
        {
            io_types.TakeOwnership(tag, m_factory.CreateNewSqlTypeMetadata(SQL_BIGINT).Detach());
        }
        for (DSIOutputMetadataColumnTag tag : m_columnTags)
        {
            AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata());
            metadata->m_name = L"RENAMED";
            io_columns.TakeOwnership(tag, metadata.Detach());
        }
    }

    std::vector<DSIOutputMetadataColumnTag> m_typeTags;
    std::vector<DSIOutputMetadataColumnTag> m_columnTags;

private:
    SqlTypeMetadataFactory& m_factory;
};

class CatalogColumnsTest : public ::testing::Test
{
protected:
    CatalogColumnsTest() : m_statement(m_connection), m_helper(m_connection) {}

    AutoPtr<DSIOutputMetadataColumn> Make(int32_t in_tag, DSIMetadataTableID in_tableId = DSI_COLUMNS_METADATA,
                                          bool in_isOLEDB = false, bool in_isODBC3 = true)
    {
        return DSIOutputMetadataColumnFactory::CreateDSIMetadataColumn(
            &m_statement, in_tableId, static_cast<DSIOutputMetadataColumnTag>(in_tag), DSI_NOT_DERIVED_COLUMN, m_helper,
            in_isOLEDB, in_isODBC3);
    }

    std::vector<DSIOutputMetadataColumn*>& Populate(int32_t in_tableId, bool in_isOLEDB, bool in_isODBC3,
                                                    const DSIMetadataSource* in_source = nullptr)
    {
        m_columns.Clear();
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
            &m_statement, static_cast<DSIMetadataTableID>(in_tableId), in_isOLEDB, in_isODBC3, m_columns.Get(),
            in_source);
        return m_columns.Get();
    }

    PropertyConnection m_connection;
    ChildStatement m_statement;
    CatalogFunctionHelper m_helper;
    ColumnList m_columns;
};

std::string Name(IColumn& in_column)
{
    tavro_wstring name;
    in_column.GetName(name);
    return name.GetAsUTF8();
}

std::string RaisedParameter(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        return e.GetMessageKeyOrText().GetAsUTF8() + " " + e.GetMessageParams().at(0).GetAsUTF8();
    }
    return "<nothing raised>";
}

} // namespace

TEST_F(CatalogColumnsTest, EveryCatalogFunctionHasItsColumnsInOrder)
{
    for (const ExpectedList& expected : EXPECTED_LISTS)
    {
        SCOPED_TRACE(expected.tableId);
        EXPECT_EQ(expected.odbc3Names, Join(Populate(expected.tableId, false, true)));
        EXPECT_EQ(expected.odbcValues, Values(m_columns.Get()));
        EXPECT_EQ(expected.odbc2Names, Join(Populate(expected.tableId, false, false)));
        EXPECT_EQ(expected.odbcValues, Values(m_columns.Get()));
        if (*expected.oledbNames)
        {
            // The OLE DB forms are named in ODBC 3 fashion whatever the
            // application's version.
            EXPECT_EQ(expected.oledbNames, Join(Populate(expected.tableId, true, false)));
            EXPECT_EQ(expected.oledbValues, Values(m_columns.Get()));
        }
    }
}

TEST_F(CatalogColumnsTest, SingleFormListsPassTheFlagsThrough)
{
    EXPECT_EQ("TABLE_CATALOG|TABLE_SCHEMA|TABLE_NAME|TABLE_TYPE|DESCRIPTION",
              Join(Populate(DSI_TABLE_TYPE_METADATA, true, true)));
    EXPECT_EQ("SCOPE|COLUMN_NAME|DATA_TYPE|TYPE_NAME|PRECISION|LENGTH|SCALE|PSEUDO_COLUMN",
              Join(Populate(DSI_SPECIAL_COLUMNS_METADATA, true, false)));
    EXPECT_EQ(
        "TABLE_CATALOG|TABLE_SCHEMA|TABLE_NAME|NON_UNIQUE|INDEX_QUALIFIER|INDEX_NAME|TYPE|SEQ_IN_INDEX|COLUMN_NAME|"
        "COLLATION|CARDINALITY|PAGES|FILTER_CONDITION",
        Join(Populate(DSI_STATISTICS_METADATA, true, false)));
    // The lists of the JDBC shapes ignore both flags.
    EXPECT_EQ("TABLE_CAT|TABLE_SCHEM|PROCEDURE_NAME|REMARKS|PROCEDURE_TYPE|SPECIFIC_NAME",
              Join(Populate(DSI_FUNCTIONS_JDBC4_METADATA, true, false)));
}

TEST_F(CatalogColumnsTest, UnknownCatalogFunctionIsRefusedAndTheListUntouched)
{
    std::vector<DSIOutputMetadataColumn*>& columns = Populate(DSI_PRIMARY_KEYS_METADATA, false, true);
    EXPECT_EQ("InvalidMetadataTableID 18", RaisedParameter([&] {
                  DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
                      &m_statement, static_cast<DSIMetadataTableID>(18), false, true, columns, nullptr);
              }));
    EXPECT_EQ("InvalidMetadataTableID -1", RaisedParameter([&] {
                  DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
                      &m_statement, static_cast<DSIMetadataTableID>(-1), false, true, columns, nullptr);
              }));
    EXPECT_EQ(6u, columns.size());

    // A second list is appended after the columns already there.
    DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(&m_statement, DSI_TABLE_TYPE_METADATA, false,
                                                                        true, columns, nullptr);
    EXPECT_EQ(11u, columns.size());
    EXPECT_EQ("PK_NAME", Name(*columns[5]));
    EXPECT_EQ("TABLE_CAT", Name(*columns[6]));
}

TEST_F(CatalogColumnsTest, HelperSizesComeFromTheTagAndTheConnection)
{
    EXPECT_EQ(1024, m_helper.GetColumnSize(DSI_TABLE_NAME_COLUMN_TAG, DSI_TABLE_METADATA));
    m_connection.SetUInt16Property(DSI_CONN_MAX_TABLE_NAME_LEN, 0);
    EXPECT_EQ(1024, m_helper.GetColumnSize(DSI_TABLE_NAME_COLUMN_TAG, DSI_TABLE_METADATA));
    m_connection.SetUInt16Property(DSI_CONN_MAX_TABLE_NAME_LEN, 64);
    EXPECT_EQ(64, m_helper.GetColumnSize(DSI_FK_TABLE_NAME_COLUMN_TAG, DSI_FOREIGN_KEYS_METADATA));
    m_connection.SetUInt16Property(DSI_CONN_MAX_IDENTIFIER_LEN, 30);
    EXPECT_EQ(30, m_helper.GetColumnSize(DSI_INDEX_QUALIFIER_COLUMN_TAG, DSI_STATISTICS_METADATA));

    EXPECT_EQ(1, m_helper.GetColumnSize(DSI_ASC_OR_DESC_COLUMN_TAG, DSI_STATISTICS_METADATA));
    EXPECT_EQ(0, m_helper.GetColumnSize(DSI_DATA_TYPE_COLUMN_TAG, DSI_COLUMNS_METADATA));
    EXPECT_EQ(254, m_helper.GetColumnSize(DSI_REMARKS_COLUMN_TAG, DSI_TABLE_METADATA));
    EXPECT_EQ(4000, m_helper.GetColumnSize(DSI_COLUMN_DEF_COLUMN_TAG, DSI_COLUMNS_METADATA));
    EXPECT_EQ(3, m_helper.GetColumnSize(DSI_IS_GRANTABLE_COLUMN_TAG, DSI_TABLE_PRIVILEGES_METADATA));
    EXPECT_EQ("InvalidColumnTag 67", RaisedParameter([&] {
                  m_helper.GetColumnSize(DSI_IDENTIFIER_TYPE_COLUMN_TAG, DSI_SPECIAL_COLUMNS_METADATA);
              }));
}

TEST_F(CatalogColumnsTest, TagsThatNameNoColumnAreRefused)
{
    for (int32_t tag : {51, 52, 67, 68, 69, 70, 74, 112, -1})
    {
        EXPECT_EQ("InvalidColumnTag " + std::to_string(tag), RaisedParameter([&] { Make(tag); }));
    }
}

TEST_F(CatalogColumnsTest, ColumnsCarryTypeNullabilityAndFixedProperties)
{
    AutoPtr<DSIOutputMetadataColumn> tableName = Make(DSI_TABLE_NAME_COLUMN_TAG, DSI_TABLE_METADATA);
    EXPECT_EQ(DSI_NULLABLE, tableName->IsNullable());
    EXPECT_EQ(SQL_WVARCHAR, tableName->GetMetadata()->GetSqlType());
    EXPECT_EQ(1024u, tableName->GetColumnSize());
    EXPECT_EQ(1024u, tableName->GetMetadata()->GetLengthOrIntervalPrecision());
    EXPECT_EQ(DSI_NO_NULLS, Make(DSI_TABLE_NAME_COLUMN_TAG, DSI_COLUMNS_METADATA)->IsNullable());
    EXPECT_EQ(DSI_NO_NULLS, Make(DSI_TABLE_NAME_COLUMN_TAG, DSI_CATALOG_METADATA)->IsNullable());

    DSIColumnMetadata& fixed = *tableName->GetColumnMetadata();
    EXPECT_EQ(tavro_wstring(L"TABLE_NAME"), fixed.m_label);
    EXPECT_FALSE(fixed.m_unnamed);
    EXPECT_EQ(DSI_PRED_NONE, fixed.m_searchable);
    EXPECT_EQ(DSI_READ_ONLY, fixed.m_updatable);
    EXPECT_TRUE(fixed.m_catalogName.IsEmpty());

    for (int32_t tag : {47, 102, 103, 104, 105, 106})
    {
        AutoPtr<DSIOutputMetadataColumn> column = Make(tag, DSI_TYPE_INFO_METADATA, true);
        EXPECT_EQ(SQL_WCHAR, column->GetMetadata()->GetSqlType()) << tag;
        EXPECT_EQ(m_helper.GetColumnSize(static_cast<DSIOutputMetadataColumnTag>(tag), DSI_TYPE_INFO_METADATA),
                  column->GetMetadata()->GetLengthOrIntervalPrecision())
            << tag;
    }

    AutoPtr<DSIOutputMetadataColumn> maximumLength = Make(DSI_CHARACTER_MAXIMUM_LENGTH_COLUMN_TAG);
    EXPECT_EQ(SQL_INTEGER, maximumLength->GetMetadata()->GetSqlType());
    EXPECT_TRUE(maximumLength->GetMetadata()->IsUnsigned());
    EXPECT_EQ(128u, maximumLength->GetColumnMetadata()->m_charOrBinaryLength);
    AutoPtr<DSIOutputMetadataColumn> nullableFlag = Make(DSI_IS_NULLABLE_FLAG_COLUMN_TAG);
    EXPECT_EQ(SQL_BIT, nullableFlag->GetMetadata()->GetSqlType());
    EXPECT_EQ(254u, nullableFlag->GetColumnMetadata()->m_charOrBinaryLength);
    EXPECT_EQ(0u, Make(DSI_DATA_TYPE_COLUMN_TAG)->GetColumnMetadata()->m_charOrBinaryLength);

    EXPECT_EQ(SQL_TYPE_TIMESTAMP, Make(DSI_DATE_CREATED_COLUMN_TAG)->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_GUID, Make(DSI_GUID_COLUMN_TAG)->GetMetadata()->GetSqlType());
    EXPECT_TRUE(Make(DSI_USER_DATA_TYPE_COLUMN_TAG)->GetMetadata()->IsUnsigned());
}

TEST_F(CatalogColumnsTest, NamesFollowTheCatalogFunctionAndTheClient)
{
    EXPECT_EQ("IS RESULT SET COLUMN", Name(*Make(DSI_IS_RESULT_SET_COLUMN_COLUMN_TAG)));
    EXPECT_EQ("TABLE_GUID", Name(*Make(DSI_GUID_COLUMN_TAG, DSI_TYPE_INFO_METADATA)));
    EXPECT_EQ("TABLE_PROPID", Name(*Make(DSI_PROPID_COLUMN_TAG, DSI_TABLE_METADATA)));
    EXPECT_EQ("COLUMN_PROPID", Name(*Make(DSI_PROPID_COLUMN_TAG, DSI_COLUMNS_METADATA)));
    EXPECT_EQ("CATALOG_NAME", Name(*Make(DSI_CATALOG_NAME_COLUMN_TAG, DSI_CATALOG_SCHEMA_METADATA, true)));
    EXPECT_EQ("TABLE_CAT", Name(*Make(DSI_CATALOG_NAME_COLUMN_TAG, DSI_CATALOG_SCHEMA_METADATA, false)));
    EXPECT_EQ("PROCEDURE_CATALOG", Name(*Make(DSI_CATALOG_NAME_COLUMN_TAG, DSI_PROCEDURES_METADATA, true, false)));
    // The ODBC 2 names hold for OLE DB clients too where no OLE DB name exists.
    for (int32_t tag : {17, 18, 19, 20, 26, 47, 59, 60})
    {
        EXPECT_NE(Name(*Make(tag, DSI_COLUMNS_METADATA, true, true)),
                  Name(*Make(tag, DSI_COLUMNS_METADATA, true, false)))
            << tag;
    }
}

TEST_F(CatalogColumnsTest, NullDerivedColumnIsLikeASourcedOne)
{
    AutoPtr<DSIOutputMetadataColumn> sourced = Make(DSI_REMARKS_COLUMN_TAG);
    AutoPtr<DSIOutputMetadataColumn> nulled = DSIOutputMetadataColumnFactory::CreateDSIMetadataColumn(
        &m_statement, DSI_COLUMNS_METADATA, DSI_REMARKS_COLUMN_TAG, DSI_NULL_DERIVED_COLUMN, m_helper, false, true);
    EXPECT_EQ(DSI_NULL_DERIVED_COLUMN, nulled->GetDerivedColumnID());
    EXPECT_EQ(DSI_REMARKS_COLUMN_TAG, nulled->GetOutputColumnTag());
    EXPECT_TRUE(*sourced->GetColumnMetadata() == *nulled->GetColumnMetadata());
    EXPECT_EQ(sourced->GetMetadata()->GetSqlType(), nulled->GetMetadata()->GetSqlType());
}

TEST_F(CatalogColumnsTest, ReplaceMetadataSwapsOnlyThePartsGiven)
{
    AutoPtr<DSIOutputMetadataColumn> column = Make(DSI_REMARKS_COLUMN_TAG);
    SqlTypeMetadata* type = column->GetMetadata();
    DSIColumnMetadata* metadata = column->GetColumnMetadata();
    AutoPtr<SqlTypeMetadata> noType;
    AutoPtr<DSIColumnMetadata> noMetadata;
    column->ReplaceMetadata(noType, noMetadata);
    EXPECT_EQ(type, column->GetMetadata());
    EXPECT_EQ(metadata, column->GetColumnMetadata());

    AutoPtr<SqlTypeMetadata> replacement =
        m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_BIGINT);
    SqlTypeMetadata* replacementPointer = replacement.Get();
    column->ReplaceMetadata(replacement, noMetadata);
    EXPECT_EQ(replacementPointer, column->GetMetadata());
    EXPECT_EQ(type, replacement.Get());
    EXPECT_EQ(metadata, column->GetColumnMetadata());
}

TEST_F(CatalogColumnsTest, SourceOverridesApplyByTagToTheWholeList)
{
    OverridingSource source(*m_connection.GetSqlTypeMetadataFactory());
    source.m_typeTags = {DSI_TABLE_NAME_COLUMN_TAG, DSI_PROCEDURE_NAME_COLUMN_TAG};
    source.m_columnTags = {DSI_REMARKS_COLUMN_TAG};

    std::vector<DSIOutputMetadataColumn*>& columns = Populate(DSI_CATALOG_METADATA, false, true);
    DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(&m_statement, DSI_TABLE_METADATA, false, true,
                                                                        columns, m_helper, &source);
    ASSERT_EQ(10u, columns.size());
    // Only the first column of a tag takes its replacement; the earlier list
    // is included.
    EXPECT_EQ(SQL_BIGINT, columns[2]->GetMetadata()->GetSqlType());
    EXPECT_EQ("TABLE_NAME", Name(*columns[2]));
    EXPECT_EQ(SQL_WVARCHAR, columns[7]->GetMetadata()->GetSqlType());
    EXPECT_EQ("RENAMED", Name(*columns[4]));
    EXPECT_EQ("REMARKS", Name(*columns[9]));
}
