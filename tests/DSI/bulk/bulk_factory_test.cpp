// The bulk converter factory and its builder table: the table against the
// per-value cells, the rows switched on, Create's lookup with the default C
// type, and what the builders copy from the metadata.
#include "bulk_testing.h"

#include "ExceptionTesting.h"

#include "DSI/DSISqlToCBulkConverterFactory.h"
#include "DSI/SqlToCBulkBuilders.h"
#include "DSI/SqlToCBulkRows.h"
#include "Support/TypedDataWrapper/Conversions/BinaryAndGuidFunctors.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntervalSqlToCFunctors.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

#include <gtest/gtest.h>

#include <sqlext.h>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using FerrowTest::BulkCellSpec;
using FerrowTest::BulkCrossCheck;
using FerrowTest::EveryBulkRowTable;
using FerrowTest::RaisedKey;
using FerrowTest::TypeInfoConnection;

namespace {

// Checks which converter the factory picks and with what settings, without converting a value. The
// table tests compare builder pointers: the table of every row against the per-value cells, then
// the process-wide table against the table of every row. The factory tests turn a BulkCellSpec
// into SQL and C metadata, pass both to Create, and use FunctorOf to read the state of the functor
// inside the result. Their factory is given the table of every row, so the outcome does not depend
// on which rows are switched on.
TEST(BulkBuilderTableTest, EveryRowHoldsThePerValueCellsLessThreeLongTargets)
{
    const SqlToCBulkBuilderTable& table = EveryBulkRowTable();
    int32_t cells = 0;
    for (int32_t sql = 0; sql < TDW_TYPE_COUNT; ++sql)
    {
        for (int32_t c = 0; c < TDW_TYPE_COUNT; ++c)
        {
            const bool perValue = SqlToCShape::NONE != GetSqlToCCell(sql, c).shape;
            // Of the character types, CHAR alone is excepted; LONGVARCHAR keeps its TDW_C_LONG
            // builder, as the last line of the test confirms.
            const bool oneAtATime =
                TDW_C_LONG == c && (TDW_SQL_CHAR == sql || TDW_SQL_NUMERIC == sql || TDW_SQL_DECIMAL == sql);
            // Works in both directions: a missing builder fails, and so does one for a pair that
            // has no per-value cell.
            ASSERT_EQ(perValue && !oneAtATime, nullptr != table[sql][c]) << "SQL " << sql << " to C " << c;
            cells += nullptr != table[sql][c] ? 1 : 0;
        }
    }
    EXPECT_EQ(887, SqlToCCells::CELL_COUNT);
    EXPECT_EQ(884, cells);
    EXPECT_EQ(nullptr, table[TDW_SQL_CHAR][TDW_C_LONG]);
    EXPECT_NE(nullptr, table[TDW_SQL_LONGVARCHAR][TDW_C_LONG]);
}

TEST(BulkBuilderTableTest, OnlyTheRowsSwitchedOnAreInTheProcessTable)
{
    const SqlToCBulkBuilderTable& every = EveryBulkRowTable();
    const SqlToCBulkBuilderTable& table = GetSqlToCBulkBuilderTable();
    EXPECT_EQ(&table, &GetSqlToCBulkBuilderTable()) << "filled once";
    for (int32_t sql = 0; sql < TDW_TYPE_COUNT; ++sql)
    {
        // The range is tested first so that BulkRowBit is called just for SQL types from FIRST_SQL
        // to LAST_SQL; the loop also passes through types outside it.
        const bool on = SqlToCCells::FIRST_SQL <= sql && sql <= SqlToCCells::LAST_SQL && 0 != (BULK_ROWS_ON & BulkRowBit(sql));
        for (int32_t c = 0; c < TDW_TYPE_COUNT; ++c)
        {
            ASSERT_EQ(on ? every[sql][c] : nullptr, table[sql][c]) << "SQL " << sql << " to C " << c;
        }
    }
    SqlToCBulkBuilderTable one;
    // A mask with a single bit fills that row and leaves its neighbour UINTEGER empty.
    InitializeSqlToCBulkBuilderTable(one, BulkRowBit(TDW_SQL_SINTEGER));
    EXPECT_EQ(every[TDW_SQL_SINTEGER][TDW_C_SLONG], one[TDW_SQL_SINTEGER][TDW_C_SLONG]);
    EXPECT_EQ(nullptr, one[TDW_SQL_UINTEGER][TDW_C_SLONG]);
}

class BulkFactoryTest : public ::testing::Test
{
protected:
    // m_factory is built from m_connection, so it has to stay declared after it.
    BulkFactoryTest() : m_factory(m_connection, EveryBulkRowTable()) {}

    AutoPtr<ISqlToCBulkConverter> Create(const BulkCellSpec& in_spec)
    {
        // Create reads the buffer's metadata and not its data, so one byte will do for any
        // declared length.
        std::vector<unsigned char> unused(1);
        const SqlCTypeMetadata& cMeta = *m_check.Buffer(in_spec, unused).GetMetadata();
        return m_factory.Create(m_check.SqlMeta(in_spec), cMeta, m_warnings);
    }

    // The choice of functor shows in the converter's concrete type, so the cast is itself a check:
    // it fails for a converter built on a different functor, even for the same pair of types.
    template <class F>
    const F& FunctorOf(const AutoPtr<ISqlToCBulkConverter>& in_converter)
    {
        const auto* converter = dynamic_cast<const SqlToCBulkConverter<F, false>*>(in_converter.Get());
        EXPECT_NE(nullptr, converter) << "not the converter of the expected functor";
        static const F* none = nullptr;
        return converter ? converter->GetFunctor() : *none;
    }

    BulkCrossCheck m_check;
    FerrowTest::SilentListener m_warnings;
    TypeInfoConnection m_connection;
    DSISqlToCBulkConverterFactory m_factory;
};

TEST_F(BulkFactoryTest, TheDefaultCTypeIsLookedUpButTheBuilderSeesItUnchanged)
{
    // GUID as SQL_C_DEFAULT: the GUID-to-GUID converter, whose functor has
    // no state; an interval shows that the metadata still said DEFAULT.
    AutoPtr<ISqlToCBulkConverter> guid = Create({SQL_GUID, SQL_C_DEFAULT, 16});
    typedef SqlToCBulkConverter<SqlToCFunctor<TDW_SQL_GUID, TDW_C_GUID>, false> GuidConverter;
    EXPECT_NE(nullptr, dynamic_cast<GuidConverter*>(guid.Get()));

    // The declared C leading precision of 7 is passed over in favour of 2, while the SQL side
    // keeps its 5. Had the builder seen the looked-up interval type instead, the 7 would have been
    // copied, as the explicit type shows in BuildersCopyTheStateOfTheirCell.
    AutoPtr<ISqlToCBulkConverter> day = Create({SQL_INTERVAL_DAY, SQL_C_DEFAULT, 28, 5, -1, 7});
    typedef SqlToCFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_INTERVAL_DAY> DayFunctor;
    EXPECT_EQ(2u, FunctorOf<DayFunctor>(day).GetState().m_cLeadingPrecision) << "2 for the default C type";
    EXPECT_EQ(5u, FunctorOf<DayFunctor>(day).GetState().m_sqlLeadingPrecision);
}

TEST_F(BulkFactoryTest, PairsWithoutACellAndTypesOutsideTheTableGiveNothing)
{
    // Both types are in the table, but no cell converts a date to a time, so the result is null
    // and nothing is raised.
    EXPECT_TRUE(Create({SQL_TYPE_DATE, SQL_C_TYPE_TIME, 6}).IsNull());
    EXPECT_FALSE(Create({SQL_INTEGER, SQL_C_SLONG, 4}).IsNull());
    // No ODBC code gives TDW_C_LONG: the type is set on the metadata.
    for (const int16_t sqlType : {SQL_CHAR, SQL_DECIMAL, SQL_NUMERIC, SQL_LONGVARCHAR})
    {
        std::vector<unsigned char> unused(1);
        SqlCTypeMetadata& cLong = *m_check.Buffer({sqlType, SQL_C_SLONG, 4}, unused).GetMetadata();
        // Changes the TDW type alone, after the metadata was made for SQL_C_SLONG. Of the four
        // sources, LONGVARCHAR is the one that gets a converter.
        cLong.SetTDWType(TDW_C_LONG);
        const bool built = !m_factory.Create(m_check.SqlMeta({sqlType, SQL_C_SLONG}), cLong, m_warnings).IsNull();
        EXPECT_EQ(SQL_LONGVARCHAR == sqlType, built) << "SQL type " << sqlType << " into TDW_C_LONG";
    }

    SqlTypeMetadataFactory& sqlFactory = m_check.Holders().m_sqlFactory;
    AutoPtr<SqlTypeMetadata> custom = sqlFactory.CreateNewSqlTypeMetadata(SQL_INTEGER);
    // Lies outside the table's SQL types. With an explicit C type the lookup must give null, not
    // read past the rows.
    custom->SetTDWType(TDW_SQL_CUSTOM);
    std::vector<unsigned char> unused(1);
    const SqlCTypeMetadata& binary = *m_check.Buffer({SQL_INTEGER, SQL_C_BINARY, 8}, unused).GetMetadata();
    EXPECT_TRUE(m_factory.Create(*custom, binary, m_warnings).IsNull());

    AutoPtr<SqlTypeMetadata> noType = sqlFactory.CreateNewSqlTypeMetadata(SQL_INTEGER);
    noType->SetTDWType(TDW_SQL_NOTYPE);
    // SQL_C_DEFAULT makes Create look for the default C type of the SQL type. NOTYPE has none, so
    // this raises an error, unlike the null result for TDW_SQL_CUSTOM with an explicit C type.
    const SqlCTypeMetadata& defaulted = *m_check.Buffer({SQL_INTEGER, SQL_C_DEFAULT, 8}, unused).GetMetadata();
    EXPECT_EQ("InvalidArgumentParam", RaisedKey([&] { m_factory.Create(*noType, defaulted, m_warnings); }));
}

TEST_F(BulkFactoryTest, BuildersCopyTheStateOfTheirCell)
{
    typedef SqlToCFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_INTERVAL_DAY> DayFunctor;
    // The C side takes its own 5 and the SQL side 3; different numbers would expose a builder that
    // swaps them.
    AutoPtr<ISqlToCBulkConverter> day = Create({SQL_INTERVAL_DAY, SQL_C_INTERVAL_DAY, 28, 3, -1, 5});
    EXPECT_EQ(5u, FunctorOf<DayFunctor>(day).GetState().m_cLeadingPrecision) << "an explicit precision is copied";
    EXPECT_EQ(3u, FunctorOf<DayFunctor>(day).GetState().m_sqlLeadingPrecision);

    typedef SqlToCFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_SLONG> SlongFunctor;
    AutoPtr<ISqlToCBulkConverter> slong = Create({SQL_INTERVAL_DAY, SQL_C_SLONG, 100});
    EXPECT_EQ(4, FunctorOf<SlongFunctor>(slong).GetState().m_targetLength) << "the type's size, not the 100 declared";

    typedef SqlToCFunctor<TDW_SQL_INTERVAL_DAY, TDW_C_CHAR> CharFunctor;
    AutoPtr<ISqlToCBulkConverter> text = Create({SQL_INTERVAL_DAY, SQL_C_CHAR, 10});
    // Text has no fixed size, so here the declared length is kept, unlike the 4 for SLONG.
    EXPECT_EQ(10, FunctorOf<CharFunctor>(text).GetState().m_targetLength);
}

TEST_F(BulkFactoryTest, CharacterPairsChooseTheirFunctorByTheEncodings)
{
    // Narrow source, narrow buffer, both UTF-8: a copy of bytes.
    AutoPtr<ISqlToCBulkConverter> narrow = Create({SQL_VARCHAR, SQL_C_CHAR, 10});
    EXPECT_EQ(10, FunctorOf<CharToCharIdentEncCvtFunctor<1>>(narrow).GetTargetLength());

    // Wide source in UTF-16 into a UTF-16 buffer: units of 2 bytes.
    {
        // The inner block ends this encoding before the UTF-32 one below begins.
        FerrowTest::ScopedDriverManagerEncoding utf16Buffers(ENC_UTF_16LE);
        AutoPtr<ISqlToCBulkConverter> utf16 = Create({SQL_WVARCHAR, SQL_C_WCHAR, 12});
        // The target length stays in bytes: 12, not 6 units.
        EXPECT_EQ(12, FunctorOf<CharToCharIdentEncCvtFunctor<2>>(utf16).GetTargetLength());
    }

    // The same source into UTF-32 buffers: transcoded.
    FerrowTest::ScopedDriverManagerEncoding utf32Buffers(ENC_UTF_32LE);
    AutoPtr<ISqlToCBulkConverter> utf32 = Create({SQL_WVARCHAR, SQL_C_WCHAR, 12});
    EXPECT_EQ(ENC_UTF_16LE, FunctorOf<CharToFromWCharCvtFunctor>(utf32).GetSourceEncoding());
    EXPECT_EQ(ENC_UTF_32LE, FunctorOf<CharToFromWCharCvtFunctor>(utf32).GetTargetEncoding());
    // Switches the source side to UTF-32 as well, so the encodings agree again and the choice goes
    // back to a plain copy, now in units of 4 bytes. The setting stays on the shared metadata
    // factory, so the UTF-16 cases have to come first.
    m_check.Holders().m_sqlFactory.SetWCharEncoding(ENC_UTF_32LE);
    AutoPtr<ISqlToCBulkConverter> both32 = Create({SQL_WVARCHAR, SQL_C_WCHAR, 12});
    EXPECT_EQ(12, FunctorOf<CharToCharIdentEncCvtFunctor<4>>(both32).GetTargetLength());
}

} // namespace
