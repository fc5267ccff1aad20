// The seek-condition data sources, with and without conversion to the key
// type, and the generators over them: equality keys alone, an IN list and a
// range on the key column after them, over scripted values and the fake
// index's description of INTEGER and character keys.
#include "engine_testing.h"
#include "etree_testing.h"
#include "index_testing.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "QuietWarningListener.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/ETSeekConditionGenerator.h"
#include "SQLEngine/ETree/Indexes/ETInSCG.h"
#include "SQLEngine/ETree/Indexes/ETRangeSCG.h"
#include "SQLEngine/ETree/Value/ETSeekConditionDataSource.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using ETreeTesting::MetadataOf;
using ETreeTesting::ProbeValue;
using ETreeTesting::RaisesInternal;
using ETreeTesting::TestCell;
using FerrowTest::RaisesA;
using Tavro::Support::AutoPtr;
using Tavro::Support::AutoVector;
using Tavro::Support::SharedPtr;

using Sources = AutoVector<ETSeekConditionDataSource>;

// A data source whose status is the test's, for the statuses no conversion
// gives.
class StatusSource : public ETSeekConditionDataSource
{
public:
    // The base class needs a value expression and a key type; the probe is there to satisfy it and
    // is not read by UpdateData below. The in_type pointer stays the caller's.
    StatusSource(Tavro::Support::SqlTypeMetadata* in_type, ETSeekConditionDataConversionStatus in_status)
        : ETSeekConditionDataSource(SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Int32(0)})), in_type, false),
          m_answer(in_status)
    {
    }
    // Returns true on each call, as a source does when it has new data, so a generator has to act
    // on the status and cannot take the value for unchanged.
    bool UpdateData(ETSeekConditionDataConversionStatus& out_status) override
    {
        out_status = m_answer;
        return true;
    }

private:
    ETSeekConditionDataConversionStatus m_answer;
};

// Reads an INTEGER key from its untyped bytes. A NULL segment records a test failure and gives 0
// instead of touching m_data; memcpy avoids assuming that the bytes are aligned for an int32_t.
int32_t IntOf(const DSIExtKeySegment& in_key)
{
    EXPECT_FALSE(in_key.IsNull());
    int32_t value = 0;
    if (!in_key.IsNull())
    {
        EXPECT_EQ(sizeof(value), in_key.m_length);
        std::memcpy(&value, in_key.m_data, sizeof(value));
    }
    return value;
}

// Takes the length from the segment and not from a terminator, so NUL bytes within or at the end
// of a key show up in a comparison.
std::string TextOf(const DSIExtKeySegment& in_key)
{
    return std::string(static_cast<const char*>(in_key.m_data), in_key.m_length);
}

// The process's converter factory while a test runs.
struct ConverterFactoryScope
{
    // Installs a factory for the whole process, which the destructor removes again. Two scopes
    // must not overlap, because both would work on the same singleton.
    ConverterFactoryScope()
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::SetInstance(
            new Tavro::Support::SqlConverterFactory());
    }
    ~ConverterFactoryScope()
    {
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlConverterFactory>::DeleteInstance();
    }
    // A copy would delete the shared instance a second time when it is destroyed.
    ConverterFactoryScope(const ConverterFactoryScope&) = delete;
    ConverterFactoryScope& operator=(const ConverterFactoryScope&) = delete;
};

class SeekConditionTest : public ::testing::Test
{
protected:
    // Two INTEGER key columns, a VARCHAR one and a WVARCHAR one; every
    // position takes every condition.
    SeekConditionTest()
    {
        // The IN generators are given this provider and order character keys by a comparator, so
        // its factory is set up before a test can build one.
        m_provider.InitializeCellComparatorFactory();
        // The tests name these columns by position: 0 and 1 are INTEGER, 2 is VARCHAR and 3 is
        // WVARCHAR. Changing the order changes what KeyType(2) or an IN list on column 2 means.
        for (const int16_t type : {SQL_INTEGER, SQL_INTEGER, SQL_VARCHAR, SQL_WVARCHAR})
        {
            m_keyColumns.push_back(Column(type, 20));
        }
        // Both index descriptions get the same raw column pointers; m_keyColumns keeps the
        // ownership and is declared before them, so the columns are destroyed after the indexes.
        std::vector<Tavro::DSI::IColumn*> keys;
        for (const auto& column : m_keyColumns)
        {
            keys.push_back(column.get());
        }
        m_index = std::make_unique<IndexTesting::FakeIndexMetadata>(keys, true, std::vector<int32_t>(4, 0xFF),
                                                                    std::map<uint16_t, uint16_t>());
        // The same keys, but with the IN set as the one condition named for each position, so that
        // a range generator over this index has to refuse it.
        m_rangeless = std::make_unique<IndexTesting::FakeIndexMetadata>(
            keys, true, std::vector<int32_t>(4, DSIEXT_COND_IN_SET), std::map<uint16_t, uint16_t>());
    }

    static std::unique_ptr<Tavro::DSI::IColumn> Column(int16_t in_type, uint32_t in_length)
    {
        AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
        metadata->m_charOrBinaryLength = in_length;
        AutoPtr<Tavro::Support::SqlTypeMetadata> type = MetadataOf(in_type);
        // The length applies to character and binary types alone. For an INTEGER or DOUBLE it goes
        // no further than the column metadata.
        if (type->IsCharacterOrBinaryType())
        {
            type->SetLengthOrIntervalPrecision(in_length);
        }
        return std::make_unique<Tavro::DSI::DSIResultSetColumn>(std::move(type), std::move(metadata));
    }

    Tavro::Support::SqlTypeMetadata* KeyType(size_t in_key) { return m_keyColumns.at(in_key)->GetMetadata(); }

    // A value of the key's own type.
    AutoPtr<ETSeekConditionDataSource> Plain(std::vector<TestCell> in_script, size_t in_key = 0,
                                             bool in_emptyStringIsNull = false, ProbeValue** out_value = nullptr)
    {
        // The SharedPtr below takes ownership of the node. A pointer handed out through out_value
        // is for counters and call logs and may be used only while the source, or the generator
        // that took it over, is alive.
        auto* value = new ProbeValue(std::move(in_script));
        if (out_value)
        {
            *out_value = value;
        }
        return AutoPtr<ETSeekConditionDataSource>(new ETConversionlessSeekConditionDataSource(
            SharedPtr<ETValueExpr>(value), KeyType(in_key), in_emptyStringIsNull));
    }

    // A DOUBLE value converted to the INTEGER key.
    AutoPtr<ETSeekConditionDataSource> FromDouble(std::vector<std::optional<double>> in_values)
    {
        // The script has one cell per retrieval, and a missing double becomes a NULL cell. A
        // second entry would be read only after the source has been invalidated.
        std::vector<TestCell> script;
        for (const auto& value : in_values)
        {
            script.push_back(value ? TestCell::Of(*value) : TestCell::Null());
        }
        return AutoPtr<ETSeekConditionDataSource>(new ETConvertingSeekConditionDataSource(
            SharedPtr<ETValueExpr>(new ProbeValue(script)), m_doubleColumn.get(), KeyType(0), &m_listener, false));
    }

    template <class... Source>
    static Sources ListOf(Source... in_sources)
    {
        // Each Detach hands one source to the list. The fold over the comma operator runs from
        // left to right, so the list keeps the order of the arguments, which decides the key
        // column an equality value belongs to.
        Sources sources;
        (sources.TakeOwnership(in_sources.Detach()), ...);
        return sources;
    }

    // Members are destroyed in reverse order, so the type singletons and the converter factory,
    // declared first, outlive the columns and indexes built with their help. Keep these two at the
    // top.
    FerrowTest::TypedDataSingletons m_typedData;
    ConverterFactoryScope m_converters;
    FerrowTest::QuietWarningListener m_listener;
    std::vector<std::unique_ptr<Tavro::DSI::IColumn>> m_keyColumns;
    // The source type for FromDouble. It is not a key of either index; it describes the value
    // before conversion.
    std::unique_ptr<Tavro::DSI::IColumn> m_doubleColumn = Column(SQL_DOUBLE, 8);
    std::unique_ptr<IndexTesting::FakeIndexMetadata> m_index;
    std::unique_ptr<IndexTesting::FakeIndexMetadata> m_rangeless;
    DSIExtCustomBehaviorProvider m_provider;
};

// Data sources -------------------------------------------------------------------------------------

TEST_F(SeekConditionTest, ADoubleIntoAnIntegerKeySaysHowExactTheKeyIs)
{
    // m_key is compared only where a key exists; the 0 of the two out-of-range cases is a filler.
    struct Case
    {
        double m_value;
        ETSeekConditionDataConversionStatus m_status;
        int32_t m_key;
    };
    // The status says which way the key moved from the value: 2.5 becomes 2, rounded down, and
    // -2.5 becomes -2, rounded up, since the conversion drops the fraction. 1e30 and -1e30 lie
    // beyond what an INTEGER holds.
    for (const Case& c : {Case{5.0, ET_SEEK_DATA_EXACT, 5}, Case{1e30, ET_SEEK_DATA_ABOVE_RANGE, 0},
                          Case{-1e30, ET_SEEK_DATA_BELOW_RANGE, 0}, Case{2.5, ET_SEEK_DATA_ROUNDED_DOWN, 2},
                          Case{-2.5, ET_SEEK_DATA_ROUNDED_UP, -2}})
    {
        SCOPED_TRACE(c.m_value);
        AutoPtr<ETSeekConditionDataSource> source = FromDouble({c.m_value});
        ETSeekConditionDataConversionStatus status = ET_SEEK_DATA_EXACT;
        EXPECT_TRUE(source->UpdateData(status));
        EXPECT_EQ(c.m_status, status);
        // A value out of range leaves no key behind, so asking for one is an invalid operation and
        // does not return an old or zero key.
        if ((ET_SEEK_DATA_ABOVE_RANGE == c.m_status) || (ET_SEEK_DATA_BELOW_RANGE == c.m_status))
        {
            EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetData", ".*ETSeekConditionDataSource.*",
                                       [&] { source->GetData(); }));
        }
        else
        {
            EXPECT_EQ(c.m_key, IntOf(source->GetData()));
        }
        // Until something invalidates it the source keeps its key and status.
        status = ET_SEEK_DATA_EXACT;
        // False means that nothing was read again, yet the status is still handed out. A caller
        // may rely on it after every call, not just after a true one; resetting the variable above
        // proves that it is written.
        EXPECT_FALSE(source->UpdateData(status));
        EXPECT_EQ(c.m_status, status);
    }
}

TEST_F(SeekConditionTest, AConversionNeitherExactOutOfRangeNorRoundedIsRefused)
{
    AutoPtr<Tavro::DSI::IColumn> textColumn(Column(SQL_VARCHAR, 10).release());
    // Text into an INTEGER key is accepted when the source is built; "x1" is no number, so the
    // failure comes with the first UpdateData, as an error and not as a status.
    ETConvertingSeekConditionDataSource source(SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Text("x1")})),
                                               textColumn.Get(), KeyType(0), &m_listener, false);
    ETSeekConditionDataConversionStatus status = ET_SEEK_DATA_EXACT;
    EXPECT_TRUE(RaisesA<Tavro::Support::ErrorException>([&] { source.UpdateData(status); }));
}

TEST_F(SeekConditionTest, ConvertingSourcesRefuseMissingPartsAndConversionsSeeksDoNotMake)
{
    AutoPtr<Tavro::DSI::IColumn> intColumn(Column(SQL_INTEGER, 4).release());
    // Makes a new value for each attempt, as each constructor call takes its own SharedPtr. The
    // constructors are expected to throw, so the cell's content plays no part.
    const auto value = [] { return SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Int32(1)})); };
    // These three leave out one part at a time: the source column, the key type and the warning
    // listener. The other arguments are present, so that the missing one is the reason for the
    // refusal.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { ETConvertingSeekConditionDataSource(value(), nullptr, KeyType(0), &m_listener, false); }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { ETConvertingSeekConditionDataSource(value(), intColumn.Get(), nullptr, &m_listener, false); }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { ETConvertingSeekConditionDataSource(value(), m_doubleColumn.get(), KeyType(0), nullptr, false); }));
    // A number is never converted into a character key.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { ETConvertingSeekConditionDataSource(value(), intColumn.Get(), KeyType(2), &m_listener, false); }));
}

TEST_F(SeekConditionTest, PlainSourcesRefuseMissingPartsAndBuffersTheyDoNotOwn)
{
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>(
        [&] { ETConversionlessSeekConditionDataSource(SharedPtr<ETValueExpr>(), KeyType(0), false); }));
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] {
        ETConversionlessSeekConditionDataSource(SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Int32(1)})), nullptr,
                                                false);
    }));
    AutoPtr<Tavro::Support::SqlTypeMetadata> attached =
        Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
            ->CreateNewSqlTypeMetadata(SQL_INTEGER);
    // With this setting the metadata describes a buffer that belongs to someone else. A source
    // keeps its key in a buffer of its own, so a key type marked this way is refused at
    // construction.
    attached->SetBufferOwnership(Tavro::Support::TDW_BUFFER_ATTACHED);
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "ETSeekConditionDataSource", ".*ETSeekConditionDataSource.*", [&] {
        ETConversionlessSeekConditionDataSource(SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Int32(1)})),
                                                attached.Get(), false);
    }));
}

TEST_F(SeekConditionTest, OneTrailingNulCodeUnitIsDroppedFromACharacterKey)
{
    // The trimming works in code units, not bytes. With two-byte units wideA is the bytes 'a', 0
    // and wideNul is 0, 0, so the zero inside wideA must survive while one whole zero unit after
    // it goes.
    const uint32_t wideUnit = Tavro::Support::EncodingInfo::GetNumBytesInCodeUnit(KeyType(3)->GetEncoding());
    const std::string wideA = std::string("a") + std::string(wideUnit - 1, '\0');
    const std::string wideNul(wideUnit, '\0');
    struct Case
    {
        size_t m_key;
        std::string m_value;
        std::string m_expected;
    };
    // The explicit lengths are needed because a std::string built from a bare literal would end at
    // the first NUL. With two NULs at the end, "ab" keeps one of them: 4 bytes become 3.
    for (const Case& c :
         {Case{2, std::string("ab\0", 3), "ab"}, Case{2, std::string("ab\0\0", 4), std::string("ab\0", 3)},
          Case{2, "ab", "ab"}, Case{3, wideA + wideNul, wideA}, Case{3, wideA + wideNul + wideNul, wideA + wideNul}})
    {
        AutoPtr<ETSeekConditionDataSource> source = Plain({TestCell::Text(c.m_value)}, c.m_key);
        // Starts from a status these cases must not give, so the EXACT below is shown to come from
        // UpdateData.
        ETSeekConditionDataConversionStatus status = ET_SEEK_DATA_ROUNDED_UP;
        EXPECT_TRUE(source->UpdateData(status));
        EXPECT_EQ(ET_SEEK_DATA_EXACT, status);
        EXPECT_EQ(c.m_expected, TextOf(source->GetData()));
    }
}

// Equality generator -------------------------------------------------------------------------------

TEST_F(SeekConditionTest, ANullEqualityValueMatchesNoRowWithoutAnError)
{
    // The NULL is in the second key, behind a valid first one: a single NULL is enough to rule out
    // all rows, because equality with NULL is never true.
    Sources sources = ListOf(Plain({TestCell::Int32(4)}), Plain({TestCell::Null()}, 1));
    ETSeekConditionGenerator generator(*m_index, sources, AutoPtr<DSIExtColumnCondition>());
    // The constructor moves the sources out of the caller's list. A test that needs a source later
    // has to take its pointer before this point.
    EXPECT_TRUE(sources.empty());
    EXPECT_EQ(ET_SEEK_CONDITION_NO_MATCH, generator.GenerateSeekCondition());
    // No condition was generated, so fetching one is an error. Callers must look at the status
    // before they ask for the condition.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "GetGeneratedSeekCondition", "ETSeekConditionGenerator",
                               [&] { generator.GetGeneratedSeekCondition(); }));
}

TEST_F(SeekConditionTest, WithEmptyStringsAsNullANullCharacterValueSeeksTheEmptyString)
{
    // The last argument of the third source turns on the empty-string rule; the two INTEGER
    // sources before it leave it off.
    Sources sources =
        ListOf(Plain({TestCell::Int32(4)}), Plain({TestCell::Int32(5)}, 1), Plain({TestCell::Null()}, 2, true));
    ETSeekConditionGenerator generator(*m_index, sources, AutoPtr<DSIExtColumnCondition>());
    ASSERT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
    const std::vector<DSIExtKeySegment>& segments = generator.GetGeneratedSeekCondition().GetSegments();
    ASSERT_EQ(3u, segments.size());
    EXPECT_EQ(4, IntOf(segments[0]));
    EXPECT_EQ(5, IntOf(segments[1]));
    // The segment is an empty string, not a NULL: IsNull is false and the length is 0, so the seek
    // looks for rows that hold the empty string.
    EXPECT_FALSE(segments[2].IsNull());
    EXPECT_EQ(0u, segments[2].m_length);

    // The flag counts for character keys only.
    Sources integers = ListOf(Plain({TestCell::Null()}, 0, true));
    ETSeekConditionGenerator integer(*m_index, integers, AutoPtr<DSIExtColumnCondition>());
    EXPECT_EQ(ET_SEEK_CONDITION_NO_MATCH, integer.GenerateSeekCondition());
}

TEST_F(SeekConditionTest, AnInexactEqualityValueMatchesNoRow)
{
    // 2.5 would round to key 2 and 1e30 has no key at all. Seeking 2 would find rows that do not
    // equal 2.5, so neither value may become an equality key.
    for (const double value : {2.5, 1e30})
    {
        Sources sources = ListOf(FromDouble({value}));
        ETSeekConditionGenerator generator(*m_index, sources, AutoPtr<DSIExtColumnCondition>());
        EXPECT_EQ(ET_SEEK_CONDITION_NO_MATCH, generator.GenerateSeekCondition());
    }
}

TEST_F(SeekConditionTest, TheSameValueAgainIsUnchangedAndARefreshedOneChanged)
{
    ProbeValue* value = nullptr;
    Sources sources = ListOf(Plain({TestCell::Int32(7), TestCell::Int32(8)}, 0, false, &value));
    // Taken before the generator empties the list; the source lives on in the generator, which
    // keeps this pointer usable.
    ETSeekConditionDataSource* source = sources[0];
    ETSeekConditionGenerator generator(*m_index, sources, AutoPtr<DSIExtColumnCondition>());
    EXPECT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
    EXPECT_EQ(7, IntOf(generator.GetGeneratedSeekCondition().GetSegments()[0]));
    EXPECT_EQ(ET_SEEK_CONDITION_UNCHANGED, generator.GenerateSeekCondition());
    // The unchanged answer came without a second retrieval. Had the value been read again, the
    // script would have moved on to 8.
    EXPECT_EQ(1u, value->m_retrieveCalls);
    // As a parameter does when it gets a new value.
    source->SetInvalidated(true);
    // The refresh uses the script's second cell, and the status turns to changed so that the
    // caller seeks again with key 8 in place of 7.
    EXPECT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
    EXPECT_EQ(8, IntOf(generator.GetGeneratedSeekCondition().GetSegments()[0]));
}

TEST_F(SeekConditionTest, TheGeneratorShowsAndDrivesTheValuesAsItsChildren)
{
    std::vector<std::string> calls;
    ProbeValue* first = nullptr;
    ProbeValue* second = nullptr;
    Sources sources =
        ListOf(Plain({TestCell::Int32(1)}, 0, false, &first), Plain({TestCell::Int32(2)}, 1, false, &second));
    // Both probes write to one log, so it shows the order across them. The vector is declared
    // before the generator and therefore outlives the nodes that point to it.
    first->m_calls = &calls;
    second->m_calls = &calls;
    ETSeekConditionGenerator generator(*m_index, sources, AutoPtr<DSIExtColumnCondition>());
    EXPECT_EQ(ET_NT_SEEK_CONDITION_GENERATOR, generator.GetNodeType());
    EXPECT_EQ("ETSeekConditionGenerator", generator.GetLogString().GetAsUTF8());
    EXPECT_EQ(2u, generator.GetDataSourceCount());
    ASSERT_EQ(2u, generator.GetChildCount());
    EXPECT_EQ(first, generator.GetChild(0));
    EXPECT_EQ(second, generator.GetChild(1));
    // Valid indexes are 0 and 1; the count itself is already refused.
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { generator.GetChild(2); }));
    generator.Open();
    generator.Close();
    // Both values are opened before either is closed, and no retrieval is logged. The entries
    // carry no name, so this does not tell which of the two came first.
    EXPECT_EQ(std::vector<std::string>({"ProbeValue Open", "ProbeValue Open", "ProbeValue Close", "ProbeValue Close"}),
              calls);
}

// IN generator -------------------------------------------------------------------------------------

TEST_F(SeekConditionTest, TheInListInstallsItsExactValuesSortedWithoutRepeats)
{
    // The generator takes this list by reference even when no equality key comes before the IN
    // column, which is then key 0.
    Sources equality;
    Sources in =
        ListOf(FromDouble({3.0}), FromDouble({1.0}), FromDouble({3.0}), FromDouble({std::nullopt}), FromDouble({2.5}));
    // The third argument is the number of equality keys and so also the position of the IN column.
    ETInSCG generator(*m_index, equality, 0, in, &m_provider);
    // All five values stay children, including those that will not become keys: a NULL or inexact
    // value may turn into an exact one when it is refreshed.
    EXPECT_EQ(5u, generator.GetChildCount());
    ASSERT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
    const DSIExtSeekCondition& condition = generator.GetGeneratedSeekCondition();
    ASSERT_TRUE(condition.HasLastColumnCondition());
    const std::vector<DSIExtKeySegment>& keys = condition.GetLastColumnCondition().GetAsColumnInSet().GetKeySegments();
    // Of the five values the second 3.0, the NULL and the 2.5 drop out. 2.5 would round to 2, but
    // no INTEGER equals it, so it must not add a key 2.
    ASSERT_EQ(2u, keys.size());
    EXPECT_EQ(1, IntOf(keys[0]));
    EXPECT_EQ(3, IntOf(keys[1]));
    // Nothing refreshed: the set stays.
    EXPECT_EQ(ET_SEEK_CONDITION_UNCHANGED, generator.GenerateSeekCondition());
    EXPECT_EQ(
        2u, generator.GetGeneratedSeekCondition().GetLastColumnCondition().GetAsColumnInSet().GetKeySegments().size());
}

TEST_F(SeekConditionTest, ALongInListIsInstalledAsSortingAndDroppingRepeatsWould)
{
    // Repeats, negatives and numbers that differ in every byte, and the
    // type's extremes.
    std::vector<int32_t> values = {INT32_MAX, INT32_MIN, 0, -1, 1, INT32_MIN, 256, -256, 65536, -65536};
    // A fixed seed gives the same list in every run, so a failure can be repeated.
    std::mt19937 random(147);
    for (size_t i = 0; i < 3000; ++i)
    {
        // The first of the pair lies from -70000 to 70000, close enough together for repeats; the
        // second uses all 32 bits. With the ten values above, 6010 go into the list.
        values.push_back(static_cast<int32_t>(random() % 140001) - 70000);
        values.push_back(static_cast<int32_t>(random()));
    }
    Sources equality;
    Sources in;
    for (const int32_t value : values)
    {
        // One source per value, in the unsorted order of the list, so the sorting is left to the
        // generator.
        in.TakeOwnership(Plain({TestCell::Int32(value)}).Detach());
    }
    ETInSCG generator(*m_index, equality, 0, in, &m_provider);
    ASSERT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
    const std::vector<DSIExtKeySegment>& keys =
        generator.GetGeneratedSeekCondition().GetLastColumnCondition().GetAsColumnInSet().GetKeySegments();
    // The expected keys are worked out from the same numbers. Sorting must come first, since
    // std::unique drops only neighbours that are equal.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::vector<int32_t> installed;
    for (const DSIExtKeySegment& key : keys)
    {
        installed.push_back(IntOf(key));
    }
    // Compares the whole sequence, so a wrong order, a repeat left in and a lost value all fail
    // here.
    EXPECT_EQ(values, installed);
}

// Long lists of integers are sorted by a table of a dense spread, by digits
// in one or two passes, or by comparison for wider spreads: every spread, of
// INTEGER and BIGINT keys, installs what sorting and dropping repeats would.
TEST_F(SeekConditionTest, LongInListsOfEverySpreadAreInstalledAsSortingWould)
{
    // Values run from m_low up to m_low + m_spread - 1: -300000 with a spread of 2^20 ends at
    // 748575. A spread of 1 repeats one value 2000 times and must leave a single key.
    struct Case
    {
        const char* m_name;
        int16_t m_type;
        int64_t m_low;
        uint64_t m_spread;
    };
    const Case cases[] = {{"one INTEGER repeated", SQL_INTEGER, -5, 1},
                          {"INTEGERs within a thousand", SQL_INTEGER, 0, 800},
                          {"INTEGERs across zero within 2^20", SQL_INTEGER, -300000, 1u << 20},
                          {"INTEGERs of every sign and size", SQL_INTEGER, INT32_MIN, 1ull << 32},
                          {"BIGINTs within a thousand", SQL_BIGINT, INT64_MAX - 999, 1000},
                          {"BIGINTs across zero within 2^22", SQL_BIGINT, -(1ll << 21), 1ull << 22},
                          {"BIGINTs across zero within 2^40", SQL_BIGINT, -(1ll << 39), 1ull << 40},
                          {"BIGINTs of every sign and size", SQL_BIGINT, INT64_MIN, 0}};
    std::mt19937_64 random(147);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // The fixture's columns have no BIGINT key, so each case gets a column and a one-key index
        // of its own. The column is declared first because the index holds a bare pointer to it.
        const std::unique_ptr<Tavro::DSI::IColumn> column = Column(c.m_type, 0);
        IndexTesting::FakeIndexMetadata index({column.get()}, true, {DSIEXT_COND_IN_SET}, {});
        // A spread of 0 stands for all 2^64 values.
        std::vector<int64_t> values;
        for (size_t i = 0; i < 2000; ++i)
        {
            // A remainder by 0 is undefined, so the full spread uses the random number as it is.
            const uint64_t offset = (0 == c.m_spread) ? random() : random() % c.m_spread;
            // Adding as unsigned lets the sum wrap, where signed overflow would be undefined. From
            // INT64_MIN an offset of 2^63 gives 0, and the largest offset gives INT64_MAX.
            values.push_back(static_cast<int64_t>(static_cast<uint64_t>(c.m_low) + offset));
        }
        Sources equality;
        Sources in;
        for (const int64_t value : values)
        {
            // The cell must be as wide as the key: four bytes for INTEGER, eight for BIGINT.
            const TestCell cell =
                (SQL_INTEGER == c.m_type) ? TestCell::Int32(static_cast<int32_t>(value)) : TestCell::Of(value);
            in.TakeOwnership(new ETConversionlessSeekConditionDataSource(SharedPtr<ETValueExpr>(new ProbeValue({cell})),
                                                                         column->GetMetadata(), false));
        }
        ETInSCG generator(index, equality, 0, in, &m_provider);
        ASSERT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        std::vector<int64_t> installed;
        for (const DSIExtKeySegment& key :
             generator.GetGeneratedSeekCondition().GetLastColumnCondition().GetAsColumnInSet().GetKeySegments())
        {
            // IntOf expects four bytes, so BIGINT keys are checked and copied separately below.
            if (SQL_INTEGER == c.m_type)
            {
                installed.push_back(IntOf(key));
                continue;
            }
            int64_t value = 0;
            EXPECT_EQ(sizeof(value), key.m_length);
            std::memcpy(&value, key.m_data, sizeof(value));
            installed.push_back(value);
        }
        EXPECT_EQ(values, installed);
    }
}

// Values of a narrower type than the INTEGER key's are not read as integers
// of the key's width: the IN set refuses them.
TEST_F(SeekConditionTest, InValuesShorterThanTheKeyTypeAreRefused)
{
    // Stands in for the key type in these sources while the index still says INTEGER, so their
    // segments have two bytes where four are expected.
    const AutoPtr<Tavro::Support::SqlTypeMetadata> smallint = MetadataOf(SQL_SMALLINT);
    Sources equality;
    Sources in;
    for (const int16_t value : {int16_t(3), int16_t(1), int16_t(2)})
    {
        in.TakeOwnership(new ETConversionlessSeekConditionDataSource(
            SharedPtr<ETValueExpr>(new ProbeValue({TestCell::Of(value)})), smallint.Get(), false));
    }
    // Building the generator is outside the check and has to succeed; the refusal comes when the
    // values are read.
    ETInSCG generator(*m_index, equality, 0, in, &m_provider);
    EXPECT_TRUE(RaisesA<SEInvalidArgumentException>([&] { generator.GenerateSeekCondition(); }));
}

// Plain INTEGER values are read straight from their holders when every IN
// value is one; a list with a converted value among them is read value by
// value through its sources. Both must seek the same, refresh after refresh.
TEST_F(SeekConditionTest, InValuesReadDirectlySeekAsTheGeneralReadingDoes)
{
    using Value = std::optional<int32_t>;
    // Each value before and after its refresh: repeats, extremes, and NULLs
    // to and from values found nowhere else.
    const std::vector<std::pair<Value, Value>> scripts = {{5, 5},
                                                          {INT32_MIN, -3},
                                                          {std::nullopt, 11},
                                                          {6, std::nullopt},
                                                          {INT32_MAX, INT32_MAX},
                                                          {-3, 0},
                                                          {0, INT32_MIN},
                                                          {8, 8},
                                                          {std::nullopt, std::nullopt},
                                                          {12, std::nullopt}};
    const auto cell = [](const Value& in_value) { return in_value ? TestCell::Int32(*in_value) : TestCell::Null(); };
    // The last value is 7 in every list: plain, converted, or plain with an
    // inexact converted value beside it that never becomes a key.
    enum LastValue
    {
        PLAIN_SEVEN,
        CONVERTED_SEVEN,
        PLAIN_SEVEN_AND_ROUNDED
    };
    struct Seek
    {
        ETSeekConditionStatus m_status;
        std::vector<int32_t> m_keys;
    };
    // Runs the same four seeks over one kind of list and returns the status and keys of each, so
    // the runs can be held against a common expectation.
    const auto seeks = [&](LastValue in_last) {
        Sources equality;
        Sources in;
        for (const auto& script : scripts)
        {
            in.TakeOwnership(Plain({cell(script.first), cell(script.second)}).Detach());
        }
        in.TakeOwnership((CONVERTED_SEVEN == in_last) ? FromDouble({7.0}).Detach()
                                                      : Plain({TestCell::Int32(7)}).Detach());
        if (PLAIN_SEVEN_AND_ROUNDED == in_last)
        {
            in.TakeOwnership(FromDouble({2.5}).Detach());
        }
        // The generator's constructor empties the list, so the pointers for the later refreshes
        // are collected here.
        std::vector<ETSeekConditionDataSource*> sources;
        for (size_t i = 0; i < in.size(); ++i)
        {
            sources.push_back(in[i]);
        }
        ETInSCG generator(*m_index, equality, 0, in, &m_provider);
        std::vector<Seek> result;
        // Copies the keys out at once as plain integers, because a later seek may replace the
        // condition they belong to.
        const auto seek = [&] {
            Seek next{generator.GenerateSeekCondition(), {}};
            for (const DSIExtKeySegment& key :
                 generator.GetGeneratedSeekCondition().GetLastColumnCondition().GetAsColumnInSet().GetKeySegments())
            {
                next.m_keys.push_back(IntOf(key));
            }
            result.push_back(next);
        };
        seek();
        // Nothing refreshed.
        seek();
        // Every other value refreshed, then all.
        for (size_t i = 0; i < scripts.size(); i += 2)
        {
            sources[i]->SetInvalidated(true);
        }
        seek();
        // The even scripts are now read a third time although they have two cells; the last cell
        // serves again, so all scripts stand at their second value. The added 7 and 2.5 are
        // refreshed as well and do not change.
        for (ETSeekConditionDataSource* source : sources)
        {
            source->SetInvalidated(true);
        }
        seek();
        return result;
    };
    // What sorting the current values and dropping NULLs and repeats gives.
    // Refreshed: every in_step-th value, none for 0.
    const auto expected = [&](ETSeekConditionStatus in_status, size_t in_step) {
        // Starts with the 7 that each list contains, in plain or converted form. The 2.5 has no
        // place here, as it never becomes a key.
        std::vector<int32_t> keys = {7};
        for (size_t i = 0; i < scripts.size(); ++i)
        {
            // The check for 0 comes first to avoid a remainder by zero. With a step of 2, index 2
            // changes from NULL to 11 and index 1 stays at INT32_MIN, which index 6 now repeats.
            const bool isRefreshed = (0 != in_step) && (0 == i % in_step);
            const Value& value = isRefreshed ? scripts[i].second : scripts[i].first;
            if (value)
            {
                keys.push_back(*value);
            }
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return Seek{in_status, keys};
    };
    const Seek first = expected(ET_SEEK_CONDITION_CHANGED, 0);
    // In the order of the seeks: first reading, nothing refreshed, every other value, all values.
    // After the last, the keys are INT32_MIN, -3, 0, 5, 7, 8, 11 and INT32_MAX.
    const std::vector<Seek> truth = {first, Seek{ET_SEEK_CONDITION_UNCHANGED, first.m_keys},
                                     expected(ET_SEEK_CONDITION_CHANGED, 2), expected(ET_SEEK_CONDITION_CHANGED, 1)};
    for (const LastValue last : {PLAIN_SEVEN, CONVERTED_SEVEN, PLAIN_SEVEN_AND_ROUNDED})
    {
        SCOPED_TRACE(last);
        const std::vector<Seek> actual = seeks(last);
        // Stops here on a different count, since the loop below indexes both vectors.
        ASSERT_EQ(truth.size(), actual.size());
        for (size_t i = 0; i < truth.size(); ++i)
        {
            EXPECT_EQ(truth[i].m_status, actual[i].m_status) << "seek " << i;
            EXPECT_EQ(truth[i].m_keys, actual[i].m_keys) << "seek " << i;
        }
    }
}

TEST_F(SeekConditionTest, CharacterKeysAreOrderedByTheirComparator)
{
    // The IN list is on the VARCHAR key at position 2, so both INTEGER keys before it need an
    // equality value.
    Sources equality = ListOf(Plain({TestCell::Int32(1)}), Plain({TestCell::Int32(2)}, 1));
    Sources in = ListOf(Plain({TestCell::Text("pear")}, 2), Plain({TestCell::Text("apple")}, 2),
                        Plain({TestCell::Text("pear")}, 2), Plain({TestCell::Null()}, 2));
    ETInSCG generator(*m_index, equality, 2, in, &m_provider);
    ASSERT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
    const std::vector<DSIExtKeySegment>& keys =
        generator.GetGeneratedSeekCondition().GetLastColumnCondition().GetAsColumnInSet().GetKeySegments();
    // The repeated "pear" is installed once and the NULL not at all; "apple" comes first although
    // it was listed second.
    ASSERT_EQ(2u, keys.size());
    EXPECT_EQ("apple", TextOf(keys[0]));
    EXPECT_EQ("pear", TextOf(keys[1]));
}

TEST_F(SeekConditionTest, AnInListAfterEqualityKeysChangesWithThem)
{
    ProbeValue* key = nullptr;
    Sources equality = ListOf(Plain({TestCell::Int32(9), TestCell::Int32(10)}, 0, false, &key));
    // Needed for the refresh below; after the constructor has run, equality no longer holds the
    // source.
    ETSeekConditionDataSource* keySource = equality[0];
    Sources in =
        ListOf(Plain({TestCell::Int32(4)}, 1), Plain({TestCell::Int32(-2)}, 1), Plain({TestCell::Int32(-7)}, 1));
    ETInSCG generator(*m_index, equality, 1, in, &m_provider);
    EXPECT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
    const std::vector<DSIExtKeySegment>& keys =
        generator.GetGeneratedSeekCondition().GetLastColumnCondition().GetAsColumnInSet().GetKeySegments();
    ASSERT_EQ(3u, keys.size());
    // Negative keys come before positive ones: the order is that of signed integers and not of
    // their raw bytes, in which -7 would come after 4.
    EXPECT_EQ(-7, IntOf(keys[0]));
    EXPECT_EQ(-2, IntOf(keys[1]));
    EXPECT_EQ(4, IntOf(keys[2]));
    EXPECT_EQ(ET_SEEK_CONDITION_UNCHANGED, generator.GenerateSeekCondition());
    // Only the equality value is refreshed. The IN set is the same as before, but the condition as
    // a whole has changed, since it now seeks under key 10 instead of 9.
    keySource->SetInvalidated(true);
    EXPECT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
    EXPECT_EQ(10, IntOf(generator.GetGeneratedSeekCondition().GetSegments()[0]));
}

TEST_F(SeekConditionTest, AnInListOfOnlyNullMatchesNoRow)
{
    Sources equality;
    Sources in = ListOf(Plain({TestCell::Null()}), Plain({TestCell::Null()}));
    ETInSCG generator(*m_index, equality, 0, in, &m_provider);
    // All values dropped out, so there is no set to install. That is an ordinary result, not an
    // error.
    EXPECT_EQ(ET_SEEK_CONDITION_NO_MATCH, generator.GenerateSeekCondition());
}

TEST_F(SeekConditionTest, TheInListRefusesAnUnsoundShape)
{
    // True when the constructor refuses the shape. The lists are built afresh for each attempt;
    // all values are for key 0, as the numbers of sources are what is tested here.
    const auto tryBuild = [&](size_t in_equalities, uint16_t in_count, size_t in_ins,
                              DSIExtCustomBehaviorProvider* in_provider) {
        return RaisesA<SEInvalidArgumentException>([&] {
            Sources equality;
            for (size_t i = 0; i < in_equalities; ++i)
            {
                equality.TakeOwnership(Plain({TestCell::Int32(1)}).Detach());
            }
            Sources in;
            for (size_t i = 0; i < in_ins; ++i)
            {
                in.TakeOwnership(Plain({TestCell::Int32(1)}).Detach());
            }
            ETInSCG generator(*m_index, equality, in_count, in, in_provider);
        });
    };
    // The control: one equality key, a matching count and one IN value are accepted, so the
    // refusals below come from what each of them changes.
    EXPECT_FALSE(tryBuild(1, 1, 1, &m_provider));
    EXPECT_TRUE(tryBuild(0, 0, 0, &m_provider));
    EXPECT_TRUE(tryBuild(0, 0, 1, nullptr));
    // The count says 0 while one equality source is given; the two must agree, because the count
    // fixes the IN column's position.
    EXPECT_TRUE(tryBuild(1, 0, 1, &m_provider));
    // Four equality keys use up all four columns of the index and leave none for the IN list.
    EXPECT_TRUE(tryBuild(4, 4, 1, &m_provider));
}

// Range generator ----------------------------------------------------------------------------------

TEST_F(SeekConditionTest, EachBoundIsMovedToTheKeyThatKeepsTheSameRows)
{
    // The first four fields are the predicate's bounds as doubles, the rest is what the seek must
    // show. For a row without a match only the status is compared, and its remaining fields are
    // fillers.
    struct Case
    {
        DSIExtRangeEndpointType m_minimumType;
        std::optional<double> m_minimum;
        DSIExtRangeEndpointType m_maximumType;
        std::optional<double> m_maximum;
        ETSeekConditionStatus m_status;
        // The condition installed: not null, else the range's ends.
        DSIExtColumnConditionType m_condition;
        DSIExtRangeEndpointType m_seekMinimumType;
        int32_t m_seekMinimum;
        DSIExtRangeEndpointType m_seekMaximumType;
        int32_t m_seekMaximum;
    };
    const auto INC = DSIEXT_ENDPOINT_INCLUSIVE;
    const auto EXC = DSIEXT_ENDPOINT_EXCLUSIVE;
    const auto OPEN = DSIEXT_ENDPOINT_OPEN;
    const auto CHANGED = ET_SEEK_CONDITION_CHANGED;
    const auto NONE = ET_SEEK_CONDITION_NO_MATCH;
    const auto RANGE = DSIEXT_COND_RANGE;
    const auto NOT_NULL = DSIEXT_COND_NOT_NULL;
    // An inexact bound moves with its rounding, whatever its own end type. A maximum of 2.5
    // becomes key <= 2, and a maximum of -2.5, rounded up to -2, becomes key < -2. A NULL bound is
    // not an open one: comparing with NULL matches no row, so the whole range is empty.
    const Case cases[] = {
        {INC, 1.0, EXC, 9.0, CHANGED, RANGE, INC, 1, EXC, 9},
        {EXC, 1.0, INC, 9.0, CHANGED, RANGE, EXC, 1, INC, 9},
        // Rounded down from 2.5: key > 2 whether the predicate was > or >=.
        {INC, 2.5, OPEN, std::nullopt, CHANGED, RANGE, EXC, 2, OPEN, 0},
        {EXC, 2.5, OPEN, std::nullopt, CHANGED, RANGE, EXC, 2, OPEN, 0},
        // Rounded up from -2.5: key >= -2.
        {EXC, -2.5, OPEN, std::nullopt, CHANGED, RANGE, INC, -2, OPEN, 0},
        {OPEN, std::nullopt, EXC, 2.5, CHANGED, RANGE, OPEN, 0, INC, 2},
        {OPEN, std::nullopt, INC, -2.5, CHANGED, RANGE, OPEN, 0, EXC, -2},
        // Below the type's range a minimum is no bound, above it a maximum.
        {INC, -1e30, OPEN, std::nullopt, CHANGED, NOT_NULL, OPEN, 0, OPEN, 0},
        {INC, -1e30, INC, 1e30, CHANGED, NOT_NULL, OPEN, 0, OPEN, 0},
        {INC, -1e30, INC, 4.0, CHANGED, RANGE, OPEN, 0, INC, 4},
        {OPEN, std::nullopt, INC, -1e30, NONE, RANGE, OPEN, 0, OPEN, 0},
        {INC, 1e30, OPEN, std::nullopt, NONE, RANGE, OPEN, 0, OPEN, 0},
        {INC, std::nullopt, INC, 4.0, NONE, RANGE, OPEN, 0, OPEN, 0},
        {INC, 1.0, INC, std::nullopt, NONE, RANGE, OPEN, 0, OPEN, 0},
    };
    for (const Case& c : cases)
    {
        // A missing bound is printed as -0.000000, which no bound in the table shares.
        SCOPED_TRACE(std::to_string(c.m_minimum.value_or(-0.0)) + " .. " + std::to_string(c.m_maximum.value_or(-0.0)));
        Sources equality;
        AutoPtr<ETSeekConditionDataSource> minimum;
        AutoPtr<ETSeekConditionDataSource> maximum;
        // An open end must come without a source; the generator refuses the combination. A NULL
        // bound does get a source, whose script holds one NULL cell.
        if (OPEN != c.m_minimumType)
        {
            minimum = FromDouble({c.m_minimum});
        }
        if (OPEN != c.m_maximumType)
        {
            maximum = FromDouble({c.m_maximum});
        }
        ETRangeSCG generator(*m_index, equality, c.m_minimumType, std::move(minimum), c.m_maximumType,
                             std::move(maximum));
        ASSERT_EQ(c.m_status, generator.GenerateSeekCondition());
        // Without a match there is no condition to look at.
        if (NONE == c.m_status)
        {
            continue;
        }
        const DSIExtColumnCondition& installed = generator.GetGeneratedSeekCondition().GetLastColumnCondition();
        ASSERT_EQ(c.m_condition, installed.GetConditionType());
        // When neither bound restricts the keys, not null is installed in place of a range,
        // because a comparison still leaves out NULL keys. Such a condition has no ends to
        // compare.
        if (RANGE != c.m_condition)
        {
            continue;
        }
        const DSIExtColumnRangeCondition& range = installed.GetAsColumnRange();
        EXPECT_EQ(c.m_seekMinimumType, range.GetMinimumType());
        EXPECT_EQ(c.m_seekMaximumType, range.GetMaximumType());
        // An open end has no key segment to read, so the table's 0 for it is not compared.
        if (OPEN != c.m_seekMinimumType)
        {
            EXPECT_EQ(c.m_seekMinimum, IntOf(range.GetMinimumSegment()));
        }
        if (OPEN != c.m_seekMaximumType)
        {
            EXPECT_EQ(c.m_seekMaximum, IntOf(range.GetMaximumSegment()));
        }
    }
}

TEST_F(SeekConditionTest, TheRangeSwitchesBetweenNotNullAndARangeAsItsBoundsChange)
{
    ProbeValue* value = nullptr;
    Sources equality;
    // The script has one minimum per retrieval: below the range, exact, above the range, and below
    // the range again. The assignment inside the expression keeps the probe for the count at the
    // end.
    AutoPtr<ETSeekConditionDataSource> minimum(new ETConvertingSeekConditionDataSource(
        SharedPtr<ETValueExpr>(
            value = new ProbeValue({TestCell::Of(-1e30), TestCell::Of(3.0), TestCell::Of(1e30), TestCell::Of(-1e30)})),
        m_doubleColumn.get(), KeyType(0), &m_listener, false));
    // Taken before the AutoPtr is moved into the generator, which owns the source from then on.
    ETSeekConditionDataSource* source = minimum.Get();
    ETRangeSCG generator(*m_index, equality, DSIEXT_ENDPOINT_INCLUSIVE, std::move(minimum), DSIEXT_ENDPOINT_OPEN,
                         AutoPtr<ETSeekConditionDataSource>());
    // Asks the generator again on each use, so it sees the condition now installed. It may be
    // called only after a seek that found a match.
    const auto installed = [&] {
        return generator.GetGeneratedSeekCondition().GetLastColumnCondition().GetConditionType();
    };
    EXPECT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
    EXPECT_EQ(DSIEXT_COND_NOT_NULL, installed());
    EXPECT_EQ(ET_SEEK_CONDITION_UNCHANGED, generator.GenerateSeekCondition());
    EXPECT_EQ(DSIEXT_COND_NOT_NULL, installed());
    source->SetInvalidated(true);
    // A minimum of 3.0 is a real bound, so the not-null condition gives way to a range that starts
    // at key 3.
    EXPECT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
    EXPECT_EQ(DSIEXT_COND_RANGE, installed());
    EXPECT_EQ(
        3,
        IntOf(generator.GetGeneratedSeekCondition().GetLastColumnCondition().GetAsColumnRange().GetMinimumSegment()));
    // No match keeps the condition with the generator; the next update
    // installs it again.
    source->SetInvalidated(true);
    // 1e30 is above all INTEGER keys, so as a minimum it excludes every row.
    EXPECT_EQ(ET_SEEK_CONDITION_NO_MATCH, generator.GenerateSeekCondition());
    source->SetInvalidated(true);
    EXPECT_EQ(ET_SEEK_CONDITION_CHANGED, generator.GenerateSeekCondition());
    EXPECT_EQ(DSIEXT_COND_NOT_NULL, installed());
    // Five seeks but four retrievals: the unchanged one read nothing.
    EXPECT_EQ(4u, value->m_retrieveCalls);
}

TEST_F(SeekConditionTest, AStatusNoConversionGivesIsRefusedByTheRange)
{
    Sources equality;
    // The status 7 is put in by a cast, and the source reports it as new data, so the generator
    // has to decide what to do with it. It must not treat it as exact and install a bound.
    ETRangeSCG generator(*m_index, equality, DSIEXT_ENDPOINT_INCLUSIVE,
                         AutoPtr<ETSeekConditionDataSource>(
                             new StatusSource(KeyType(0), static_cast<ETSeekConditionDataConversionStatus>(7))),
                         DSIEXT_ENDPOINT_OPEN, AutoPtr<ETSeekConditionDataSource>());
    // The constructor accepts the source, as it does not ask for a status; the error comes with
    // the first update.
    EXPECT_TRUE(RaisesInternal("InvalidOperation", "UpdateRangeData", ".*ETRangeSCG.*",
                               [&] { generator.GenerateSeekCondition(); }));
}

TEST_F(SeekConditionTest, TheRangeRefusesAnUnsoundShape)
{
    // The end type and the presence of a source are separate parameters, so that a test can make
    // them contradict each other. The result is true when the constructor refuses.
    const auto tryBuild = [&](const IUseableIndexMetadata& in_index, size_t in_equalities,
                              DSIExtRangeEndpointType in_minimumType, bool in_hasMinimum,
                              DSIExtRangeEndpointType in_maximumType, bool in_hasMaximum) {
        return RaisesA<SEInvalidArgumentException>([&] {
            Sources equality;
            for (size_t i = 0; i < in_equalities; ++i)
            {
                equality.TakeOwnership(Plain({TestCell::Int32(1)}).Detach());
            }
            ETRangeSCG generator(in_index, equality, in_minimumType,
                                 in_hasMinimum ? Plain({TestCell::Int32(1)}) : AutoPtr<ETSeekConditionDataSource>(),
                                 in_maximumType,
                                 in_hasMaximum ? Plain({TestCell::Int32(1)}) : AutoPtr<ETSeekConditionDataSource>());
        });
    };
    const auto OPEN = DSIEXT_ENDPOINT_OPEN;
    // The control: an inclusive minimum with its source after one equality key. The next line
    // changes nothing but the index, to the one that takes no ranges.
    EXPECT_FALSE(tryBuild(*m_index, 1, DSIEXT_ENDPOINT_INCLUSIVE, true, OPEN, false));
    EXPECT_TRUE(tryBuild(*m_rangeless, 1, DSIEXT_ENDPOINT_INCLUSIVE, true, OPEN, false));
    // All four columns are taken by equality keys, so none is left for the range.
    EXPECT_TRUE(tryBuild(*m_index, 4, DSIEXT_ENDPOINT_INCLUSIVE, true, OPEN, false));
    // From here on an end and its source disagree: a bounded end lacks its source, or an open end
    // has one, at the minimum or the maximum. Both directions are refused.
    EXPECT_TRUE(tryBuild(*m_index, 0, DSIEXT_ENDPOINT_INCLUSIVE, false, OPEN, false));
    EXPECT_TRUE(tryBuild(*m_index, 0, OPEN, true, DSIEXT_ENDPOINT_INCLUSIVE, true));
    EXPECT_TRUE(tryBuild(*m_index, 0, DSIEXT_ENDPOINT_INCLUSIVE, true, DSIEXT_ENDPOINT_INCLUSIVE, false));
    EXPECT_TRUE(tryBuild(*m_index, 0, DSIEXT_ENDPOINT_INCLUSIVE, true, OPEN, true));
}

} // namespace
