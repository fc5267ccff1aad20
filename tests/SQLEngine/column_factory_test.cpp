// The column factory of CREATE TABLE, the supported conversions and the
// table specification.
#include "SQLEngine/DSIExtColumnFactory.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/DSIExtSupportedConversions.h"
#include "SQLEngine/TableSpecification.h"

#include "engine_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <string>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace Tavro::Support;
using FerrowTest::Parameters;
using FerrowTest::Raised;

namespace {

class ColumnFactoryTest : public FerrowTest::EngineTest
{
protected:
    ColumnFactoryTest()
    {
        m_engine = Engine();
        m_engine->CreateContext();
    }

    AutoPtr<Tavro::DSI::DSIResultSetColumn> Column(const char* in_name, const char* in_type,
                                                   const std::vector<std::string>& in_parameters)
    {
        std::vector<tavro_wstring> parameters;
        for (const std::string& parameter : in_parameters)
        {
            parameters.emplace_back(parameter);
        }
        return DSIExtColumnFactory(m_engine.get())
            .CreateColumn(tavro_wstring(L"SPARK"), tavro_wstring(L"default"), tavro_wstring(L"t"),
                          tavro_wstring(in_name), tavro_wstring(in_type), parameters, Tavro::DSI::DSI_NO_NULLS);
    }

    std::unique_ptr<FerrowTest::MemoryDataEngine> m_engine;
};

} // namespace

TEST_F(ColumnFactoryTest, TypeParametersSetLengthPrecisionAndScale)
{
    const AutoPtr<SqlTypeMetadata> defaults[] = {
        m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_VARCHAR),
        m_setup.m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_DECIMAL),
    };
    const struct
    {
        const char* type;
        std::vector<std::string> parameters;
        int16_t sqlType;
        uint64_t length; // length or leading interval precision
        int16_t precision;
        int16_t scale;
        uint32_t declaredSize;
    } cases[] = {
        {"VARCHAR", {"50"}, SQL_VARCHAR, 50, -1, -1, 50},
        {"varchar", {}, SQL_VARCHAR, defaults[0]->GetLengthOrIntervalPrecision(), -1, -1, 0},
        {"STRING", {"7"}, SQL_WVARCHAR, 7, -1, -1, 7},
        {"BINARY", {"16"}, SQL_BINARY, 16, -1, -1, 16},
        {"DECIMAL", {"10", "2"}, SQL_DECIMAL, 0, 10, 2, 0},
        {"DECIMAL", {"10"}, SQL_DECIMAL, 0, 10, defaults[1]->GetScale(), 0},
        {"INTERVAL DAY TO SECOND", {"4", "3"}, SQL_INTERVAL_DAY_TO_SECOND, 4, 3, -1, 0},
        {"TIMESTAMP", {"3"}, SQL_TYPE_TIMESTAMP, 0, 3, -1, 0},
        {"INTEGER", {}, SQL_INTEGER, 0, -1, -1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.parameters.size()));
        AutoPtr<Tavro::DSI::DSIResultSetColumn> column = Column("c", c.type, c.parameters);
        ASSERT_FALSE(column.IsNull());
        SqlTypeMetadata* type = column->GetMetadata();
        EXPECT_EQ(c.sqlType, type->GetSqlType());
        if (type->IsCharacterOrBinaryType() || type->IsIntervalType())
        {
            EXPECT_EQ(c.length, type->GetLengthOrIntervalPrecision());
        }
        if (c.precision >= 0)
        {
            EXPECT_EQ(c.precision, type->GetPrecision());
        }
        if (c.scale >= 0)
        {
            EXPECT_EQ(c.scale, type->GetScale());
        }
        EXPECT_EQ(c.declaredSize, column->GetColumnMetadata()->m_charOrBinaryLength);
    }
}

TEST_F(ColumnFactoryTest, TheColumnCarriesItsNamesAndNullability)
{
    AutoPtr<Tavro::DSI::DSIResultSetColumn> named = Column("price", "DOUBLE", {});
    Tavro::DSI::DSIColumnMetadata* metadata = named->GetColumnMetadata();
    EXPECT_EQ("SPARK", metadata->m_catalogName.GetAsUTF8());
    EXPECT_EQ("default", metadata->m_schemaName.GetAsUTF8());
    EXPECT_EQ("t", metadata->m_tableName.GetAsUTF8());
    EXPECT_EQ("price", metadata->m_name.GetAsUTF8());
    EXPECT_EQ("price", metadata->m_label.GetAsUTF8());
    EXPECT_FALSE(metadata->m_unnamed);
    EXPECT_EQ(Tavro::DSI::DSI_NO_NULLS, metadata->m_nullable);
    EXPECT_TRUE(Column("", "DOUBLE", {})->GetColumnMetadata()->m_unnamed);
}

TEST_F(ColumnFactoryTest, WrongTypesAndParameterCountsAreRefused)
{
    const struct
    {
        const char* type;
        std::vector<std::string> parameters;
        const char* key;
    } cases[] = {
        {"BLOB", {}, "InvalidSqlDataTypeSpecified"},
        {"VARCHAR", {"1", "2", "3"}, "InvalidNumberTypeParameters"},
        {"VARCHAR", {"10", "2"}, "InvalidNumberTypeParameters"},
        {"INTERVAL DAY TO HOUR", {"2", "2"}, "InvalidNumberTypeParameters"},
        {"TIMESTAMP", {"3", "1"}, "InvalidNumberTypeParameters"},
        {"DATE", {"1"}, "InvalidNumberTypeParameters"},
        {"INTEGER", {"4"}, "InvalidNumberTypeParameters"},
        {"DECIMAL", {"1", "2", "3"}, "InvalidNumberTypeParameters"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        const auto raised = Raised([&] { Column("c", c.type, c.parameters); });
        ASSERT_TRUE(raised);
        EXPECT_EQ(c.key, raised->GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(c.type, Parameters(*raised));
    }
    EXPECT_EQ(Tavro::Support::DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,
              Raised([&] { Column("c", "BLOB", {}); })->GetStateKey());
    // A parameter that is no number fails in the number parser.
    EXPECT_TRUE(Raised([&] { Column("c", "VARCHAR", {"ten"}); }));
}

TEST(SupportedConversionsTest, EveryTypeHasTheBitOfItsConversionGroup)
{
    const struct
    {
        std::vector<int16_t> types;
        uint32_t bit;
    } groups[] = {
        {{SQL_CHAR}, SQL_CVT_CHAR},
        {{SQL_NUMERIC}, SQL_CVT_NUMERIC},
        {{SQL_DECIMAL}, SQL_CVT_DECIMAL},
        {{SQL_INTEGER}, SQL_CVT_INTEGER},
        {{SQL_SMALLINT}, SQL_CVT_SMALLINT},
        {{SQL_FLOAT}, SQL_CVT_FLOAT},
        {{SQL_REAL}, SQL_CVT_REAL},
        {{SQL_DOUBLE}, SQL_CVT_DOUBLE},
        {{SQL_VARCHAR}, SQL_CVT_VARCHAR},
        {{SQL_LONGVARCHAR}, SQL_CVT_LONGVARCHAR},
        {{SQL_BINARY}, SQL_CVT_BINARY},
        {{SQL_VARBINARY}, SQL_CVT_VARBINARY},
        {{SQL_BIT}, SQL_CVT_BIT},
        {{SQL_TINYINT}, SQL_CVT_TINYINT},
        {{SQL_BIGINT}, SQL_CVT_BIGINT},
        {{SQL_DATE, SQL_TYPE_DATE}, SQL_CVT_DATE},
        {{SQL_TIME, SQL_TYPE_TIME}, SQL_CVT_TIME},
        {{SQL_TIMESTAMP, SQL_TYPE_TIMESTAMP}, SQL_CVT_TIMESTAMP},
        {{SQL_LONGVARBINARY}, SQL_CVT_LONGVARBINARY},
        {{SQL_INTERVAL_YEAR, SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR_TO_MONTH}, SQL_CVT_INTERVAL_YEAR_MONTH},
        {{SQL_INTERVAL_DAY, SQL_INTERVAL_HOUR, SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_HOUR,
          SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_MINUTE,
          SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND},
         SQL_CVT_INTERVAL_DAY_TIME},
        {{SQL_WCHAR}, SQL_CVT_WCHAR},
        {{SQL_WLONGVARCHAR}, SQL_CVT_WLONGVARCHAR},
        {{SQL_WVARCHAR}, SQL_CVT_WVARCHAR},
        {{SQL_GUID}, SQL_CVT_GUID},
    };
    ASSERT_EQ(25u, sizeof(groups) / sizeof(groups[0]));
    for (const auto& group : groups)
    {
        for (int16_t type : group.types)
        {
            EXPECT_EQ(group.bit, DSIExtSupportedConversions::SqlTypeToBitMask(type)) << type;
        }
    }
    const auto unknown = Raised([] { DSIExtSupportedConversions::SqlTypeToBitMask(999); });
    ASSERT_TRUE(unknown);
    EXPECT_EQ("InvalidSqlDataType", unknown->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ(Tavro::Support::DIAG_INVALID_SQL_DATA_TYPE, unknown->GetStateKey());
}

TEST(SupportedConversionsTest, TheMatrixOfSourcesAndTargets)
{
    DSIExtSupportedConversions conversions;
    const struct
    {
        int16_t source;
        int16_t target;
        bool supported;
    } cases[] = {
        {SQL_INTEGER, SQL_LONGVARBINARY, false},
        {SQL_BIT, SQL_LONGVARBINARY, true},
        {SQL_TYPE_DATE, SQL_TYPE_TIME, false},
        {SQL_TYPE_TIMESTAMP, SQL_TYPE_TIME, true},
        {SQL_DATE, SQL_TYPE_TIMESTAMP, true},
        {SQL_VARCHAR, SQL_GUID, true},
        {SQL_WLONGVARCHAR, SQL_BINARY, false},
        {SQL_LONGVARCHAR, SQL_INTEGER, true},
        {SQL_DECIMAL, SQL_BIT, false},
        {SQL_DECIMAL, SQL_INTERVAL_DAY, true},
        {SQL_BIT, SQL_INTERVAL_DAY, false},
        {SQL_INTERVAL_YEAR, SQL_INTERVAL_MONTH, true},
        {SQL_INTERVAL_YEAR, SQL_INTERVAL_DAY, false},
        {SQL_INTERVAL_HOUR, SQL_INTERVAL_MINUTE_TO_SECOND, true},
        {SQL_INTERVAL_HOUR, SQL_DOUBLE, false},
        {SQL_VARBINARY, SQL_LONGVARBINARY, true},
        {SQL_BINARY, SQL_INTEGER, false},
        {SQL_GUID, SQL_GUID, true},
        {SQL_GUID, SQL_WCHAR, true},
        {SQL_GUID, SQL_TYPE_DATE, false},
        // An unknown source converts to itself.
        {1234, 1234, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.supported, conversions.IsSupportedConversion(c.source, c.target)) << c.source << " to " << c.target;
    }
    for (const auto& refused :
         {std::make_pair<int16_t, int16_t>(1234, SQL_CHAR), std::make_pair<int16_t, int16_t>(SQL_CHAR, 1234)})
    {
        const auto raised = Raised([&] { conversions.IsSupportedConversion(refused.first, refused.second); });
        ASSERT_TRUE(raised);
        EXPECT_EQ("InvalidSqlDataType", raised->GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(3u, raised->GetMessageParams().size());
    }
}

TEST(TableSpecificationTest, TheSpecificationTakesTheConstraintsAndColumnsOver)
{
    AutoVector<TableConstraint> constraints;
    constraints.TakeOwnership(new PrimaryKeyConstraint({0}));
    constraints.TakeOwnership(new UniqueConstraint({2, 1}));
    auto* columns = new Tavro::DSI::DSIResultSetColumns();
    SharedPtr<TableSpecification> specification(new TableSpecification(
        tavro_wstring(L"SPARK"), tavro_wstring(L"default"), tavro_wstring(L"t"), constraints, columns));
    EXPECT_TRUE(constraints.empty());
    ASSERT_EQ(2u, specification->GetConstraints().size());
    EXPECT_EQ(columns, specification->GetColumns());
    EXPECT_EQ("t", specification->GetName().GetAsUTF8());

    TableConstraint* primary = specification->GetConstraints()[0];
    TableConstraint* unique = specification->GetConstraints()[1];
    EXPECT_EQ(CONSTRAINT_PRIMARY_KEY, primary->GetConstraintType());
    EXPECT_EQ(primary, primary->GetAsPrimaryKeyConstraint());
    EXPECT_EQ(unique, unique->GetAsUniqueConstraint());
    EXPECT_EQ((std::vector<uint16_t>{2, 1}), unique->GetColumns());
    const auto wrongKind = Raised([&] { primary->GetAsUniqueConstraint(); });
    ASSERT_TRUE(wrongKind);
    EXPECT_EQ("InvalidOperation", wrongKind->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ(0u, Parameters(*wrongKind).find("GetAsUniqueConstraint|"));
    EXPECT_TRUE(Raised([&] { unique->GetAsPrimaryKeyConstraint(); }));

    AutoPtr<TableConstraint> copy = unique->Clone();
    EXPECT_EQ(CONSTRAINT_UNIQUE, copy->GetConstraintType());
    EXPECT_EQ(unique->GetColumns(), copy->GetColumns());
}
