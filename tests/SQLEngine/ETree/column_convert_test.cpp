// Column references, boolean values, the cached value's serve rules, and
// conversions on their three roads: whole values through the SQL-to-SQL
// converter, character and binary values in pieces through a stream
// converter, and literals converted once.
#include "../../Support/warning_listener_testing.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/ETree/ETConvertFactory.h"
#include "SQLEngine/ETree/Value/ETArithmeticExprFactory.h"
#include "SQLEngine/ETree/Value/ETBooleanValueExpr.h"
#include "SQLEngine/ETree/Value/ETCachedValueExpr.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/ETree/Value/ETLiteralFactory.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SQLState.h"
#include "Support/TypedDataWrapper/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "etree_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Tavro::SQLEngine;
using namespace ETreeTesting;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlData;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

namespace {

std::string BytesOf(SqlData& in_value)
{
    // The length is passed explicitly because binary and UTF-16 values contain zero bytes, at
    // which a plain C string would end.
    return std::string(static_cast<const char*>(in_value.GetBuffer()), in_value.GetLength());
}

std::string Hex(const std::string& in_bytes)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    // The loop variable is unsigned so that a byte such as 0xAB shifts to 10 and picks 'A'. As a
    // signed char it would be negative and index before the table.
    for (unsigned char byte : in_bytes)
    {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0x0F];
    }
    return text;
}

// "aé€bcd": six characters, nine bytes in UTF-8.
const std::string SIX_CHARACTERS_UTF8 = "a\xC3\xA9\xE2\x82\xAC"
                                        "bcd";

TestCell Utf16(const std::u16string& in_text)
{
    // Two bytes are reserved for each UTF-16 code unit, so "abcdef" makes a cell of 12 bytes. The
    // copy below keeps the byte order of the machine.
    TestCell cell{TestCell::VALUE, std::vector<unsigned char>(2 * in_text.size())};
    std::memcpy(cell.m_bytes.data(), in_text.data(), cell.m_bytes.size());
    return cell;
}

TestCell Bytes(const std::string& in_bytes)
{
    // A text cell is just a run of bytes here; the source type given to the conversion decides
    // whether they are read as characters or as binary.
    return TestCell::Text(in_bytes);
}

// One piece as a consumer reads it: the holder cleared, then filled.
struct Piece
{
    // When this is set, m_bytes is empty, so an empty string and a NULL differ in this flag alone.
    bool m_isNull;
    std::string m_bytes;
    // What RetrieveData returned: true while bytes of the value remain after this piece.
    bool m_hasMore;
};

Piece ReadPiece(ETValueExpr& io_node, ETDataRequest& io_request, int64_t in_offset, int64_t in_maxSize)
{
    SqlData* value = io_request.GetSqlData();
    // The same holder serves one read after another, and a producer may leave the NULL flag as it
    // finds it. Without this line a NULL would cling to the values read after it.
    value->SetNull(false);
    value->SetLength(0);
    // Offset and maximum size count bytes of the value in the requested type, not bytes of the
    // source.
    io_request.SetOffset(in_offset);
    io_request.SetMaxSize(in_maxSize);
    const bool hasMore = io_node.RetrieveData(io_request);
    return Piece{value->IsNull(), value->IsNull() ? std::string() : BytesOf(*value), hasMore};
}

// Every piece of one value from the offset on, in pieces of the size.
std::vector<Piece> ReadAll(ETValueExpr& io_node, ETDataRequest& io_request, int64_t in_maxSize)
{
    std::vector<Piece> pieces;
    int64_t offset = 0;
    for (;;)
    {
        pieces.push_back(ReadPiece(io_node, io_request, offset, in_maxSize));
        // The next offset follows from the bytes received, not from the maximum size, so a short
        // piece leaves no gap.
        offset += static_cast<int64_t>(pieces.back().m_bytes.size());
        // The limit stops the loop after 1001 pieces, so a node that keeps promising more makes a
        // test fail instead of hang.
        if (!pieces.back().m_hasMore || pieces.size() > 1000)
        {
            return pieces;
        }
    }
}

// NULL pieces add nothing, so a test that must tell NULL from empty text looks at the pieces
// themselves.
std::string Joined(const std::vector<Piece>& in_pieces)
{
    std::string bytes;
    for (const Piece& piece : in_pieces)
    {
        bytes += piece.m_bytes;
    }
    return bytes;
}

// The SQL-to-SQL converters of the tables, counting how many values they
// convert. Told to, they cut binary values to their column size with a
// truncation warning, as a driver's own converter may.
class CountingConverter : public Tavro::Support::ISqlToSqlConverter
{
public:
    // The counter is held by reference and belongs to the factory, so the factory has to outlive
    // the converters it makes.
    CountingConverter(AutoPtr<Tavro::Support::ISqlToSqlConverter> in_converter, size_t& io_conversions,
                      bool in_cutsBinary)
        : m_converter(std::move(in_converter)), m_conversions(io_conversions), m_cutsBinary(in_cutsBinary)
    {
    }
    AutoPtr<Tavro::Support::ConversionResult> Convert(SqlData& in_source, SqlData& in_target) override
    {
        // Counted before the call, so a conversion that fails is included. The literal tests rely
        // on this to show that a failure is not tried again.
        ++m_conversions;
        AutoPtr<Tavro::Support::ConversionResult> result = m_converter->Convert(in_source, in_target);
        const uint64_t columnSize = in_target.GetMetadata()->GetLengthOrIntervalPrecision();
        // The cut comes after the real conversion: 300 bytes for a column of size 100 are first
        // written in full, then the length is set to 100. The truncation result replaces the one
        // the real converter gave.
        if (m_cutsBinary && in_target.GetMetadata()->IsBinaryType() && in_target.GetLength() > columnSize)
        {
            in_target.SetLength(static_cast<uint32_t>(columnSize));
            return Tavro::Support::ConversionResult::STRING_TRUNCATION_CONV_RESULT();
        }
        return result;
    }

private:
    AutoPtr<Tavro::Support::ISqlToSqlConverter> m_converter;
    size_t& m_conversions;
    bool m_cutsBinary;
};

class CountingConverterFactory : public Tavro::Support::SqlConverterFactory
{
public:
    // Wraps the converter that the plain factory makes for the same pair of values, so the
    // conversions behave as usual and are merely counted.
    AutoPtr<Tavro::Support::ISqlToSqlConverter>
    CreateNewCustomSqlToSqlConverter(const SqlData& in_source, const SqlData& in_target,
                                     Tavro::Support::IWarningListener* in_warningListener) override
    {
        ++m_made;
        return AutoPtr<Tavro::Support::ISqlToSqlConverter>(
            new CountingConverter(m_tables.CreateNewSqlToSqlConverter(in_source, in_target, in_warningListener),
                                  m_conversions, m_cutsBinary));
    }

    // Copied into a converter when it is made. Changing it later has no effect on converters that
    // already exist, so a test sets it before the first read.
    bool m_cutsBinary = false;
    // Converters made, as opposed to single values converted below. Comparing the two shows
    // whether a converter is reused.
    size_t m_made = 0;
    size_t m_conversions = 0;

private:
    // A separate plain factory does the real work, so its own calls do not pass through the
    // counting override above.
    Tavro::Support::SqlConverterFactory m_tables;
};

// The SQLSTATE of the ErrorException the call raises; empty when it returns.
template <class Call>
std::string RaisedState(Call in_call)
{
    // Other exception types are not caught and fail the test, so an internal error cannot pass for
    // an expected SQLSTATE.
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        // The temporary state object lives until the returned string has been built from its
        // characters.
        return Tavro::Support::SQLState(e.GetStateKey()).c_str();
    }
    return "";
}

class ConvertTest : public ::testing::Test
{
protected:
    ConvertTest() : m_factory(new CountingConverterFactory())
    {
        // Conversion nodes obtain their converters through this singleton, so the counting factory
        // must be in place before a test builds a node.
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(m_factory);
    }
    ~ConvertTest() override
    {
        // Runs after the test body, when the nodes held in its locals are gone along with their
        // converters. The next test then starts with a fresh factory and zero counts.
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    }

    SqlTypeMetadata* Type(int16_t in_sqlType)
    {
        // The metadata object stays where it is when the vector grows, because just the owning
        // pointers move. The returned pointer therefore holds until the test ends, and a test may
        // change its object without touching another of the same type.
        m_types.push_back(MetadataOf(in_sqlType));
        return m_types.back().Get();
    }

    // A conversion over a probe of the script, delivering in_sourceType.
    SharedPtr<ETValueExpr> Convert(int16_t in_sourceType, std::vector<TestCell> in_script,
                                   ProbeValue** out_probe = nullptr)
    {
        ProbeValue* probe = new ProbeValue(std::move(in_script));
        // A column's values, which change from row to row.
        probe->m_nodeType = ET_NT_VX_COLUMN_REF;
        // The caller gets a plain pointer for reading counters; the returned node keeps the probe
        // alive.
        if (out_probe)
        {
            *out_probe = probe;
        }
        return ETConvertFactory::MakeNewConvertNode(Type(in_sourceType), Shared(probe), &m_warnings);
    }

    std::vector<std::string> WarningStates() const
    {
        std::vector<std::string> states;
        for (const FerrowTest::Posted& posted : m_warnings.m_calls)
        {
            // Kind and state are joined, as in "warning 01S07". The list grows over the whole test
            // unless m_calls is cleared.
            states.push_back(posted.m_kind + " " + posted.m_state);
        }
        return states;
    }

    // Not owned by the fixture: the destructor removes the object through the singleton.
    CountingConverterFactory* m_factory;
    FerrowTest::RecordingWarningListener m_warnings;
    std::vector<AutoPtr<SqlTypeMetadata>> m_types;
};

// A relation whose columns have names, recording the cells it is asked to
// mark.
class NamedColumnsRelation : public FakeRelation
{
public:
    NamedColumnsRelation() : FakeRelation({SQL_INTEGER, SQL_INTEGER, SQL_INTEGER}, {{TestCell::Int32(1), TestCell::Int32(22), TestCell::Int32(3)}})
    {
        // The order of these calls gives the column numbers: 0 lacks a catalog, 1 lacks a table,
        // and 2 has all its qualifiers but is marked as unnamed.
        AddColumn("", "s", "t", "c", false);
        AddColumn("k", "s", "", "d", false);
        AddColumn("k", "s", "t", "", true);
    }

    // Uses at(), so a column number past the end raises instead of reading outside the vector.
    Tavro::DSI::IColumn* GetColumn(uint16_t in_column) override { return m_columns.at(in_column).Get(); }
    bool MarkCell(uint16_t in_column) override
    {
        // Recording the number lets a test see that the reference passes on its own column and
        // marks it once.
        m_marked.push_back(in_column);
        return true;
    }

    std::vector<uint16_t> m_marked;

private:
    void AddColumn(const char* in_catalog, const char* in_schema, const char* in_table, const char* in_name,
                   bool in_isUnnamed)
    {
        AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
        metadata->m_catalogName = tavro_wstring(in_catalog);
        metadata->m_schemaName = tavro_wstring(in_schema);
        metadata->m_tableName = tavro_wstring(in_table);
        metadata->m_name = tavro_wstring(in_name);
        metadata->m_unnamed = in_isUnnamed;
        m_columns.push_back(AutoPtr<Tavro::DSI::DSIColumn>(
            new Tavro::DSI::DSIColumn(MetadataOf(SQL_INTEGER), std::move(metadata))));
    }

    std::vector<AutoPtr<Tavro::DSI::DSIColumn>> m_columns;
};

class ColumnRefVisitor : public ETNodeVisitor
{
public:
    void VisitColumnRef(ETColumnRef*) override { ++m_columnRefs; }
    void VisitBooleanValue(ETBooleanValueExpr*) override { ++m_booleanValues; }
    void VisitConvert(ETConvert*) override { ++m_converts; }
    // Catches node kinds without a counter of their own, so a zero here shows that the node called
    // its specific visit method.
    void DefaultVisit(ETNode*) override { ++m_others; }

    int m_columnRefs = 0;
    int m_booleanValues = 0;
    int m_converts = 0;
    int m_others = 0;
};

} // namespace

TEST(ColumnRefTest, ReadsAndMarksItsColumnAndNamesItWithoutEmptyQualifiers)
{
    NamedColumnsRelation relation;
    ETColumnRef column(&relation, 1, true);
    EXPECT_EQ(ET_NT_VX_COLUMN_REF, column.GetNodeType());
    // Pins the number as well as the name, so an enumerator inserted earlier in the list is
    // noticed.
    EXPECT_EQ(19, static_cast<int>(column.GetNodeType()));
    EXPECT_TRUE(column.IsOuterReference());
    EXPECT_EQ(&column, column.GetAsColumnRef());
    // Goes through a const reference to the base class, which selects the const overload instead
    // of the one tested above.
    EXPECT_EQ(&column, static_cast<const ETValueExpr&>(column).GetAsColumnRef());
    EXPECT_EQ(0u, column.GetChildCount());
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetChild", "ETree/Value/ETColumnRef", [&] { column.GetChild(0); }));
    EXPECT_TRUE(RaisesInternal("InvalidArgument", "", "ETree/Value/ETColumnRef",
                               [&] { ETColumnRef(nullptr, 0, false); }));

    // The relation stands before its first row until it is moved, so there is nothing to read
    // earlier.
    ASSERT_TRUE(relation.Move(ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 0)));
    ETDataRequest request(SQL_INTEGER, false);
    EXPECT_FALSE(column.RetrieveData(request));
    int32_t value = 0;
    std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
    // Columns count from zero: number 1 is the middle cell of 1, 22, 3.
    EXPECT_EQ(22, value);
    EXPECT_TRUE(column.MarkCell());
    EXPECT_EQ(std::vector<uint16_t>{1}, relation.m_marked);

    // The missing catalog disappears together with its dot, giving "s.t.c" and not ".s.t.c".
    EXPECT_EQ("ETColumnRef: s.t.c", ETColumnRef(&relation, 0, false).GetLogString().GetAsUTF8());
    EXPECT_EQ("ETColumnRef: k.s.d", column.GetLogString().GetAsUTF8());
    // An unnamed column is described by its relation and number, even though its catalog, schema
    // and table are set.
    EXPECT_EQ("ETColumnRef: FakeRelation - column #2", ETColumnRef(&relation, 2, false).GetLogString().GetAsUTF8());

    ColumnRefVisitor visitor;
    column.AcceptVisitor(&visitor);
    EXPECT_EQ(1, visitor.m_columnRefs);
    EXPECT_EQ(0, visitor.m_others);
}

TEST(BooleanValueExprTest, TrueIsOneFalseZeroAndUnknownNull)
{
    const struct
    {
        ETBoolean m_condition;
        // For the unknown condition this flag is the whole expectation; its m_bit is a filler that
        // is not compared.
        bool m_isNull;
        unsigned char m_bit;
    } cases[] = {{ET_TRUE, false, 1}, {ET_FALSE, false, 0}, {ET_UNKNOWN, true, 0}};
    for (const auto& c : cases)
    {
        FixedCondition* condition = new FixedCondition(c.m_condition);
        ETBooleanValueExpr value(Owned(condition));
        ETDataRequest request(SQL_BIT, false);
        // A value left from before: every answer must write its own.
        *static_cast<unsigned char*>(request.GetSqlData()->GetBuffer()) = 7;
        // The holder starts as a non-null 7, so unknown has to set the flag itself, and true and
        // false have to overwrite the byte.
        request.GetSqlData()->SetNull(false);
        EXPECT_FALSE(value.RetrieveData(request));
        EXPECT_EQ(c.m_isNull, request.GetSqlData()->IsNull()) << c.m_condition;
        if (!c.m_isNull)
        {
            EXPECT_EQ(c.m_bit, *static_cast<unsigned char*>(request.GetSqlData()->GetBuffer())) << c.m_condition;
        }
        // One read evaluates the condition once.
        EXPECT_EQ(1u, condition->m_evaluations);
        EXPECT_EQ(condition, value.GetChild(0));
        EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([&] { value.GetChild(1); }));
        value.Open();
        EXPECT_TRUE(value.IsOpen());
        EXPECT_EQ(ET_NT_VX_BOOLEAN_VALUE, value.GetNodeType());
        EXPECT_EQ("ETBooleanValueExpr: ", value.GetLogString().GetAsUTF8());
        ColumnRefVisitor visitor;
        value.AcceptVisitor(&visitor);
        EXPECT_EQ(1, visitor.m_booleanValues);
    }
    // Without a condition the constructor raises, so GetChild(0) on a finished object has
    // something to return.
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([] { ETBooleanValueExpr(AutoPtr<ETBooleanExpr>()); }));
}

TEST(CachedValueExprTest, PiecesOfAWholeValueAndOfAPartialCopyFollowTheTwoServeRules)
{
    ProbeValue* probe = new ProbeValue({TestCell::Text("abcdefghij")});
    ETCachedValueExpr cache(Shared(probe));
    AutoPtr<SqlTypeMetadata> type = MetadataOf(SQL_VARCHAR);
    ETDataRequest request(type.Get(), true);

    // Two whole reads call the wrapped node once.
    EXPECT_EQ("abcdefghij", ReadPiece(cache, request, 0, ETDataRequest::RETRIEVE_ALL_DATA).m_bytes);
    // The second read is answered from the copy, as the counter below shows.
    EXPECT_EQ("abcdefghij", ReadPiece(cache, request, 0, ETDataRequest::RETRIEVE_ALL_DATA).m_bytes);
    EXPECT_EQ(1u, probe->m_retrieveCalls);
    // 10 bytes at maximum size 4: 4, 4, 2, more, more, done, all from the copy.
    const Piece first = ReadPiece(cache, request, 0, 4);
    const Piece second = ReadPiece(cache, request, 4, 4);
    // Offset 8 leaves 2 of the 10 bytes, so this piece is short and ends the value.
    const Piece third = ReadPiece(cache, request, 8, 4);
    EXPECT_EQ("abcd", first.m_bytes);
    EXPECT_EQ("efgh", second.m_bytes);
    EXPECT_EQ("ij", third.m_bytes);
    EXPECT_TRUE(first.m_hasMore);
    EXPECT_TRUE(second.m_hasMore);
    EXPECT_FALSE(third.m_hasMore);
    EXPECT_EQ(1u, probe->m_retrieveCalls);

    // A partial copy (4 bytes, more to come) serves a piece it holds whole...
    cache.ClearCache();
    // The probe is asked for 4 bytes and no more, so the copy now holds "abcd" and the knowledge
    // that the value goes on.
    EXPECT_EQ("abcd", ReadPiece(cache, request, 0, 4).m_bytes);
    EXPECT_EQ(2u, probe->m_retrieveCalls);
    // Bytes 0 to 2 lie inside the 4 bytes held, so the wrapped node is not called. More remains
    // both in the copy and behind it.
    const Piece fromPartial = ReadPiece(cache, request, 0, 3);
    EXPECT_EQ("abc", fromPartial.m_bytes);
    EXPECT_TRUE(fromPartial.m_hasMore);
    EXPECT_EQ(2u, probe->m_retrieveCalls);
    // ...but not a request without a maximum size, which refills.
    EXPECT_EQ("abcdefghij", ReadPiece(cache, request, 0, ETDataRequest::RETRIEVE_ALL_DATA).m_bytes);
    // Four bytes cannot answer for the whole value, so the wrapped node is read again.
    EXPECT_EQ(3u, probe->m_retrieveCalls);

    // Reset clears the copy and resets the wrapped node.
    cache.Reset();
    // The text is not looked at; what counts is that Reset forced another call.
    ReadPiece(cache, request, 0, ETDataRequest::RETRIEVE_ALL_DATA);
    EXPECT_EQ(4u, probe->m_retrieveCalls);

    // A NULL is served as NULL.
    ProbeValue* nullProbe = new ProbeValue({TestCell::Null()});
    ETCachedValueExpr nullCache(Shared(nullProbe));
    EXPECT_TRUE(ReadPiece(nullCache, request, 0, 4).m_isNull);
    EXPECT_TRUE(ReadPiece(nullCache, request, 0, ETDataRequest::RETRIEVE_ALL_DATA).m_isNull);
    // A NULL has no bytes left to fetch, so the copy made by a read with a maximum size also
    // answers the whole read.
    EXPECT_EQ(1u, nullProbe->m_retrieveCalls);
}

TEST_F(ConvertTest, ValuesArriveInTheRequestsTypeWithTheirWarningsAndErrors)
{
    AutoPtr<SqlTypeMetadata> numeric = MetadataOf(SQL_NUMERIC);
    // Ten digits and none after the point, so 2.5 cannot be held exactly and the conversion has to
    // warn.
    numeric->SetPrecision(10);
    numeric->SetScale(0);
    const struct
    {
        const char* m_name;
        int16_t m_from;
        TestCell m_cell;
        SqlTypeMetadata* m_to;
        int64_t m_maxSize;
        // The value's bytes in hexadecimal, or "NULL".
        std::string m_hex;
        // Expected listener calls in order; an empty list demands that the conversion stayed
        // silent.
        std::vector<std::string> m_warnings;
        // The expected SQLSTATE, or empty when the read must succeed.
        std::string m_raised;
    } cases[] = {
        {"INTEGER to BIGINT", SQL_INTEGER, TestCell::Int32(-7), Type(SQL_BIGINT), ETDataRequest::RETRIEVE_ALL_DATA,
         "F9FFFFFFFFFFFFFF", {}, ""},
        {"DOUBLE to NUMERIC(10, 0) loses its fraction", SQL_DOUBLE, TestCell::Of(2.5), numeric.Get(),
         ETDataRequest::RETRIEVE_ALL_DATA, "", {"warning 01S07"}, ""},
        {"text to INTEGER", SQL_VARCHAR, TestCell::Text("abc"), Type(SQL_INTEGER), ETDataRequest::RETRIEVE_ALL_DATA,
         "", {}, "22018"},
        {"NULL to INTEGER", SQL_BIGINT, TestCell::Null(), Type(SQL_INTEGER), ETDataRequest::RETRIEVE_ALL_DATA, "NULL",
         {}, ""},
        {"NULL text in pieces", SQL_VARCHAR, TestCell::Null(), Type(SQL_WVARCHAR), 4, "NULL", {}, ""},
        {"text to wide text, whole", SQL_VARCHAR, TestCell::Text("ab"), Type(SQL_WVARCHAR),
         ETDataRequest::RETRIEVE_ALL_DATA, "61006200", {}, ""},
    };
    for (const auto& c : cases)
    {
        // The listener is shared by the rows of the table, so the warnings of the row before are
        // dropped first.
        m_warnings.m_calls.clear();
        SharedPtr<ETValueExpr> node = Convert(c.m_from, {c.m_cell});
        ETDataRequest request(c.m_to, true);
        // Initialised because a read that raises leaves it unassigned.
        Piece piece{};
        EXPECT_EQ(c.m_raised, RaisedState([&] { piece = ReadPiece(*node, request, 0, c.m_maxSize); })) << c.m_name;
        EXPECT_EQ(c.m_warnings, WarningStates()) << c.m_name;
        // An empty m_hex means that the bytes are not compared. The numeric row uses it, since its
        // buffer holds an object whose value is checked as text further down.
        if (c.m_raised.empty() && !c.m_hex.empty())
        {
            EXPECT_EQ(c.m_hex, piece.m_isNull ? "NULL" : Hex(piece.m_bytes)) << c.m_name;
            EXPECT_FALSE(piece.m_hasMore) << c.m_name;
        }
    }
    // The value itself.
    SharedPtr<ETValueExpr> node = Convert(SQL_DOUBLE, {TestCell::Of(2.5)});
    ETDataRequest request(numeric.Get(), true);
    ReadPiece(*node, request, 0, ETDataRequest::RETRIEVE_ALL_DATA);
    Tavro::Support::TDWExactNumericType rounded;
    // The buffer is copied into a numeric object so that the test can compare digits instead of
    // memory layout.
    std::memcpy(static_cast<void*>(&rounded), request.GetSqlData()->GetBuffer(), sizeof(rounded));
    // 2.5 arrives as 2 and not as 3, the loss that warning 01S07 reports.
    EXPECT_EQ("2", rounded.ToString(false));
}

TEST_F(ConvertTest, TheConverterIsMadeOnceForEveryRow)
{
    std::vector<TestCell> rows;
    for (int32_t i = 0; i < 1000; ++i)
    {
        rows.push_back(TestCell::Int32(i));
    }
    SharedPtr<ETValueExpr> node = Convert(SQL_INTEGER, rows);
    ETDataRequest request(SQL_BIGINT, false);
    int64_t sum = 0;
    for (int i = 0; i < 1000; ++i)
    {
        node->RetrieveData(request);
        int64_t value = 0;
        std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
        sum += value;
    }
    // 0 to 999 add up to 499500. A row that kept the value of the row before would change the sum.
    EXPECT_EQ(999 * 1000 / 2, sum);
    // One converter did all 1000 conversions: making it belongs to the node, converting to the
    // row.
    EXPECT_EQ(1u, m_factory->m_made);
    EXPECT_EQ(1000u, m_factory->m_conversions);
}

TEST_F(ConvertTest, WideTextIsReadOnceAndStreamedInPiecesOfAnySize)
{
    // The euro sign takes three bytes in UTF-8, so a maximum size of 1 has to split it. The nine
    // bytes must still join up without loss.
    for (int64_t maxSize : {1, 3, 4})
    {
        ProbeValue* probe = nullptr;
        SharedPtr<ETValueExpr> node = Convert(SQL_WVARCHAR, {Utf16(u"a\u00e9\u20acbcd")}, &probe);
        ETDataRequest request(Type(SQL_VARCHAR), true);
        const std::vector<Piece> pieces = ReadAll(*node, request, maxSize);
        EXPECT_EQ(SIX_CHARACTERS_UTF8, Joined(pieces)) << maxSize;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            EXPECT_LE(pieces[i].m_bytes.size(), static_cast<size_t>(maxSize)) << maxSize;
            // Just the last piece may report the end; an early end would cut the value and a late
            // one would add an empty read.
            EXPECT_EQ(i + 1 < pieces.size(), pieces[i].m_hasMore) << maxSize << " piece " << i;
        }
        // However many pieces were asked for, the wrapped node delivered its value once.
        EXPECT_EQ(1u, probe->m_retrieveCalls) << maxSize;

        // A request at 0 after the first piece starts the value again.
        const Piece again = ReadPiece(*node, request, 0, maxSize);
        // Pieces are cut at bytes and not at characters: with size 4 the first one ends after the
        // first byte of the euro sign.
        EXPECT_EQ(SIX_CHARACTERS_UTF8.substr(0, static_cast<size_t>(maxSize)), again.m_bytes) << maxSize;
        EXPECT_TRUE(again.m_hasMore);
        // A request at another offset than the next gives the converted
        // bytes from there, not the conversion of the source from there.
        const Piece fromFour = ReadPiece(*node, request, 4, maxSize);
        // Byte 4 of the UTF-8 text is the second byte of the euro sign. In the UTF-16 source,
        // offset 4 is where that character starts, so mixing up the two offsets would give
        // different bytes.
        EXPECT_EQ(SIX_CHARACTERS_UTF8.substr(4, static_cast<size_t>(maxSize)), fromFour.m_bytes) << maxSize;
        // 20 lies beyond the nine bytes, which gives an empty last piece and no error.
        const Piece pastTheEnd = ReadPiece(*node, request, 20, maxSize);
        EXPECT_EQ("", pastTheEnd.m_bytes);
        EXPECT_FALSE(pastTheEnd.m_hasMore);
        EXPECT_EQ(0u, m_factory->m_conversions) << "the stream needs no SQL-to-SQL converter";
    }

    // Six narrow characters at maximum size 4: 4 and 2 bytes at 0 and 4.
    SharedPtr<ETValueExpr> node = Convert(SQL_WVARCHAR, {Utf16(u"abcdef"), Utf16(u"xy")});
    ETDataRequest request(Type(SQL_VARCHAR), true);
    const std::vector<Piece> pieces = ReadAll(*node, request, 4);
    // Stops the test on a wrong count, because the lines below index into the vector.
    ASSERT_EQ(2u, pieces.size());
    EXPECT_EQ("abcd", pieces[0].m_bytes);
    EXPECT_EQ("ef", pieces[1].m_bytes);
    // The next row's value starts at 0 again.
    EXPECT_EQ("xy", Joined(ReadAll(*node, request, 4)));
}

TEST_F(ConvertTest, BinaryBecomesHexadecimalTextWholeAndInPieces)
{
    const TestCell bytes = Bytes("\x01\xAB");
    ETDataRequest narrow(Type(SQL_VARCHAR), true);
    // The conversion is a temporary that lives to the end of the statement, long enough for the
    // read.
    EXPECT_EQ("01AB", ReadPiece(*Convert(SQL_VARBINARY, {bytes}), narrow, 0, ETDataRequest::RETRIEVE_ALL_DATA).m_bytes);
    // Two bytes become four digits. Size 3 cuts between the two digits of AB, so half a source
    // byte has to wait for the next piece.
    const std::vector<Piece> pieces = ReadAll(*Convert(SQL_VARBINARY, {bytes}), narrow, 3);
    ASSERT_EQ(2u, pieces.size());
    EXPECT_EQ("01A", pieces[0].m_bytes);
    EXPECT_EQ("B", pieces[1].m_bytes);

    ETDataRequest wide(Type(SQL_WVARCHAR), true);
    // A wide digit takes two bytes, so the four digits need eight and size 3 does not fit a whole
    // number of them. The joined bytes are checked, not the single cuts.
    EXPECT_EQ("3000310041004200", Hex(Joined(ReadAll(*Convert(SQL_VARBINARY, {bytes}), wide, 3))));
    EXPECT_TRUE(m_warnings.m_calls.empty());
}

TEST_F(ConvertTest, LongTextBecomesBinaryConvertedOnceAndStreamedInPieces)
{
    std::string binary;
    for (int i = 0; i < 300; ++i)
    {
        // The bytes run from 0 to 255 and then from 0 to 43, so zero bytes and the high half are
        // covered.
        binary += static_cast<char>(i % 256);
    }
    const std::string hexText = Hex(binary);
    // Hexadecimal digits are plain ASCII, so each char widens to one UTF-16 unit with the same
    // value.
    std::u16string wideHex(hexText.begin(), hexText.end());
    for (const TestCell& cell : {TestCell::Text(hexText), Utf16(wideHex)})
    {
        // The narrow cell has 600 bytes and the wide one 1200, which is enough to tell them apart.
        const bool isWide = cell.m_bytes.size() > hexText.size();
        ProbeValue* probe = nullptr;
        SharedPtr<ETValueExpr> node = Convert(isWide ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR, {cell}, &probe);
        ETDataRequest request(Type(SQL_LONGVARBINARY), true);
        // The factory's counter runs on through both rounds, so the test compares the difference.
        const size_t conversionsBefore = m_factory->m_conversions;
        const std::vector<Piece> pieces = ReadAll(*node, request, 64);
        EXPECT_EQ(binary, Joined(pieces)) << isWide;
        // 300 bytes in pieces of 64 make four full ones, 256 bytes, and a fifth of 44.
        ASSERT_EQ(5u, pieces.size()) << isWide;
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(64u, pieces[i].m_bytes.size());
            EXPECT_TRUE(pieces[i].m_hasMore);
        }
        EXPECT_EQ(44u, pieces[4].m_bytes.size());
        EXPECT_EQ(1u, probe->m_retrieveCalls) << isWide;
        // One conversion serves the five pieces, so the pieces are taken from the converted value.
        EXPECT_EQ(conversionsBefore + 1, m_factory->m_conversions) << isWide;
        // Going back after the end works as well: the byte at offset 64 is 64, hexadecimal 40.
        EXPECT_EQ(std::string(1, '\x40'), ReadPiece(*node, request, 64, 1).m_bytes) << isWide;
    }
    EXPECT_TRUE(m_warnings.m_calls.empty());

    // A conversion that warns is checked once, for the whole value, and
    // what it gave is still delivered in pieces.
    m_factory->m_cutsBinary = true;
    SqlTypeMetadata* columnType = Type(SQL_VARBINARY);
    // The cutting converter takes its limit from this size, so 100 of the 300 bytes remain,
    // delivered as 64 and 36.
    columnType->SetLengthOrIntervalPrecision(100);
    SharedPtr<ETValueExpr> cut = Convert(SQL_LONGVARCHAR, {TestCell::Text(hexText)});
    ETDataRequest column(columnType, true);
    const std::vector<Piece> cutPieces = ReadAll(*cut, column, 64);
    ASSERT_EQ(2u, cutPieces.size());
    EXPECT_EQ(64u, cutPieces[0].m_bytes.size());
    EXPECT_EQ(binary.substr(0, 100), Joined(cutPieces));
    // Two pieces, yet a single warning: the result is reported with the conversion and not with
    // the delivery.
    EXPECT_EQ(std::vector<std::string>{"warning 01004"}, WarningStates());
    m_factory->m_cutsBinary = false;

    // Text that is no hexadecimal fails at the first piece, once checked.
    SharedPtr<ETValueExpr> node = Convert(SQL_VARCHAR, {TestCell::Text("0G")});
    ETDataRequest request(Type(SQL_VARBINARY), true);
    // G is not a hexadecimal digit, so the conversion fails with 22018, the state for an invalid
    // character value.
    EXPECT_EQ("22018", RaisedState([&] { ReadPiece(*node, request, 0, 4); }));
}

TEST_F(ConvertTest, ALiteralIsConvertedOnceAndItsOutcomeComesAtEveryRead)
{
    SharedPtr<ETValueExpr> rounded = ETConvertFactory::MakeNewConvertNode(
        Type(SQL_DOUBLE), ETLiteralFactory::MakeNewLiteral(tavro_wstring("2.5"), Type(SQL_DOUBLE)), &m_warnings);
    ETDataRequest integer(SQL_INTEGER, false);
    for (int read = 0; read < 3; ++read)
    {
        ReadPiece(*rounded, integer, 0, ETDataRequest::RETRIEVE_ALL_DATA);
        int32_t value = 0;
        std::memcpy(&value, integer.GetSqlData()->GetBuffer(), sizeof(value));
        EXPECT_EQ(2, value);
    }
    // Three warnings from one conversion: the stored outcome is posted again for each read, so
    // every row that uses the literal reports its loss.
    EXPECT_EQ((std::vector<std::string>{"warning 01S07", "warning 01S07", "warning 01S07"}), WarningStates());
    EXPECT_EQ(1u, m_factory->m_conversions);

    // An error is raised again at every read.
    SharedPtr<ETValueExpr> invalid = ETConvertFactory::MakeNewConvertNode(
        Type(SQL_VARCHAR), ETLiteralFactory::MakeNewLiteral(tavro_wstring("abc"), Type(SQL_VARCHAR)), &m_warnings);
    EXPECT_EQ("22018", RaisedState([&] { ReadPiece(*invalid, integer, 0, ETDataRequest::RETRIEVE_ALL_DATA); }));
    EXPECT_EQ("22018", RaisedState([&] { ReadPiece(*invalid, integer, 0, ETDataRequest::RETRIEVE_ALL_DATA); }));
    // One conversion for the first literal and one for this one. The second read raised from the
    // stored failure without converting again.
    EXPECT_EQ(2u, m_factory->m_conversions);

    // A converted literal is the whole value whatever piece is asked for,
    // and so is a negated one.
    SharedPtr<ETValueExpr> text = ETConvertFactory::MakeNewConvertNode(
        Type(SQL_VARCHAR), ETLiteralFactory::MakeNewLiteral(tavro_wstring("abcdef"), Type(SQL_VARCHAR)), &m_warnings);
    ETDataRequest wide(Type(SQL_WVARCHAR), true);
    ReadPiece(*text, wide, 0, 4);
    // Although the request starts at 4 and allows 4 bytes, all 12 come back. A caller that adds up
    // pieces of such a node would collect the value twice.
    const Piece whole = ReadPiece(*text, wide, 4, 4);
    EXPECT_EQ("610062006300640065006600", Hex(whole.m_bytes));
    EXPECT_FALSE(whole.m_hasMore);
    EXPECT_EQ(3u, m_factory->m_conversions);

    SqlTypeMetadata* integerType = Type(SQL_INTEGER);
    // The child is a negation and not itself a literal, so this checks that the one-time road
    // looks through the sign.
    SharedPtr<ETValueExpr> negated = ETConvertFactory::MakeNewConvertNode(
        integerType,
        ETArithmeticExprFactory::MakeNewUnaryExpr(
            integerType, ETLiteralFactory::MakeNewLiteral(tavro_wstring("5"), integerType), nullptr),
        &m_warnings);
    ETDataRequest bigint(SQL_BIGINT, false);
    for (int read = 0; read < 2; ++read)
    {
        ReadPiece(*negated, bigint, 0, ETDataRequest::RETRIEVE_ALL_DATA);
        int64_t value = 0;
        std::memcpy(&value, bigint.GetSqlData()->GetBuffer(), sizeof(value));
        EXPECT_EQ(-5, value);
    }
    // The negated literal adds a single conversion over its two reads.
    EXPECT_EQ(4u, m_factory->m_conversions);
}

TEST_F(ConvertTest, OnlyALiteralOrTheNegationOfOneIsADirectLiteral)
{
    SqlTypeMetadata* integer = Type(SQL_INTEGER);
    SharedPtr<ETValueExpr> literal = ETLiteralFactory::MakeNewLiteral(tavro_wstring("5"), integer);
    ProbeValue* column = new ProbeValue({TestCell::Int32(5)});
    // Gives the probe the kind of a column, so it stands for a value that is not fixed.
    column->m_nodeType = ET_NT_VX_COLUMN_REF;
    SharedPtr<ETValueExpr> probe = Shared(column);
    EXPECT_TRUE(ETMaterializerUtils::HasDirectLiteralChild(literal.Get()));
    EXPECT_TRUE(ETMaterializerUtils::HasDirectLiteralChild(
        ETArithmeticExprFactory::MakeNewUnaryExpr(integer, literal, nullptr).Get()));
    EXPECT_FALSE(ETMaterializerUtils::HasDirectLiteralChild(probe.Get()));
    // The negation adds nothing of its own: what lies beneath it decides, here a column.
    EXPECT_FALSE(ETMaterializerUtils::HasDirectLiteralChild(
        ETArithmeticExprFactory::MakeNewUnaryExpr(integer, probe, nullptr).Get()));
    // A conversion over a column is not a literal either.
    EXPECT_FALSE(ETMaterializerUtils::HasDirectLiteralChild(Convert(SQL_INTEGER, {TestCell::Int32(1)}).Get()));
}

TEST_F(ConvertTest, TheFactoryMakesValueAndRelationalConversions)
{
    ProbeValue* probe = nullptr;
    SharedPtr<ETValueExpr> node = Convert(SQL_INTEGER, {TestCell::Int32(1)}, &probe);
    EXPECT_EQ(ET_NT_VX_CONVERT, node->GetNodeType());
    EXPECT_EQ("ETConvert", node->GetLogString().GetAsUTF8());
    // The probe is the direct child, so the factory put no other node between the two.
    EXPECT_EQ(probe, node->GetChild(0));
    ColumnRefVisitor visitor;
    node->AcceptVisitor(&visitor);
    EXPECT_EQ(1, visitor.m_converts);

    // The conversion node takes ownership below; this pointer stays usable for the comparison
    // while that node lives.
    FakeRelation* relation = new FakeRelation({SQL_INTEGER}, {});
    AutoPtr<ETRelationalExpr> converted = ETConvertFactory::MakeNewRelationalConvertNode(
        Type(SQL_BIGINT), AutoPtr<ETRelationalExpr>(relation), &m_warnings);
    EXPECT_EQ(ET_NT_RX_CONVERT, converted->GetNodeType());
    EXPECT_EQ(relation, converted->GetChild(0));
    // The converted relation keeps the column count of its operand, here one.
    EXPECT_EQ(1u, converted->GetColumnCount());

    // The overload with a list of types refuses a missing relation at once, before a node exists
    // that could be opened.
    EXPECT_EQ("InvalidArgument", FerrowTest::RaisedKey([&] {
                  ETConvertFactory::MakeNewRelationalConvertNode(std::vector<SqlTypeMetadata*>{Type(SQL_BIGINT)},
                                                                 AutoPtr<ETRelationalExpr>(), &m_warnings);
              }));
}
