// The server's SQL types as the engine and the application see them: the
// rows of SQLGetTypeInfo by Hive feature level and character-type choice,
// and the conversions the engine may accept from a timestamp.
#include "product_driver_testing.h"
#include "typed_data_environment_testing.h"

#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneSupportedConversions.h"
#include "driver/DataEngine/DruneTypeInfoMetadataSource.h"

#include "DSI/DSIOutputMetadataColumnTag.h"
#include "SQLEngine/DSIExtSupportedConversions.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "ExceptionTesting.h"
#include "FakeLogger.h"

#include <sqlext.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace FerrowTest;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlData;
using Tavro::Support::tavro_wstring;

namespace {

::testing::Environment* const s_configuration = ::testing::AddGlobalTestEnvironment(new ProductConfiguration());
::testing::Environment* const s_typedData = ::testing::AddGlobalTestEnvironment(new TypedDataEnvironment());

// A holder of one output column of SQLGetTypeInfo.
class Cell
{
public:
    // The holder is built from the metadata, so the metadata must exist first. That holds because
    // m_metadata is declared before m_data; the order in this list alone would not ensure it.
    explicit Cell(int16_t in_sqlType)
        : m_metadata(Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                         ->CreateNewSqlTypeMetadata(in_sqlType)),
          m_data(Tavro::Support::SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
              m_metadata.Get()))
    {
    }

    // The cell keeps ownership. The pointer is for the length of a GetMetadata call, which writes
    // the column's value through it.
    SqlData* Get() { return m_data.Get(); }

    // Reads the buffer by the cell's own type: four bytes for SQL_INTEGER, two for anything else.
    // Use it on SQL_INTEGER and SQL_SMALLINT cells only, after a GetMetadata call has filled them.
    // The null flag is not looked at.
    std::string Number() const
    {
        if (SQL_INTEGER == m_metadata->GetSqlType())
        {
            return std::to_string(*static_cast<const int32_t*>(m_data->GetBuffer()));
        }
        return std::to_string(*static_cast<const int16_t*>(m_data->GetBuffer()));
    }

    // Turns the raw bytes into UTF-8 by way of the metadata's encoding, so a wide-character cell
    // compares with plain literals. The length comes from the holder, because the buffer is not
    // taken to be null-terminated.
    std::string Text() const
    {
        return tavro_wstring(
                   static_cast<const char*>(m_data->GetBuffer()),
                   Tavro::Support::tavro_number_cast_throw<int32_t>(m_data->GetLength(), __func__, __FILE__, __LINE__),
                   m_metadata->GetEncoding())
            .GetAsUTF8();
    }

private:
    // Must stay above m_data: members are built in this order and destroyed in the reverse one, so
    // the metadata outlives the holder made from it.
    AutoPtr<Tavro::Support::SqlTypeMetadata> m_metadata;
    AutoPtr<SqlData> m_data;
};

// One settings object serves all the calls within a test. TypeRows overwrites the level and the
// character choice each time, while the two lengths from the constructor stay.
class TypeInfoTest : public ProductDriverTest
{
protected:
    TypeInfoTest() : m_log(Tavro::Support::LOG_WARNING), m_settings(nullptr, nullptr, nullptr)
    {
        // Both lengths come back in the expected rows: 1234 as the size of BINARY, 99 as the size
        // of VARCHAR and STRING. CHAR keeps its own 255 whatever is set here.
        m_settings.m_binaryColumnLength = 1234;
        m_settings.m_defaultStringColumnLength = 99;
    }

    // Each row as "TYPE_NAME DATA_TYPE size USER_DATA_TYPE", in the order
    // the source gives them.
    std::vector<std::string> TypeRows(int32_t in_level, bool in_isUnicode, bool in_isODBC3 = true)
    {
        // Both settings are written before the source is built, so it sees them whether it reads
        // them in its constructor or while it moves.
        m_settings.m_hiveVersionClass = in_level;
        m_settings.m_useUnicodeSqlCharacterTypes = in_isUnicode;
        Tavro::Drune::DruneTypeInfoMetadataSource source(Tavro::DSI::DSIMetadataRestrictions(), m_log, m_settings,
                                                         in_isODBC3);
        // The cells are made once and refilled for each row. Their types must suit Number and
        // Text: 16-bit for the type codes, 32-bit for the size, wide characters for the names.
        Cell name(SQL_WVARCHAR);
        Cell localName(SQL_WVARCHAR);
        Cell type(SQL_SMALLINT);
        Cell size(SQL_INTEGER);
        Cell user(SQL_SMALLINT);
        std::vector<std::string> rows;
        // The first move leads to the first row, so nothing is read before it; a false return ends
        // the list.
        while (source.Move(Tavro::DSI::DSI_DIR_NEXT, 0))
        {
            source.GetMetadata(Tavro::DSI::DSI_TYPE_NAME_COLUMN_TAG, name.Get(), 0, -1);
            source.GetMetadata(Tavro::DSI::DSI_LOCAL_TYPE_NAME_COLUMN_TAG, localName.Get(), 0, -1);
            source.GetMetadata(Tavro::DSI::DSI_DATA_TYPE_COLUMN_TAG, type.Get(), 0, -1);
            source.GetMetadata(Tavro::DSI::DSI_COLUMN_SIZE_COLUMN_TAG, size.Get(), 0, -1);
            source.GetMetadata(Tavro::DSI::DSI_USER_DATA_TYPE_COLUMN_TAG, user.Get(), 0, -1);
            // A mismatch here does not end the loop. The row is still collected, so the caller's
            // comparison reports as well.
            EXPECT_EQ(name.Text(), localName.Text());
            // For example "BIGINT -5 19 0": SQL_BIGINT is -5, 19 is the column size, and 0 the
            // user data type. In the expected rows only VARCHAR has a user data type of 1.
            rows.push_back(name.Text() + " " + type.Number() + " " + size.Number() + " " + user.Number());
        }
        return rows;
    }

    FakeLogger m_log;
    Tavro::Drune::DruneSettings m_settings;
};

// The type TypeRows returns, so that EXPECT_EQ compares element by element, order included.
typedef std::vector<std::string> Rows;

// The lists grow with the level: 1 adds TIMESTAMP and BINARY, 2 adds DECIMAL, 3 adds DATE and
// VARCHAR, and 4 adds CHAR. The Unicode choice changes only the codes of the character types, from
// 1 and 12 to -8 and -9, and the place of CHAR. The size of TIMESTAMP is 19 characters up to the
// seconds, a point and six digits, 26 in all.
TEST_F(TypeInfoTest, RowsByHiveLevelAndUnicode)
{
    // The base's sizes of the types whose size the server keeps; a
    // TIMESTAMP holds microseconds.
    const std::string BIGINT = "BIGINT -5 19 0", BOOLEAN = "BOOLEAN -7 1 0", DOUBLE = "DOUBLE 8 53 0",
                      INT = "INT 4 10 0", FLOAT = "FLOAT 7 24 0", SMALLINT = "SMALLINT 5 5 0",
                      TINYINT = "TINYINT -6 3 0", TIMESTAMP = "TIMESTAMP 93 26 0", BINARY = "BINARY -3 1234 0",
                      DECIMAL = "DECIMAL 3 38 0", DATE = "DATE 91 10 0";
    const struct
    {
        int32_t level;
        bool isUnicode;
        // The order counts. At level 4 CHAR comes first without Unicode, but between BINARY and
        // VARCHAR with it.
        Rows rows;
    } cases[] = {
        {0, false, {BIGINT, BOOLEAN, DOUBLE, INT, FLOAT, SMALLINT, TINYINT, "STRING 12 99 0"}},
        {0, true, {BIGINT, BOOLEAN, DOUBLE, INT, FLOAT, SMALLINT, TINYINT, "STRING -9 99 0"}},
        {1, false, {BIGINT, BOOLEAN, DOUBLE, INT, FLOAT, SMALLINT, TINYINT, TIMESTAMP, BINARY, "STRING 12 99 0"}},
        {1, true, {BIGINT, BOOLEAN, DOUBLE, INT, FLOAT, SMALLINT, TINYINT, TIMESTAMP, BINARY, "STRING -9 99 0"}},
        {2,
         false,
         {BIGINT, BOOLEAN, DECIMAL, DOUBLE, INT, FLOAT, SMALLINT, TINYINT, TIMESTAMP, BINARY, "STRING 12 99 0"}},
        {2,
         true,
         {BIGINT, BOOLEAN, DECIMAL, DOUBLE, INT, FLOAT, SMALLINT, TINYINT, TIMESTAMP, BINARY, "STRING -9 99 0"}},
        {3,
         false,
         {BIGINT, BOOLEAN, DECIMAL, DOUBLE, INT, FLOAT, SMALLINT, TINYINT, DATE, TIMESTAMP, BINARY, "VARCHAR 12 99 1",
          "STRING 12 99 0"}},
        {3,
         true,
         {BIGINT, BOOLEAN, DECIMAL, DOUBLE, INT, FLOAT, SMALLINT, TINYINT, DATE, TIMESTAMP, BINARY, "VARCHAR -9 99 1",
          "STRING -9 99 0"}},
        {4,
         false,
         {"CHAR 1 255 0", BIGINT, BOOLEAN, DECIMAL, DOUBLE, INT, FLOAT, SMALLINT, TINYINT, DATE, TIMESTAMP, BINARY,
          "VARCHAR 12 99 1", "STRING 12 99 0"}},
        {4,
         true,
         {BIGINT, BOOLEAN, DECIMAL, DOUBLE, INT, FLOAT, SMALLINT, TINYINT, DATE, TIMESTAMP, BINARY, "CHAR -8 255 0",
          "VARCHAR -9 99 1", "STRING -9 99 0"}},
    };
    for (const auto& c : cases)
    {
        // Every case fails at the same line, so the trace is what tells the level and the
        // character choice.
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.isUnicode ? " Unicode" : ""));
        EXPECT_EQ(c.rows, TypeRows(c.level, c.isUnicode));
    }
    // ODBC 2 codes for the date and the timestamp.
    const Rows odbc2 = TypeRows(4, false, false);
    // Only these two rows are looked at. Their codes go from 91 to 9 and from 93 to 11, while the
    // sizes stay 10 and 26.
    EXPECT_EQ(1, std::count(odbc2.begin(), odbc2.end(), "DATE 9 10 0"));
    EXPECT_EQ(1, std::count(odbc2.begin(), odbc2.end(), "TIMESTAMP 11 26 0"));
}

TEST(SupportedConversionsTest, ATimestampConvertsToWhatTheServerCasts)
{
    Tavro::Drune::DruneSupportedConversions conversions;
    // Dates and timestamps are listed under both their ODBC 2 and ODBC 3 codes, since an
    // application may ask with either.
    const std::vector<int16_t> supported = {SQL_CHAR,           SQL_NUMERIC, SQL_DECIMAL, SQL_INTEGER,   SQL_SMALLINT,
                                            SQL_REAL,           SQL_DOUBLE,  SQL_VARCHAR, SQL_VARBINARY, SQL_BIT,
                                            SQL_TINYINT,        SQL_BIGINT,  SQL_DATE,    SQL_TYPE_DATE, SQL_TIMESTAMP,
                                            SQL_TYPE_TIMESTAMP, SQL_WCHAR,   SQL_WVARCHAR};
    // Near relatives can fall on different sides: SQL_FLOAT is refused though SQL_REAL and
    // SQL_DOUBLE are supported, and SQL_BINARY is refused though SQL_VARBINARY is not.
    const std::vector<int16_t> refused = {SQL_FLOAT,
                                          SQL_LONGVARCHAR,
                                          SQL_BINARY,
                                          SQL_LONGVARBINARY,
                                          SQL_TIME,
                                          SQL_TYPE_TIME,
                                          SQL_WLONGVARCHAR,
                                          SQL_GUID,
                                          SQL_INTERVAL_YEAR,
                                          SQL_INTERVAL_MONTH,
                                          SQL_INTERVAL_YEAR_TO_MONTH,
                                          SQL_INTERVAL_DAY,
                                          SQL_INTERVAL_HOUR,
                                          SQL_INTERVAL_MINUTE,
                                          SQL_INTERVAL_SECOND,
                                          SQL_INTERVAL_DAY_TO_HOUR,
                                          SQL_INTERVAL_DAY_TO_MINUTE,
                                          SQL_INTERVAL_DAY_TO_SECOND,
                                          SQL_INTERVAL_HOUR_TO_MINUTE,
                                          SQL_INTERVAL_HOUR_TO_SECOND,
                                          SQL_INTERVAL_MINUTE_TO_SECOND};
    // Both codes of a timestamp, 11 and 93, must give the same answers.
    for (const int16_t source : {SQL_TIMESTAMP, SQL_TYPE_TIMESTAMP})
    {
        for (const int16_t target : supported)
        {
            EXPECT_TRUE(conversions.IsSupportedConversion(source, target)) << source << " to " << target;
        }
        for (const int16_t target : refused)
        {
            EXPECT_FALSE(conversions.IsSupportedConversion(source, target)) << source << " to " << target;
        }
        // A type that cannot be converted to gives false, but a code that is no SQL type raises an
        // error. The two outcomes must stay apart.
        EXPECT_EQ("InvalidSqlDataType", RaisedKey([&] { conversions.IsSupportedConversion(source, 999); }));
    }
    // Other sources keep the engine's answer, errors included.
    Tavro::SQLEngine::DSIExtSupportedConversions engine;
    std::vector<int16_t> targets = supported;
    targets.insert(targets.end(), refused.begin(), refused.end());
    // The invalid code joins the list so that the errors are compared too, not only the answers.
    targets.push_back(999);
    for (const int16_t source : {SQL_TYPE_DATE, SQL_DATE, SQL_VARCHAR, SQL_INTEGER})
    {
        for (const int16_t target : targets)
        {
            // Reset for each target. When a call raises, its assignment never happens and the flag
            // stays false.
            bool drune = false;
            bool expected = false;
            const std::string druneError =
                RaisedKey([&] { drune = conversions.IsSupportedConversion(source, target); });
            const std::string engineError = RaisedKey([&] { expected = engine.IsSupportedConversion(source, target); });
            // The keys are compared besides the answers: if only one side raised while the other
            // answered false, the flags alone would look equal.
            EXPECT_EQ(engineError, druneError) << source << " to " << target;
            EXPECT_EQ(expected, drune) << source << " to " << target;
        }
    }
}

} // namespace
