// The converter factory over tables that a fake converter family fills with
// counting builders, and the type-conversion info's answers.

#include "ExceptionTesting.h"

#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlFixedLengthType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <utility>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

// The pairs the counting builders were called for, as the metadata said.
std::vector<std::pair<TDWType, TDWType>> g_built;

// The tests only ask whether a converter came back and never run it, so Convert hands out an empty
// result. The builder functions below do the counting, noting each pair in g_built.
struct CountingSqlToC : ISqlToCConverter
{
    AutoPtr<ConversionResult> Convert(SqlData&, SqlCData&) override { return AutoPtr<ConversionResult>(); }
};
struct CountingCToSql : ICToSqlConverter
{
    AutoPtr<ConversionResult> Convert(SqlCData&, SqlData&) override { return AutoPtr<ConversionResult>(); }
};
struct CountingSqlToSql : ISqlToSqlConverter
{
    AutoPtr<ConversionResult> Convert(SqlData&, SqlData&) override { return AutoPtr<ConversionResult>(); }
};

// Has the signature that the SQL-to-C table's cells take. The pair is noted before the converter
// exists, so g_built shows which cells were used and in what order. The caller owns the new
// converter through the AutoPtr.
AutoPtr<ISqlToCConverter> BuildSqlToC(const SqlTypeMetadata& in_source, const SqlCTypeMetadata& in_target)
{
    g_built.emplace_back(in_source.GetTDWType(), in_target.GetTDWType());
    return AutoPtr<ISqlToCConverter>(new CountingSqlToC());
}
AutoPtr<ICToSqlConverter> BuildCToSql(const SqlCTypeMetadata& in_source, const SqlTypeMetadata& in_target)
{
    g_built.emplace_back(in_source.GetTDWType(), in_target.GetTDWType());
    return AutoPtr<ICToSqlConverter>(new CountingCToSql());
}
AutoPtr<ISqlToSqlConverter> BuildSqlToSql(const SqlTypeMetadata& in_source, const SqlTypeMetadata& in_target)
{
    g_built.emplace_back(in_source.GetTDWType(), in_target.GetTDWType());
    return AutoPtr<ISqlToSqlConverter>(new CountingSqlToSql());
}

// A converter family of four pairs.
void FillSqlToC(SqlToCConverterTable& io_table)
{
    // Cells are addressed by source type first, then target. Both pairs are the default C types of
    // their SQL types (GetCDefaultType gives TDW_C_SLONG for TDW_SQL_SINTEGER and TDW_C_CHAR for
    // TDW_SQL_DECIMAL), so a request for SQL_C_DEFAULT has a cell to land in.
    io_table[TDW_SQL_SINTEGER][TDW_C_SLONG] = BuildSqlToC;
    io_table[TDW_SQL_DECIMAL][TDW_C_CHAR] = BuildSqlToC;
}
void FillSqlToSql(SqlToSqlConverterTable& io_table)
{
    io_table[TDW_SQL_SINTEGER][TDW_SQL_DOUBLE] = BuildSqlToSql;
}
void FillCToSql(CToSqlConverterTable& io_table)
{
    io_table[TDW_C_TYPE_DATE][TDW_SQL_TYPE_DATE] = BuildCToSql;
}

// Gives the base class the three fill functions, so its lookup runs over four known cells, and
// overrides the custom hooks so a test can steer them. Creating a converter for a pair outside the
// cells must raise unless the hook supplies one.
class FakeFamilyFactory : public SqlConverterFactory
{
public:
    FakeFamilyFactory() : SqlConverterFactory(TableInitializers{FillSqlToC, FillSqlToSql, FillCToSql}) {}

    // Driver-defined C types from 20000 on convert; the hook also supplies
    // its own SQL-to-C converter when asked to.
    bool m_supplyCustom = false;
    int m_customCalls = 0;

    // The SQL type plays no part. 20000 is the first code accepted and 16384 is refused; CodePairs
    // checks both.
    bool CanConvertSqlToCustomCType(TDWType, int16_t in_cType) override { return in_cType >= 20000; }

    AutoPtr<ISqlToCConverter> CreateNewCustomSqlToCConverter(const SqlData&, const SqlCData&,
                                                             IWarningListener*) override
    {
        ++m_customCalls;
        // An empty pointer is the hook's way of declining: the factory then goes on to its table.
        // With m_supplyCustom set, the hook's converter is used and no builder runs.
        return m_supplyCustom ? AutoPtr<ISqlToCConverter>(new CountingSqlToC()) : AutoPtr<ISqlToCConverter>();
    }
};

// Never called: the factory only hands the listener to the custom hooks.
class NullListener : public IWarningListener
{
public:
    // The fixture wraps this class in StrictMock and no test sets an expectation, so a call to any
    // of these methods fails the test.
    MOCK_METHOD(std::string, GetLocale, (), (override));
    MOCK_METHOD(void, PostError,
                (DiagState, int32_t, const tavro_wstring&, const std::vector<tavro_wstring>&, int64_t, int32_t),
                (override));
    MOCK_METHOD(void, PostError, (DiagState, int32_t, const tavro_wstring&, int64_t, int32_t), (override));
    MOCK_METHOD(void, PostError,
                (const SQLState&, int32_t, const tavro_wstring&, const std::vector<tavro_wstring>&, int64_t, int32_t),
                (override));
    MOCK_METHOD(void, PostError, (const SQLState&, int32_t, const tavro_wstring&, int64_t, int32_t), (override));
    MOCK_METHOD(void, PostError, (ErrorException&), (override));
    MOCK_METHOD(void, PostPreformattedError, (DiagState, int32_t, const tavro_wstring&, int64_t, int32_t), (override));
    MOCK_METHOD(void, PostPreformattedError, (const SQLState&, int32_t, const tavro_wstring&, int64_t, int32_t),
                (override));
    MOCK_METHOD(void, PostPreformattedWarning, (DiagState, int32_t, const tavro_wstring&, int64_t, int32_t),
                (override));
    MOCK_METHOD(void, PostPreformattedWarning, (const SQLState&, int32_t, const tavro_wstring&, int64_t, int32_t),
                (override));
    MOCK_METHOD(void, PostWarning, (DiagState, int32_t, const tavro_wstring&, int64_t, int32_t), (override));
    MOCK_METHOD(void, PostWarning, (const SQLState&, int32_t, const tavro_wstring&, int64_t, int32_t), (override));
    MOCK_METHOD(void, PostWarning,
                (DiagState, int32_t, const tavro_wstring&, const std::vector<tavro_wstring>&, int64_t, int32_t),
                (override));
    MOCK_METHOD(void, PostWarning,
                (const SQLState&, int32_t, const tavro_wstring&, const std::vector<tavro_wstring>&, int64_t, int32_t),
                (override));
    MOCK_METHOD(void, PostWarning, (ErrorException&, DiagState), (override));
    MOCK_METHOD(void, PostWarning, (ErrorException&, const SQLState&), (override));
    MOCK_METHOD(void, SetLocale, (const std::string&), (override));
};

// Sets up a factory and a conversion info that refer to each other, and keeps the holders passed
// to them alive until the test ends. The order of the members matters: m_info is built from the
// addresses of three earlier ones, and destruction runs in reverse.
class ConverterFactoryTest : public ::testing::Test
{
protected:
    ConverterFactoryTest() : m_info(&m_cUtilities, &m_sqlUtilities, &m_factory)
    {
        // The list is shared by the whole process, so pairs left by an earlier test would show up
        // in this one's comparison.
        g_built.clear();
        m_metadataFactory.SetSqlDataTypeUtilities(&m_sqlUtilities);
        m_cMetadataFactory.SetSqlCDataTypeUtilities(&m_cUtilities);
        // Closes the circle: m_info got the factory's address in its constructor, and only now can
        // the factory be told about m_info, which names the types in its messages.
        m_factory.AssociateTypeConversionInfo(m_info);
    }

    // A holder of the SQL type; the metadata lives as long as the test.
    SqlData& Sql(int16_t in_sqlType, bool in_isUnsigned = false)
    {
        // The returned reference survives later calls: when the vectors grow, the AutoPtrs move
        // but the objects they own stay where they are. That lets one expression call Sql() twice,
        // as the SQL-to-SQL requests do, in whichever order the compiler evaluates the arguments.
        m_metadata.emplace_back(m_metadataFactory.CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned));
        m_data.emplace_back(m_dataFactory.CreateNewSqlData(m_metadata.back().Get()));
        return *m_data.back();
    }

    SqlCData& C(int16_t in_cType)
    {
        m_cData.emplace_back(new SqlCData(m_cMetadataFactory, in_cType));
        return *m_cData.back();
    }

    // The parameters of the exception the call raises, joined by "|".
    template <typename Call>
    static std::string RaisedParameters(Call in_call)
    {
        try
        {
            in_call();
        }
        catch (const ErrorException& e)
        {
            std::string text;
            for (const tavro_wstring& parameter : e.GetMessageParams())
            {
                text += (text.empty() ? "" : "|") + parameter.GetAsUTF8();
            }
            return text;
        }
        // Keeps a call that raised nothing apart from one whose exception carries no parameters,
        // which gives an empty string.
        return "<none>";
    }

    SqlDataTypeUtilities m_sqlUtilities;
    SqlCDataTypeUtilities m_cUtilities;
    SqlTypeMetadataFactory m_metadataFactory;
    SqlCTypeMetadataFactory m_cMetadataFactory;
    SqlDataFactory m_dataFactory;
    FakeFamilyFactory m_factory;
    TypeConversionInfo m_info;
    ::testing::StrictMock<NullListener> m_listener;
    // Declared before m_data so that it is destroyed after it: the holders are built on raw
    // pointers to this metadata.
    std::vector<AutoPtr<SqlTypeMetadata>> m_metadata;
    std::vector<AutoPtr<SqlData>> m_data;
    std::vector<AutoPtr<SqlCData>> m_cData;
};

} // namespace

// A request for SQL_C_DEFAULT must find the cell of the resolved type: SQL_INTEGER leads to
// [TDW_SQL_SINTEGER][TDW_C_SLONG]. The holder is left as it is, so the builder still sees
// TDW_C_DEFAULT; only the explicit SQL_C_LONG arrives as TDW_C_SLONG.
TEST_F(ConverterFactoryTest, DefaultCTypeIsResolvedFromTheSqlType)
{
    EXPECT_FALSE(m_factory.CreateNewSqlToCConverter(Sql(SQL_INTEGER), C(SQL_C_DEFAULT), &m_listener).IsNull());
    EXPECT_FALSE(m_factory.CreateNewSqlToCConverter(Sql(SQL_DECIMAL), C(SQL_C_DEFAULT), &m_listener).IsNull());
    EXPECT_FALSE(m_factory.CreateNewSqlToCConverter(Sql(SQL_INTEGER), C(SQL_C_LONG), &m_listener).IsNull());
    EXPECT_FALSE(m_factory.CreateNewCToSqlConverter(C(SQL_C_DEFAULT), Sql(SQL_TYPE_DATE), &m_listener).IsNull());
    EXPECT_FALSE(m_factory.CreateNewSqlToSqlConverter(Sql(SQL_INTEGER), Sql(SQL_DOUBLE), &m_listener).IsNull());

    // The builders receive the metadata as the holders describe it.
    const std::vector<std::pair<TDWType, TDWType>> expected = {{TDW_SQL_SINTEGER, TDW_C_DEFAULT},
                                                               {TDW_SQL_DECIMAL, TDW_C_DEFAULT},
                                                               {TDW_SQL_SINTEGER, TDW_C_SLONG},
                                                               {TDW_C_DEFAULT, TDW_SQL_TYPE_DATE},
                                                               {TDW_SQL_SINTEGER, TDW_SQL_DOUBLE}};
    EXPECT_EQ(expected, g_built);
    // Three, not five: the hook is asked for the SQL-to-C requests only, and it is asked although
    // the table holds a cell for each of them.
    EXPECT_EQ(3, m_factory.m_customCalls);
}

// The message names the source, then the target, as the caller gave them: a default C type is
// reported as SQL_C_DEFAULT, not as the type it resolves to.
TEST_F(ConverterFactoryTest, UnsupportedPairsNameBothTypes)
{
    const auto sqlToC = [&](int16_t in_sqlType, int16_t in_cType) {
        return RaisedParameters([&] { m_factory.CreateNewSqlToCConverter(Sql(in_sqlType), C(in_cType), &m_listener); });
    };
    EXPECT_EQ("DataConvAlgorithmNotSupported",
              RaisedKey([&] { m_factory.CreateNewSqlToCConverter(Sql(SQL_GUID), C(SQL_C_SLONG), &m_listener); }));
    EXPECT_EQ("SQL_GUID|SQL_C_SLONG", sqlToC(SQL_GUID, SQL_C_SLONG));
    EXPECT_EQ("SQL_GUID|SQL_C_DEFAULT", sqlToC(SQL_GUID, SQL_C_DEFAULT));
    EXPECT_EQ("SQL_SMALLINT|SQL_C_CHAR", sqlToC(SQL_SMALLINT, SQL_C_CHAR));
    EXPECT_EQ("SQL_C_DEFAULT|SQL_TYPE_TIME", RaisedParameters([&] {
                  m_factory.CreateNewCToSqlConverter(C(SQL_C_DEFAULT), Sql(SQL_TYPE_TIME), &m_listener);
              }));
    EXPECT_EQ("SQL_DOUBLE|SQL_INTEGER", RaisedParameters([&] {
                  m_factory.CreateNewSqlToSqlConverter(Sql(SQL_DOUBLE), Sql(SQL_INTEGER), &m_listener);
              }));
    EXPECT_TRUE(g_built.empty());
}

// The first pair has a cell and the second has none. Both get the hook's converter, so the hook
// overrides the table and also saves an otherwise unsupported pair from raising.
TEST_F(ConverterFactoryTest, CustomConverterComesFirst)
{
    m_factory.m_supplyCustom = true;
    EXPECT_FALSE(m_factory.CreateNewSqlToCConverter(Sql(SQL_INTEGER), C(SQL_C_LONG), &m_listener).IsNull());
    EXPECT_FALSE(m_factory.CreateNewSqlToCConverter(Sql(SQL_GUID), C(SQL_C_SLONG), &m_listener).IsNull());
    EXPECT_TRUE(g_built.empty());
    EXPECT_EQ(2, m_factory.m_customCalls);
}

// The SQL-to-C and C-to-SQL tables hold the families registered so far; the
// dispatch tests check them against their tables of cells.
TEST_F(ConverterFactoryTest, ProductionTableHoldsTheRegisteredFamilies)
{
    // Constructed without initializers, so the tables are the production ones and not the four
    // cells of m_factory.
    SqlConverterFactory factory;
    // SQL-to-SQL cells only where the list names them, never for C types.
    EXPECT_TRUE(factory.HasSqlToSqlBuilder(TDW_SQL_SINTEGER, TDW_SQL_DOUBLE));
    EXPECT_FALSE(factory.HasSqlToSqlBuilder(TDW_SQL_TYPE_DATE, TDW_SQL_SINTEGER));
    EXPECT_FALSE(factory.HasSqlToSqlBuilder(TDW_C_SLONG, TDW_SQL_SINTEGER));
    // Without an associated info the process-wide one names the types.
    EXPECT_EQ("SQL_INTEGER|SQL_C_TYPE_DATE", RaisedParameters([&] {
                  factory.CreateNewSqlToCConverter(Sql(SQL_INTEGER), C(SQL_C_TYPE_DATE), &m_listener);
              }));
    // Integer columns fetch into integer buffers once their family is in.
    EXPECT_FALSE(factory.CreateNewSqlToCConverter(Sql(SQL_INTEGER), C(SQL_C_SLONG), &m_listener).IsNull());
}

TEST_F(ConverterFactoryTest, SupportedCodes)
{
    for (int16_t code : {SQL_C_TINYINT, SQL_C_DEFAULT, SQL_C_UTINYINT, SQL_C_GUID, SQL_C_INTERVAL_MINUTE_TO_SECOND})
    {
        EXPECT_TRUE(m_info.IsSupportedCType(code)) << code;
    }
    // A rejected code gives false and no exception here, unlike in CanConvertSqlToC, where 3 as
    // the C type raises.
    for (int16_t code : {3, 200, -29, 0, 16384})
    {
        EXPECT_FALSE(m_info.IsSupportedCType(code)) << code;
    }
    for (int16_t code : {SQL_TINYINT, SQL_GUID, SQL_DATE, SQL_TYPE_TIMESTAMP, SQL_INTERVAL_MINUTE_TO_SECOND})
    {
        EXPECT_TRUE(m_info.IsSupportedSQLType(code)) << code;
    }
    for (int16_t code : {0, 13, -12, -20, 16384})
    {
        EXPECT_FALSE(m_info.IsSupportedSQLType(code)) << code;
    }
}

TEST_F(ConverterFactoryTest, CodePairs)
{
    // No cell is registered for SQL_VARCHAR, so a yes for SQL_C_DEFAULT does not rest on the
    // tables.
    EXPECT_TRUE(m_info.CanConvertSqlToC(SQL_VARCHAR, SQL_C_DEFAULT));
    EXPECT_TRUE(m_info.CanConvertCToSql(SQL_C_DEFAULT, SQL_VARCHAR));
    EXPECT_TRUE(m_info.CanConvertSqlToC(200, SQL_C_CHAR));
    // SQL_C_LONG and SQL_C_SLONG reach the same cell. Double has none in the SQL-to-C table,
    // although it has one for SQL-to-SQL.
    EXPECT_TRUE(m_info.CanConvertSqlToC(SQL_INTEGER, SQL_C_LONG));
    EXPECT_TRUE(m_info.CanConvertSqlToC(SQL_INTEGER, SQL_C_SLONG));
    EXPECT_FALSE(m_info.CanConvertSqlToC(SQL_INTEGER, SQL_C_DOUBLE));
    EXPECT_TRUE(m_info.CanConvertCToSql(SQL_C_TYPE_DATE, SQL_TYPE_DATE));
    // The older date codes must end up in the one date cell, since no other is filled.
    EXPECT_TRUE(m_info.CanConvertCToSql(SQL_C_DATE, SQL_DATE));
    EXPECT_FALSE(m_info.CanConvertCToSql(SQL_C_CHAR, SQL_TYPE_DATE));
    // Driver C types go to the factory's hook.
    EXPECT_TRUE(m_info.CanConvertSqlToC(SQL_INTEGER, 20000));
    EXPECT_FALSE(m_info.CanConvertSqlToC(SQL_INTEGER, 16384));
    EXPECT_TRUE(m_info.CanConvert(TDW_SQL_SINTEGER, TDW_SQL_DOUBLE));
    EXPECT_FALSE(m_info.CanConvert(TDW_SQL_DOUBLE, TDW_SQL_SINTEGER));
}

TEST_F(ConverterFactoryTest, CodesOutsideEveryTableFromApplicationsDoNotConvert)
{
    // These must come back as a plain no, whereas codes such as 3 or -20 raise in the next test.
    // 16383 is one below 16384, which CodePairs covers, and -32768 is the smallest int16_t.
    for (int16_t code : {-29, 114, 500, 16383, -32768})
    {
        EXPECT_FALSE(m_info.CanConvertSqlToC(SQL_INTEGER, code)) << code;
        EXPECT_FALSE(m_info.CanConvertCToSql(SQL_C_LONG, code)) << code;
    }
}

TEST_F(ConverterFactoryTest, CodesWithoutATypeRaise)
{
    EXPECT_EQ("TDWTypeNotFoundForSqlType", RaisedKey([&] { m_info.CanConvertSqlToC(-20, SQL_C_CHAR); }));
    // The parameters are a name and the code. For an SQL code without a type the name is UNKNOWN;
    // for a C code, as 3|3 below shows, the number fills both places.
    EXPECT_EQ("UNKNOWN|-20", RaisedParameters([&] { m_info.CanConvertSqlToC(-20, SQL_C_CHAR); }));
    EXPECT_EQ("TDWTypeNotFoundForCType", RaisedKey([&] { m_info.CanConvertSqlToC(SQL_INTEGER, 3); }));
    EXPECT_EQ("3|3", RaisedParameters([&] { m_info.CanConvertSqlToC(SQL_INTEGER, 3); }));
    EXPECT_EQ("TDWTypeNotFoundForCType", RaisedKey([&] { m_info.CanConvertCToSql(3, SQL_INTEGER); }));
    EXPECT_EQ("TDWTypeNotFoundForSqlType", RaisedKey([&] { m_info.CanConvertCToSql(SQL_C_LONG, 13); }));
    // A C code in the SQL position gets a key of its own, apart from codes that simply have no
    // type.
    EXPECT_EQ("InvalidParamSqlDataType", RaisedKey([&] { m_info.CanConvertCToSql(SQL_C_CHAR, SQL_C_DEFAULT); }));
}

TEST_F(ConverterFactoryTest, DefaultTypesCodesAndNames)
{
    EXPECT_EQ(TDW_C_BINARY, TypeConversionInfo::GetCDefaultType(TDW_SQL_CUSTOM));
    EXPECT_EQ(TDW_C_CHAR, TypeConversionInfo::GetCDefaultType(TDW_SQL_DECIMAL));
    EXPECT_EQ(TDW_C_SLONG, TypeConversionInfo::GetCDefaultType(TDW_SQL_SINTEGER));
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([] { TypeConversionInfo::GetCDefaultType(TDW_C_CHAR); }));
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([] { TypeConversionInfo::GetCDefaultType(TDW_SQL_NOTYPE); }));
    // Only the start is compared: in_srcTDWType is 13 characters long, and the rest of the
    // parameters is left open.
    EXPECT_EQ("in_srcTDWType", RaisedParameters([] { TypeConversionInfo::GetCDefaultType(TDW_C_CHAR); }).substr(0, 13));

    // The sign is lost on the way back, as ODBC has one SQL code for both. The function also
    // accepts C types, and answers 0 for the custom SQL type.
    EXPECT_EQ(SQL_INTEGER, TypeConversionInfo::GetSqlTypeForTDWType(TDW_SQL_UINTEGER));
    EXPECT_EQ(SQL_C_SLONG, TypeConversionInfo::GetSqlTypeForTDWType(TDW_C_SLONG));
    EXPECT_EQ(0, TypeConversionInfo::GetSqlTypeForTDWType(TDW_SQL_CUSTOM));
    EXPECT_TRUE(TypeConversionInfo::IsSqlType(TDW_SQL_CHAR));
    EXPECT_FALSE(TypeConversionInfo::IsSqlType(TDW_C_CUSTOM));

    AutoPtr<SqlTypeMetadata> smallint = m_metadataFactory.CreateNewSqlTypeMetadata(SQL_SMALLINT, true);
    EXPECT_EQ(L"SQL_SMALLINT", m_info.GetNameStringForTypeMetadata(smallint.Get()).GetAsPlatformWString());
    // Changing the internal type on its own shows that the name follows it and not the SQL code
    // the metadata was made with. A value that is no type gives UNKNOWN instead of raising.
    smallint->SetTDWType(TDW_SQL_NOTYPE);
    EXPECT_EQ(L"SQL_NOTYPE", m_info.GetNameStringForTypeMetadata(smallint.Get()).GetAsPlatformWString());
    smallint->SetTDWType(static_cast<TDWType>(TDW_NOT_A_TYPE));
    EXPECT_EQ(L"UNKNOWN", m_info.GetNameStringForTypeMetadata(smallint.Get()).GetAsPlatformWString());

    AutoPtr<SqlCTypeMetadata> tinyint = m_cMetadataFactory.CreateNewSqlCTypeMetadata(SQL_C_TINYINT);
    tinyint->SetTDWType(TDW_C_TINYINT);
    EXPECT_EQ(L"SQL_C_TINYINT", m_info.GetNameStringForTypeMetadata(tinyint.Get()).GetAsPlatformWString());
}

TEST_F(ConverterFactoryTest, NullListenerIsAProgrammingError)
{
    // The death test runs the call in a child process and matches what it prints on stderr, so the
    // assertion has to name the parameter. What the child does to g_built or the fixture is not
    // seen by the parent.
    EXPECT_DEATH(m_factory.CreateNewSqlToCConverter(Sql(SQL_INTEGER), C(SQL_C_LONG), nullptr), "in_warningListener");
}
