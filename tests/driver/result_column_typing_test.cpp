// Result column typing as tables: Hive type names under the settings that
// steer them, the statement-kind test, the LIMIT 0 name clean-up, the
// declaration checks, the engine-prepared columns named after their table,
// and the statement texts the driver generates.
#include "hive_client_testing.h"
#include "typed_data_singletons.h"

#include "driver/HiveClient/DruneHiveResultSetUtilities.h"
#include "driver/SQLizer/DruneSQLizer.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <sqlext.h>

using namespace FerrowTest;
using Tavro::Drune::DruneHiveResultSetUtilities;
using Tavro::Drune::DruneSettings;
using Tavro::Drune::DruneSQLizer;

namespace {

size_t CountWarnings(const FakeLogger& in_log, const std::string& in_text)
{
    size_t count = 0;
    for (const auto& record : in_log.Records())
    {
        count += "LogWarning" == record.operation && in_text == record.text ? 1 : 0;
    }
    return count;
}

class ColumnTypingTest : public ::testing::Test
{
protected:
    ColumnTypingTest() : m_settings(&m_lock, &m_lock, &m_lock) {}

    TypedDataSingletons m_singletons;
    Tavro::Support::CriticalSection m_lock;
    DruneSettings m_settings;
    FakeLogger m_log{Tavro::Support::LOG_OFF};
};

struct TypeNameCase
{
    const char* typeName;
    bool unicode;
    int32_t odbcVersion;
    int32_t hiveLevel;
    int16_t sqlType;
    uint64_t length;
    int16_t precision; // -1: not checked
    int16_t scale;     // -1: not checked
    const char* name;
};

TEST_F(ColumnTypingTest, TypeNamesBecomeColumnsAsTheSettingsSay)
{
    m_settings.m_decimalColumnScale = 7;
    m_settings.m_defaultStringColumnLength = 300;
    m_settings.m_binaryColumnLength = 999;
    const TypeNameCase cases[] = {
        {"VARCHAR(100)", false, 3, 4, SQL_VARCHAR, 100, -1, -1, "VARCHAR"},
        {"VARCHAR(100)", true, 3, 4, SQL_WVARCHAR, 100, -1, -1, "VARCHAR"},
        {"varchar", false, 3, 4, SQL_VARCHAR, 300, -1, -1, "VARCHAR"},
        {"char", false, 3, 4, SQL_CHAR, 255, -1, -1, "CHAR"},
        {"char(abc)", false, 3, 4, SQL_CHAR, 255, -1, -1, "CHAR"},
        {"char(10)", true, 3, 3, SQL_WCHAR, 10, -1, -1, "CHAR"},
        {"string", false, 3, 4, SQL_VARCHAR, 300, -1, -1, "STRING"},
        {"string", true, 3, 4, SQL_WVARCHAR, 300, -1, -1, "STRING"},
        {"array<int>", false, 3, 4, SQL_VARCHAR, 300, -1, -1, "STRING"},
        {"map<string,int>", false, 3, 4, SQL_VARCHAR, 300, -1, -1, "STRING"},
        {"struct<a:int>", false, 3, 4, SQL_VARCHAR, 300, -1, -1, "STRING"},
        {"binary", false, 3, 4, SQL_VARBINARY, 999, -1, -1, "BINARY"},
        {"decimal(10,2)", false, 3, 4, SQL_DECIMAL, 10, 10, 2, "DECIMAL"},
        {"decimal(10,2)", false, 3, 3, SQL_DECIMAL, 0, 38, 7, "DECIMAL"},
        {"decimal", false, 3, 4, SQL_DECIMAL, 38, 38, 7, "DECIMAL"},
        {"decimal(10)", false, 3, 4, SQL_DECIMAL, 38, 38, 7, "DECIMAL"},
        {"decimal(12,x)", false, 3, 4, SQL_DECIMAL, 12, 12, 7, "DECIMAL"},
        {"timestamp", false, 2, 4, SQL_TIMESTAMP, 0, -1, -1, "TIMESTAMP"},
        {"timestamp", false, 3, 4, SQL_TYPE_TIMESTAMP, 0, -1, -1, "TIMESTAMP"},
        {"date", false, 3, 4, SQL_TYPE_DATE, 0, -1, -1, "DATE"},
        {"date", false, 2, 4, SQL_DATE, 0, -1, -1, "DATE"},
        {"Interval_Day_Time", false, 3, 4, SQL_INTERVAL_DAY_TO_SECOND, 9, 9, -1, "INTERVAL_DAY_TIME_TYPE"},
        {"interval_year_month", false, 3, 4, SQL_INTERVAL_YEAR_TO_MONTH, 9, 9, -1, "INTERVAL_YEAR_MONTH_TYPE"},
        // Spark's ANSI interval names, each with its own fields.
        {"INTERVAL YEAR", false, 3, 4, SQL_INTERVAL_YEAR, 9, 9, -1, "INTERVAL_YEAR_MONTH_TYPE"},
        {"interval month", false, 3, 4, SQL_INTERVAL_MONTH, 9, 9, -1, "INTERVAL_YEAR_MONTH_TYPE"},
        {"INTERVAL YEAR TO MONTH", false, 3, 4, SQL_INTERVAL_YEAR_TO_MONTH, 9, 9, -1, "INTERVAL_YEAR_MONTH_TYPE"},
        {"INTERVAL DAY", false, 3, 4, SQL_INTERVAL_DAY, 9, 9, -1, "INTERVAL_DAY_TIME_TYPE"},
        {"INTERVAL HOUR", false, 3, 4, SQL_INTERVAL_HOUR, 9, 9, -1, "INTERVAL_DAY_TIME_TYPE"},
        {"Interval Minute", false, 3, 4, SQL_INTERVAL_MINUTE, 9, 9, -1, "INTERVAL_DAY_TIME_TYPE"},
        {"INTERVAL SECOND", false, 3, 4, SQL_INTERVAL_SECOND, 9, 9, -1, "INTERVAL_DAY_TIME_TYPE"},
        {"INTERVAL  DAY TO\tHOUR", false, 3, 4, SQL_INTERVAL_DAY_TO_HOUR, 9, 9, -1, "INTERVAL_DAY_TIME_TYPE"},
        {"INTERVAL DAY TO MINUTE", false, 3, 4, SQL_INTERVAL_DAY_TO_MINUTE, 9, 9, -1, "INTERVAL_DAY_TIME_TYPE"},
        {"INTERVAL DAY TO SECOND", false, 3, 4, SQL_INTERVAL_DAY_TO_SECOND, 9, 9, -1, "INTERVAL_DAY_TIME_TYPE"},
        {"interval hour to minute", false, 3, 4, SQL_INTERVAL_HOUR_TO_MINUTE, 9, 9, -1, "INTERVAL_DAY_TIME_TYPE"},
        {"INTERVAL HOUR TO SECOND", false, 3, 4, SQL_INTERVAL_HOUR_TO_SECOND, 9, 9, -1, "INTERVAL_DAY_TIME_TYPE"},
        {"INTERVAL MINUTE TO SECOND", false, 3, 4, SQL_INTERVAL_MINUTE_TO_SECOND, 9, 9, -1, "INTERVAL_DAY_TIME_TYPE"},
        // Not an interval of known fields: text.
        {"INTERVAL", false, 3, 4, SQL_VARCHAR, 300, -1, -1, "STRING"},
        {"INTERVAL MONTH TO YEAR", false, 3, 4, SQL_VARCHAR, 300, -1, -1, "STRING"},
        {"float", false, 3, 4, SQL_REAL, 7, 7, -1, "FLOAT"},
        {"double", false, 3, 4, SQL_DOUBLE, 15, 15, -1, "DOUBLE"},
        {"BOOLEAN", false, 3, 4, SQL_BIT, 0, -1, -1, "BOOLEAN"},
        {"tinyint", false, 3, 4, SQL_TINYINT, 0, -1, -1, "TINYINT"},
        {"bigint", false, 3, 4, SQL_BIGINT, 0, -1, -1, "BIGINT"},
        {"int", false, 3, 4, SQL_INTEGER, 0, -1, -1, "INT"},
    };
    for (const TypeNameCase& one : cases)
    {
        m_settings.m_useUnicodeSqlCharacterTypes = one.unicode;
        m_settings.m_odbcVersion = one.odbcVersion;
        m_settings.m_hiveVersionClass = one.hiveLevel;
        auto column =
            DruneHiveResultSetUtilities::CreateSelectColumn("SPARK", "db", "t", "c", one.typeName, m_log, m_settings);
        Tavro::Support::SqlTypeMetadata& type = *column->GetMetadata();
        const std::string what = std::string(one.typeName) + " level " + std::to_string(one.hiveLevel) + " odbc " +
                                 std::to_string(one.odbcVersion);
        EXPECT_EQ(one.sqlType, type.GetSqlType()) << what;
        if (0 != one.length)
        {
            EXPECT_EQ(one.length, type.GetLengthOrIntervalPrecision()) << what;
        }
        if (-1 != one.precision)
        {
            EXPECT_EQ(one.precision, type.GetPrecision()) << what;
        }
        if (-1 != one.scale)
        {
            EXPECT_EQ(one.scale, type.GetScale()) << what;
        }
        EXPECT_EQ(one.name, type.GetTypeName().GetAsUTF8()) << what;
        EXPECT_EQ(one.name, type.GetLocalTypeName().GetAsUTF8()) << what;
        Tavro::Support::tavro_wstring label;
        column->GetLabel(label);
        EXPECT_EQ("c", label.GetAsUTF8());
        EXPECT_EQ(Tavro::DSI::DSI_NULLABLE, column->IsNullable());
    }
}

TEST_F(ColumnTypingTest, IntervalsAndCharactersGetTheirSizes)
{
    m_settings.m_hiveVersionClass = 4;
    auto dayTime =
        DruneHiveResultSetUtilities::CreateSelectColumn("", "", "", "c", "interval_day_time", m_log, m_settings);
    EXPECT_EQ(25u, dayTime->GetMetadata()->GetStoredColumnSize());
    EXPECT_EQ(26u, dayTime->GetMetadata()->GetStoredDisplaySize());
    auto yearMonth =
        DruneHiveResultSetUtilities::CreateSelectColumn("", "", "", "c", "interval_year_month", m_log, m_settings);
    EXPECT_EQ(12u, yearMonth->GetMetadata()->GetStoredColumnSize());
    EXPECT_EQ(13u, yearMonth->GetMetadata()->GetStoredDisplaySize());
    auto text = DruneHiveResultSetUtilities::CreateSelectColumn("", "", "", "c", "varchar(64)", m_log, m_settings);
    EXPECT_TRUE(text->IsCaseSensitive());
    EXPECT_EQ(64u, text->GetColumnMetadata()->m_charOrBinaryLength);
    EXPECT_EQ(Tavro::DSI::DSI_PRED_SEARCHABLE, text->GetSearchable());
    EXPECT_EQ(Tavro::Support::ENC_UTF_8, text->GetMetadata()->GetEncoding());
    m_settings.m_updatableColumns = false;
    auto readOnly = DruneHiveResultSetUtilities::CreateSelectColumn("", "", "", "c", "int", m_log, m_settings);
    EXPECT_EQ(Tavro::DSI::DSI_READ_ONLY, readOnly->GetUpdatable());
}

TEST_F(ColumnTypingTest, ANegativeDecimalPrecisionIsRefusedByTheTypeMetadata)
{
    m_settings.m_hiveVersionClass = 4;
    EXPECT_THROW(DruneHiveResultSetUtilities::CreateSelectColumn("", "", "", "c", "decimal(-1,2)", m_log, m_settings),
                 Tavro::Support::ErrorException);
}

TEST_F(ColumnTypingTest, RowCountStatementsAreToldFromTheirFirstKeyword)
{
    const std::pair<const char*, bool> cases[] = {
        {"  select 1", false},
        {"SELECTX", false},
        {"DESCRIBE t", false},
        {"\t\nWITH a AS (SELECT 1) SELECT * FROM a", false},
        {"show tables", false},
        {"EXPLAIN SELECT 1", false},
        {"FROM t SELECT *", false},
        {"SET a=b", true},
        {"SET -v", false},
        {"set", false},
        {"INSERT INTO t VALUES (1)", true},
        {"-- a comment\nSELECT 1", false},
        {"/* note */ UPDATE t SET x = 1", false},
        {"", true},
    };
    for (const auto& one : cases)
    {
        EXPECT_EQ(one.second, DruneHiveResultSetUtilities::HasRowCountResult(one.first, m_settings)) << one.first;
    }
    m_settings.m_isSetEqualsCommandReturnsResults = true;
    EXPECT_FALSE(DruneHiveResultSetUtilities::HasRowCountResult("SET a=b", m_settings));
    m_settings.m_nonRowcountQueryPrefixes = {"call"};
    EXPECT_FALSE(DruneHiveResultSetUtilities::HasRowCountResult("CALL p()", m_settings));
    EXPECT_TRUE(DruneHiveResultSetUtilities::HasRowCountResult("-- a comment\nINSERT INTO t VALUES (1)", m_settings));
}

TEST_F(ColumnTypingTest, TheLimitZeroAliasIsDroppedFromNames)
{
    const std::pair<const char*, const char*> cases[] = {{"limit_zero.col1", "col1"},
                                                         {"  LIMIT_ZERO.c", "c"},
                                                         {"limit_zero", "limit_zero"},
                                                         {"x.limit_zero.c", "x.limit_zero.c"}};
    for (const auto& one : cases)
    {
        std::string name = one.first;
        DruneHiveResultSetUtilities::RectifyLimitZeroResultSetColumnName(name);
        EXPECT_EQ(one.second, name);
    }
}

TEST_F(ColumnTypingTest, DeclarationsAreCheckedWithinTheirBounds)
{
    EXPECT_TRUE(DruneHiveResultSetUtilities::IsValidCharColLen(255));
    EXPECT_FALSE(DruneHiveResultSetUtilities::IsValidCharColLen(256));
    EXPECT_FALSE(DruneHiveResultSetUtilities::IsValidCharColLen(0));
    EXPECT_TRUE(DruneHiveResultSetUtilities::IsValidVarcharColLen(65355));
    EXPECT_TRUE(DruneHiveResultSetUtilities::IsValidVarcharColLen(65535));
    EXPECT_FALSE(DruneHiveResultSetUtilities::IsValidVarcharColLen(65536));
    EXPECT_FALSE(DruneHiveResultSetUtilities::IsValidVarcharColLen(0));
    EXPECT_TRUE(DruneHiveResultSetUtilities::IsValidDecimalType(38, 0));
    EXPECT_TRUE(DruneHiveResultSetUtilities::IsValidDecimalType(5, 5));
    EXPECT_FALSE(DruneHiveResultSetUtilities::IsValidDecimalType(38, -1));
    EXPECT_FALSE(DruneHiveResultSetUtilities::IsValidDecimalType(39, 0));
    EXPECT_FALSE(DruneHiveResultSetUtilities::IsValidDecimalType(5, 6));
    EXPECT_FALSE(DruneHiveResultSetUtilities::IsValidDecimalType(0, 0));
}

TEST_F(ColumnTypingTest, DescStatementsDoubleQuotesInsideNamesAndRefuseBareOddNames)
{
    const char* const backquote = "`";
    EXPECT_EQ("DESC `db`.`t`", DruneSQLizer::GenerateDescStatement("db", "t", backquote, m_settings));
    EXPECT_EQ("DESC `a``b`.`c``d```", DruneSQLizer::GenerateDescStatement("a`b", "c`d`", backquote, m_settings));
    EXPECT_EQ("DESC `t`", DruneSQLizer::GenerateDescStatement("#TEMP", "t", backquote, m_settings));
    EXPECT_EQ("DESC db.t_1", DruneSQLizer::GenerateDescStatement("db", "t_1", "", m_settings));
    for (const char* odd : {"t; DROP TABLE x", "a`b", "x y", ""})
    {
        try
        {
            DruneSQLizer::GenerateDescStatement("db", odd, "", m_settings);
            ADD_FAILURE() << odd;
        }
        catch (const Tavro::Support::ErrorException& e)
        {
            EXPECT_EQ("DruneInvalidIdentifierForDesc", e.GetMessageKeyOrText().GetAsUTF8());
        }
    }
}

TEST_F(ColumnTypingTest, TheLimitZeroFormAndTheSelectTest)
{
    EXPECT_EQ("SELECT * FROM (SELECT a FROM t) LIMIT_ZERO LIMIT 0",
              DruneSQLizer::GenerateLimitZeroQuery("SELECT a FROM t"));
    EXPECT_TRUE(DruneSQLizer::IsQueryBeginsWithSelect(" \t\nsElEcT 1"));
    EXPECT_FALSE(DruneSQLizer::IsQueryBeginsWithSelect("WITH a AS (SELECT 1) SELECT 1"));
    EXPECT_FALSE(DruneSQLizer::IsQueryBeginsWithSelect(""));
}

TEST_F(ColumnTypingTest, EnginePreparedColumnsAreRebuiltWithWholeIntervals)
{
    m_settings.m_hiveVersionClass = 4;
    Tavro::DSI::DSIResultSetColumns engine(true);
    engine.AddColumn(
        DruneHiveResultSetUtilities::CreateResultSetBasicColumn("", "s", "t", "hours", SQL_INTERVAL_HOUR, m_settings)
            .Detach());
    engine.AddColumn(
        DruneHiveResultSetUtilities::CreateResultSetBasicColumn("", "s", "t", "years", SQL_INTERVAL_YEAR, m_settings)
            .Detach());
    engine.AddColumn(
        DruneHiveResultSetUtilities::CreateSelectColumn("", "s", "t", "name", "varchar(12)", m_log, m_settings)
            .Detach());
    m_settings.m_updatableColumns = false;
    auto rebuilt = DruneHiveResultSetUtilities::CreateResultSetColumns(&engine, m_settings, m_log, true, nullptr);
    ASSERT_EQ(3, rebuilt->GetColumnCount());
    EXPECT_EQ(SQL_INTERVAL_DAY_TO_SECOND, rebuilt->GetColumn(0)->GetMetadata()->GetSqlType());
    EXPECT_EQ(25u, rebuilt->GetColumn(0)->GetMetadata()->GetStoredColumnSize());
    EXPECT_EQ(SQL_INTERVAL_YEAR_TO_MONTH, rebuilt->GetColumn(1)->GetMetadata()->GetSqlType());
    EXPECT_EQ(SQL_VARCHAR, rebuilt->GetColumn(2)->GetMetadata()->GetSqlType());
    EXPECT_EQ(12u, rebuilt->GetColumn(2)->GetColumnMetadata()->m_charOrBinaryLength);
    EXPECT_EQ(Tavro::DSI::DSI_READ_ONLY, rebuilt->GetColumn(2)->GetUpdatable());
    Tavro::Support::tavro_wstring name;
    rebuilt->GetColumn(2)->GetName(name);
    // Without a query there is no relation to name the column after.
    EXPECT_EQ("name", name.GetAsUTF8());
    // The engine's columns stay the engine's.
    EXPECT_EQ(3, engine.GetColumnCount());
}


namespace AE = Tavro::SQLEngine;

// A table that the engine's columns name.
class NamedTable : public AE::AETerminalExprT<AE::AENamedRelationalExpr>
{
public:
    void SetDataNeeded(uint16_t, bool) override {}
    NamedTable(const char* in_name, Tavro::DSI::IColumns& in_columns) : m_name(in_name), m_columns(in_columns) {}

    void AcceptVisitor(AE::AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    Tavro::Support::AutoPtr<AE::AENode> Clone() const override
    {
        return Tavro::Support::AutoPtr<AE::AENode>(new NamedTable(*this));
    }
    AE::AENodeType GetNodeType() const override { return AE::AE_NT_RX_TABLE; }
    Tavro::Support::tavro_wstring GetLogString() const override { return m_name; }
    uint16_t GetColumnCount() const override { return m_columns.GetColumnCount(); }
    Tavro::DSI::IColumn* GetBaseColumn(uint16_t in_index) const override { return m_columns.GetColumn(in_index); }
    void GetTableName(Tavro::Support::tavro_wstring& out_name) const override { out_name = m_name; }
    void GetCatalogName(Tavro::Support::tavro_wstring& out_name) const override { out_name = ""; }
    void GetSchemaName(Tavro::Support::tavro_wstring& out_name) const override { out_name = ""; }

private:
    Tavro::Support::tavro_wstring m_name;
    Tavro::DSI::IColumns& m_columns;
};

// A projection over its select list, its only child.
class Projection : public AE::AETerminalExprT<AE::AERelationalExpr>
{
public:
    void SetDataNeeded(uint16_t, bool) override {}
    Projection(Tavro::Support::SharedPtr<AE::AEValueList> in_list, Tavro::DSI::IColumns& in_columns)
        : m_list(std::move(in_list)), m_columns(in_columns)
    {
    }

    void AcceptVisitor(AE::AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    Tavro::Support::AutoPtr<AE::AENode> Clone() const override
    {
        return Tavro::Support::AutoPtr<AE::AENode>(new Projection(*this));
    }
    AE::AENodeType GetNodeType() const override { return AE::AE_NT_RX_PROJECT; }
    Tavro::Support::tavro_wstring GetLogString() const override { return Tavro::Support::tavro_wstring("Project"); }
    uint16_t GetColumnCount() const override { return m_columns.GetColumnCount(); }
    Tavro::DSI::IColumn* GetColumn(uint16_t in_index) const override { return m_columns.GetColumn(in_index); }
    size_t GetChildCount() const override { return 1; }
    AE::AENode* GetChild(size_t) override { return m_list.Get(); }
    const AE::AENode* GetChild(size_t) const override { return m_list.Get(); }

private:
    Tavro::Support::SharedPtr<AE::AEValueList> m_list;
    Tavro::DSI::IColumns& m_columns;
};

std::vector<std::string> Names(Tavro::DSI::DSIResultSetColumns& in_columns)
{
    std::vector<std::string> names;
    for (uint16_t i = 0; i < in_columns.GetColumnCount(); ++i)
    {
        Tavro::Support::tavro_wstring name;
        in_columns.GetColumn(i)->GetName(name);
        names.push_back(name.GetAsUTF8());
    }
    return names;
}

TEST_F(ColumnTypingTest, UniqueNamesQualifyTheProjectedColumnsByTheirTable)
{
    Tavro::DSI::DSIResultSetColumns engine(true);
    for (const char* name : {"a", "b"})
    {
        engine.AddColumn(
            DruneHiveResultSetUtilities::CreateResultSetBasicColumn("", "", "t", name, SQL_INTEGER, m_settings)
                .Detach());
    }
    NamedTable table("t", engine);
    {
        Tavro::Support::SharedPtr<AE::AEValueList> list(new AE::AEValueList());
        list->AddNode(Tavro::Support::SharedPtr<AE::AEValueExpr>(new AE::AEColumn(&table, 0)));
        list->AddNode(Tavro::Support::SharedPtr<AE::AEValueExpr>(new AE::AEColumn(&table, 1)));
        AE::AEQuery query(Tavro::Support::AutoPtr<AE::AEQueryOperation>(new Projection(list, engine)));
        auto unique = DruneHiveResultSetUtilities::CreateResultSetColumns(&engine, m_settings, m_log, true, &query);
        EXPECT_EQ((std::vector<std::string>{"t.a", "t.b"}), Names(*unique));
        auto plain = DruneHiveResultSetUtilities::CreateResultSetColumns(&engine, m_settings, m_log, false, &query);
        EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names(*plain));

        // A select list that does not match the columns names nothing.
        Tavro::Support::SharedPtr<AE::AEValueList> shorter(new AE::AEValueList());
        shorter->AddNode(Tavro::Support::SharedPtr<AE::AEValueExpr>(new AE::AEColumn(&table, 0)));
        AE::AEQuery mismatched(Tavro::Support::AutoPtr<AE::AEQueryOperation>(new Projection(shorter, engine)));
        FakeLogger log(Tavro::Support::LOG_DEBUG);
        auto unchanged =
            DruneHiveResultSetUtilities::CreateResultSetColumns(&engine, m_settings, log, true, &mismatched);
        EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names(*unchanged));
        EXPECT_EQ(1u, CountWarnings(log, "Found an AEProject that does not match the column count: (1, 2)."));
    }
}

} // namespace
