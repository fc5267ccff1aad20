// The engine's type information and the sort order of each catalog
// function.
#include "engine_catalog_testing.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIException.h"
#include "SQLEngine/DSIExtTypeInfoMetadataSource.h"
#include "SQLEngine/SESqlEngineException.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <functional>

using FerrowTest::CatalogRow;
using Tavro::SQLEngine::DSIExtTypeInfoMetadataSource;
using Tavro::SQLEngine::SESortSpec;
using Tavro::SQLEngine::SqlTypeInfo;
using Tavro::Support::tavro_wstring;
using Tavro::Support::Variant;

namespace {

// A source whose PrepareType answers what the test says, with user types.
class ScriptedTypeInfo : public DSIExtTypeInfoMetadataSource
{
public:
    // The base gets no restrictions. The user types are assigned in the body because
    // m_userDataTypes belongs to the base class, which an initializer list here cannot reach.
    ScriptedTypeInfo(std::function<int32_t(SqlTypeInfo&)> in_prepare, std::vector<uint16_t> in_userTypes = {})
        : DSIExtTypeInfoMetadataSource({}, true), m_prepare(std::move(in_prepare))
    {
        m_userDataTypes = std::move(in_userTypes);
    }

    // The row as the last hook call left it, so it is meaningful only after a Move that returned
    // true.
    const SqlTypeInfo& Current() const { return m_last; }

protected:
    // The answer steers the base's cursor: 0 drops the type, 1 gives one row, and 2 gives a row
    // and asks again for the same type. The copy is taken after the callback so that Current()
    // shows the callback's changes.
    int32_t PrepareType(SqlTypeInfo& io_typeInfo) override
    {
        const int32_t answer = m_prepare(io_typeInfo);
        m_last = io_typeInfo;
        return answer;
    }
    // Fills the row for a user type from scratch, so nothing of the previous type is left in it.
    // It records the row as well, so Current() does not depend on PrepareType being called for
    // user types.
    void InitializeUserDataType(uint16_t in_userDataType, SqlTypeInfo& io_typeInfo) override
    {
        io_typeInfo = SqlTypeInfo();
        io_typeInfo.m_typeName = tavro_wstring(L"USER" + std::to_wstring(in_userDataType));
        m_last = io_typeInfo;
    }

private:
    std::function<int32_t(SqlTypeInfo&)> m_prepare;
    SqlTypeInfo m_last;
};

// Runs the cursor to its end and gives each row as "name:type", for example "V0:12". The source is
// used up afterwards.
std::vector<std::string> Names(ScriptedTypeInfo& io_source)
{
    std::vector<std::string> names;
    while (io_source.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
    {
        names.push_back(io_source.Current().m_typeName.GetAsUTF8() + ":" +
                        std::to_string(io_source.Current().m_dataType));
    }
    return names;
}

class TypeInfoTest : public FerrowTest::EngineCatalogTest
{
};

TEST_F(TypeInfoTest, TheThirtySixStandardTypesInDataTypeOrder)
{
    const std::vector<CatalogRow> rows = Call(Tavro::DSI::DSI_TYPE_INFO_METADATA, {Variant(int16_t(SQL_ALL_TYPES))});
    ASSERT_EQ(36u, rows.size());
    EXPECT_EQ("-11|-10|-9|-8|-7|-6|-5|-4|-3|-2|-1|1|2|3|4|5|6|7|8|12|91|92|93|101|102|103|104|105|106|107|108|109|110|111|112|113",
              Column(rows, "DATA_TYPE"));
    // Gives the first row with this type code, or an empty row when there is none. The at() calls
    // below then find no column, instead of comparing against a neighbouring type.
    const auto row = [&](const std::string& in_type) {
        for (const CatalogRow& each : rows)
        {
            if (each.at("DATA_TYPE") == in_type)
            {
                return each;
            }
        }
        return CatalogRow();
    };
    const CatalogRow varchar = row("12");
    EXPECT_EQ("510", varchar.at("COLUMN_SIZE"));
    EXPECT_EQ("'", varchar.at("LITERAL_PREFIX"));
    EXPECT_EQ("max length", varchar.at("CREATE_PARAMS"));
    EXPECT_EQ("1", varchar.at("CASE_SENSITIVE"));
    EXPECT_EQ("NULL", varchar.at("UNSIGNED_ATTRIBUTE"));
    const CatalogRow integer = row("4");
    EXPECT_EQ("NULL", integer.at("LITERAL_PREFIX"));
    EXPECT_EQ("2", integer.at("SEARCHABLE"));
    EXPECT_EQ("0", integer.at("MINIMUM_SCALE"));
    EXPECT_EQ("NULL", integer.at("INTERVAL_PRECISION"));
    EXPECT_EQ("10", integer.at("NUM_PREC_RADIX"));
    const CatalogRow binary = row("-2");
    EXPECT_EQ("0x", binary.at("LITERAL_PREFIX"));
    EXPECT_EQ("NULL", binary.at("LITERAL_SUFFIX"));
    EXPECT_EQ("0", binary.at("SEARCHABLE"));
    // 93 is SQL_TYPE_TIMESTAMP: 19 characters of date and time, a point and nine fraction digits
    // make 29.
    EXPECT_EQ("29", row("93").at("COLUMN_SIZE"));

    // Under ODBC 2 the date, time and timestamp codes are 9, 10 and 11 instead of 91, 92 and 93,
    // and so they sort ahead of VARCHAR's 12. The eleven negative codes and 1 to 8 fill rows 0 to
    // 18, which puts the three at rows 19 to 21.
    m_setup.m_environment.SetOdbcVersion(SQL_OV_ODBC2);
    const std::vector<CatalogRow> odbc2 = Call(Tavro::DSI::DSI_TYPE_INFO_METADATA, {Variant(int16_t(SQL_ALL_TYPES))});
    EXPECT_EQ("9|10|11", Column({odbc2[19], odbc2[20], odbc2[21]}, "DATA_TYPE"));
}

TEST_F(TypeInfoTest, PrepareTypeDropsRepeatsOrReportsTypes)
{
    ScriptedTypeInfo none([](SqlTypeInfo&) { return 0; });
    EXPECT_TRUE(Names(none).empty());

    // 2 then 1 for VARCHAR: two rows, the second not refilled.
    int varcharCalls = 0;
    // The first VARCHAR call names the row V0 and answers 2, so the source stays on the type. The
    // second call names it V1 and answers 1, which moves on. Both rows still carry type 12, and
    // the other types answer 0 and are dropped.
    ScriptedTypeInfo twice([&](SqlTypeInfo& io_type) {
        if (SQL_VARCHAR != io_type.m_dataType)
        {
            return 0;
        }
        io_type.m_typeName = tavro_wstring(L"V" + std::to_wstring(varcharCalls));
        return (0 == varcharCalls++) ? 2 : 1;
    });
    EXPECT_EQ((std::vector<std::string>{"V0:12", "V1:12"}), Names(twice));

    // Only SQL_CHAR and SQL_WLONGVARCHAR pass, so the standard types give rows 0 and 1. The last
    // standard type, 113, is dropped, and the cursor must go on to the user types instead of
    // ending there. They follow as rows 2 and 3, in the order given.
    ScriptedTypeInfo lastDropped(
        [](SqlTypeInfo& io_type) { return ((SQL_WVARCHAR == io_type.m_dataType) || (SQL_CHAR != io_type.m_dataType && SQL_WLONGVARCHAR != io_type.m_dataType)) ? 0 : 1; },
        {7, 9});
    const std::vector<std::string> names = Names(lastDropped);
    ASSERT_EQ(4u, names.size());
    EXPECT_EQ("USER7:1", names[2]);
    EXPECT_EQ("USER9:1", names[3]);
    // Names already met the end, and a further Move has to keep answering false.
    EXPECT_FALSE(lastDropped.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
}

TEST_F(TypeInfoTest, RefusalsOfTheTypeInformation)
{
    SqlTypeInfo row;
    EXPECT_TRUE(FerrowTest::RaisesA<Tavro::SQLEngine::SEInvalidArgumentException>(
        [&] { DSIExtTypeInfoMetadataSource::InitializeSqlType(SQL_UNKNOWN_TYPE, row); }));
    ScriptedTypeInfo source([](SqlTypeInfo&) { return 1; });
    // The cursor only goes forward. The refused move does no harm to it: the Move to the next row
    // right after still succeeds.
    EXPECT_TRUE(FerrowTest::RaisesA<Tavro::DSI::DSIException>([&] { source.Move(Tavro::DSI::DSI_DIR_FIRST, 0); }));
    ASSERT_TRUE(source.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
    // This needs a current row, hence the Move before it. The tag belongs to a column that the
    // type information does not have.
    EXPECT_TRUE(FerrowTest::RaisesA<Tavro::DSI::BadColumnException>(
        [&] { SourceText(source, Tavro::DSI::DSI_TABLE_NAME_COLUMN_TAG); }));
    // The callback keeps every type, so rows were still left. It is the closed cursor that makes
    // Move answer false.
    source.CloseCursor();
    EXPECT_FALSE(source.Move(Tavro::DSI::DSI_DIR_NEXT, 0));
}

class SortSpecsTest : public FerrowTest::EngineCatalogTest
{
protected:
    // Asks the engine for the sort specs alone, without fetching rows, and joins the column
    // numbers with commas. An empty string means no sorting at all. The table id is a plain number
    // so that a test can also pass one that names no function.
    std::string Keys(int32_t in_tableId, bool in_isOLEDB, const Tavro::DSI::DSIMetadataRestrictions& in_restrictions = {})
    {
        auto engine = Engine();
        std::vector<SESortSpec> specs;
        engine->BuildMetadataSortSpecs(static_cast<Tavro::DSI::DSIMetadataTableID>(in_tableId), in_restrictions,
                                       in_isOLEDB, specs);
        std::string keys;
        for (const SESortSpec& spec : specs)
        {
            EXPECT_TRUE(spec.m_isAscending);
            keys += (keys.empty() ? "" : ",") + std::to_string(spec.m_column);
        }
        return keys;
    }
};

TEST_F(SortSpecsTest, EveryCatalogFunctionInOdbcAndOleDbOrder)
{
    // Each case holds the table id, then the ODBC order, then the OLE DB order. The case {13,
    // "1,0", ""} sorts by column 1 and then column 0 for ODBC, and not at all for OLE DB.
    const struct
    {
        int32_t m_tableId;
        const char* m_odbc;
        const char* m_oledb;
    } cases[] = {
        {0, "3,0,1,2", "3,0,1,2"},     {1, "0", "0"},
        {2, "1", "1"},                 {3, "3", "3"},
        {4, "0,1,2,5,4", "0,1,2,5"},   {5, "0,1,2,16", "0,1,2"},
        {6, "0,1,2,3,6", "2,3,4,5,6,7,8"}, {7, "", "4,5,6"},
        {8, "0,1,2,4", "0,1,2"},       {9, "0", "0"},
        {10, "0,1,2,3,6,4,5,7", "0,1,2,3,6,4,5,7"}, {11, "0,1,2", "0,1,2"},
        {12, "0,1,2,19,17", "0,1,2"},  {13, "1,0", ""},
        {14, "0,1", "0,1"},            {15, "0,1,2,5", "0,1,2,5"},
        {16, "0,1,2,16", "0,1,2,16"},  {17, "0,1,2,3", "0,1,2,3"},
    };
    for (const auto& each : cases)
    {
        EXPECT_EQ(each.m_odbc, Keys(each.m_tableId, false)) << each.m_tableId;
        EXPECT_EQ(each.m_oledb, Keys(each.m_tableId, true)) << each.m_tableId;
    }
    // 18 is one past the last id in the table above. The id must come back as the message's
    // parameter.
    const auto raised = FerrowTest::Raised([&] { Keys(18, false); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("InvalidMetadataTableID", raised->GetMessageKeyOrText().GetAsUTF8());
    EXPECT_EQ("18", FerrowTest::Parameters(*raised));
}

// The foreign-key table decides when both are named; a null text names
// nothing.
TEST_F(SortSpecsTest, ForeignKeysByTheTablesNamed)
{
    const auto pk = Tavro::DSI::DSI_PK_TABLE_NAME_COLUMN_TAG;
    const auto fk = Tavro::DSI::DSI_FK_TABLE_NAME_COLUMN_TAG;
    // With the primary-key table named, alone or together with the foreign-key table, the keys are
    // 4, 5, 6 and 8. The foreign-key table on its own gives 0, 1, 2 and 8.
    EXPECT_EQ("4,5,6,8", Keys(7, false, {{pk, tavro_wstring(L"p")}, {fk, tavro_wstring(L"f")}}));
    EXPECT_EQ("4,5,6,8", Keys(7, false, {{pk, tavro_wstring(L"p")}}));
    // The null primary-key text counts as absent although its tag is in the restrictions, so the
    // foreign-key table is the only one named. With the null text alone there is no order, the
    // same as with no restrictions.
    EXPECT_EQ("0,1,2,8", Keys(7, false, {{pk, tavro_wstring()}, {fk, tavro_wstring(L"f")}}));
    EXPECT_EQ("", Keys(7, false, {{pk, tavro_wstring()}}));
}

TEST_F(SortSpecsTest, FunctionsTheConnectionLacksAreNotSupported)
{
    // A schema usage mask of zero says that schemas can be used in no kind of statement, so the
    // catalog function that lists them is refused.
    m_setup.m_connection.SetProperty(Tavro::DSI::DSI_CONN_SCHEMA_USAGE,
                                     Tavro::Support::AttributeData::MakeNewUInt32AttributeData(0));
    const auto raised = FerrowTest::Raised([&] { Call(Tavro::DSI::DSI_CATALOG_SCHEMA_METADATA, {Variant(), Variant()}); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ("FuncNotSupported", raised->GetMessageKeyOrText().GetAsUTF8());
}

} // namespace
