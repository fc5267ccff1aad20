// Parameter rows as the data store numbers them, mapped back to application
// rows; the status of each row as the data store reports it.
#include "DSI/CallbackException.h"
#include "ODBC/ParameterSetStatusSet.h"
#include "ODBC/ParameterSets.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <vector>

using Tavro::DSI::DSIParamSetStatus;
using Tavro::ODBC::ParameterSets;
using Tavro::ODBC::ParameterSetStatusSet;

namespace {

// Checks how ParameterSets maps rows and how ParameterSetStatusSet keeps statuses, using small
// hand-made operation arrays. An operation array, a row count and a flag for parameters become
// chunks of consecutive executed rows, and the chunks turn the data store's set numbers into
// application rows. A ParameterSetStatusSet is built over such sets, takes a status by set number
// and writes it to the row the chunks name, so the later tests rest on the mapping the earlier
// ones pin down. Set and row numbers count from 1, chunk offsets and array indexes from 0.
constexpr uint16_t IGNORE = 1;

// Lays each chunk out as three numbers: index of its first row, its length, and how many executed
// rows come before it. One vector comparison then checks the number, order and content of the
// chunks. {4, 5, 2} reads as five rows from index 4 on, after two executed ones.
std::vector<uint64_t> Flatten(const ParameterSets& in_sets)
{
    std::vector<uint64_t> flat;
    for (const ParameterSets::ParamSetChunk& chunk : in_sets.GetChunks())
    {
        flat.insert(flat.end(), {chunk.StartOffset, chunk.Length, chunk.DSIIStartOffset});
    }
    return flat;
}

TEST(ParameterSetsTest, IgnoredRowsSplitTheArrayIntoRuns)
{
    // Ten rows with the third, fourth and tenth ignored; 5 is no ignore.
    const uint16_t operations[10] = {0, 5, IGNORE, IGNORE, 0, 0, 0, 0, 0, IGNORE};
    const ParameterSets sets(10, operations, true);
    // Index 1 holds 5 and still belongs to the first run, as only the ignore value ends a run. The
    // trailing ignored row opens no empty chunk.
    EXPECT_EQ(std::vector<uint64_t>({0, 2, 0, 4, 5, 2}), Flatten(sets));
    EXPECT_EQ(10u, sets.GetTotalNumParameterSets());
    EXPECT_EQ(7u, sets.GetNumParameterSets());

    // A set number maps to the chunk's start plus its distance from the executed rows before it:
    // set 3 gives 4 + (3 - 2) = 5 and set 7 gives 4 + (7 - 2) = 9. Set 8 lies past the seven
    // executed rows and gives -2, while zero and negative numbers come back unchanged. The numbers
    // jump back and forth between the chunks, so a result must not depend on the previous lookup.
    const std::vector<std::pair<int64_t, int64_t>> mapped{{1, 1}, {2, 2},  {3, 5}, {7, 9},   {5, 7},
                                                          {1, 1}, {8, -2}, {0, 0}, {-1, -1}, {-2, -2}};
    for (const auto& m : mapped)
    {
        EXPECT_EQ(m.second, sets.MapDSIIParameterSetToApplicationParameterSet(m.first)) << m.first;
    }

    // A copy maps alike.
    const ParameterSets copy(sets);
    EXPECT_EQ(9, copy.MapDSIIParameterSetToApplicationParameterSet(7));
}

TEST(ParameterSetsTest, WithoutParametersOrIgnoredRowsOrRows)
{
    // Without parameters the statement runs once, so the 25 rows asked for shrink to a single set.
    const ParameterSets none(25, nullptr, false);
    EXPECT_EQ(std::vector<uint64_t>({0, 1, 0}), Flatten(none));
    EXPECT_EQ(1u, none.GetTotalNumParameterSets());
    EXPECT_EQ(1u, none.GetNumParameterSets());

    // A null operation array means that no row is ignored.
    const ParameterSets all(4, nullptr, true);
    EXPECT_EQ(std::vector<uint64_t>({0, 4, 0}), Flatten(all));
    EXPECT_EQ(4, all.MapDSIIParameterSetToApplicationParameterSet(4));

    const ParameterSets empty(0, nullptr, true);
    EXPECT_TRUE(empty.GetChunks().empty());
    EXPECT_EQ(0u, empty.GetNumParameterSets());
    // With no chunk to search, even set 1 is out of range and must give -2.
    EXPECT_EQ(-2, empty.MapDSIIParameterSetToApplicationParameterSet(1));

    const uint16_t allIgnored[3] = {IGNORE, IGNORE, IGNORE};
    // Ignored rows stay in the total but not in the number of sets to execute, so the two counts
    // part: 3 and 0.
    const ParameterSets ignored(3, allIgnored, true);
    EXPECT_EQ(3u, ignored.GetTotalNumParameterSets());
    EXPECT_EQ(0u, ignored.GetNumParameterSets());
}

TEST(ParameterSetsTest, CopiesAndRebuildsKeepRunsOfTheirOwn)
{
    // A single row's run and runs split by an ignored row, each way round.
    const uint16_t operations[4] = {0, IGNORE, 0, 0};
    const std::vector<uint64_t> singleRow{0, 1, 0};
    // Row index 0 alone, then two rows from index 2 on after one executed row.
    const std::vector<uint64_t> split{0, 1, 0, 2, 2, 1};
    const ParameterSets single(1, nullptr, true);
    EXPECT_EQ(singleRow, Flatten(single));
    // Starts the target with one chunk, so that the assignment below has to go from a single run
    // to several; the assignment to back goes the other way.
    ParameterSets target(single);
    {
        // The inner scope destroys the source right after the assignment. Were the target to share
        // its chunks instead of owning them, the checks after the scope would read freed memory.
        const ParameterSets runs(4, operations, true);
        target = runs;
    }
    EXPECT_EQ(split, Flatten(target)) << "the runs outlive the sets they came from";
    EXPECT_EQ(4, target.MapDSIIParameterSetToApplicationParameterSet(3));
    ParameterSets back(target);
    back = single;
    EXPECT_EQ(singleRow, Flatten(back));
    // Assigning to back, itself a copy of target, must leave target's chunks as they were.
    EXPECT_EQ(split, Flatten(target));
    ParameterSets::Iterator walk(back, false);
    uint64_t row = 0;
    EXPECT_TRUE(walk.GetNextParameterSet(row));
    EXPECT_EQ(1u, row);
    EXPECT_FALSE(walk.GetNextParameterSet(row));
    // Rebuilding replaces the old chunks rather than adding to them, and the counts follow: after
    // the second rebuild three of the four rows are executed.
    target.CreateChunks(1, nullptr, false);
    EXPECT_EQ(singleRow, Flatten(target));
    target.CreateChunks(4, operations, true);
    EXPECT_EQ(split, Flatten(target));
    EXPECT_EQ(3u, target.GetNumParameterSets());
}

TEST(ParameterSetsTest, MappingsBothWaysAndTheWalkOverRowsNotIgnored)
{
    const uint16_t operations[10] = {0, 0, IGNORE, IGNORE, 0, 0, 0, 0, IGNORE, 0};
    const ParameterSets sets(10, operations, true);
    // Three chunks, the last a single row: index 9 comes after six executed rows, so set 7 is row
    // 9 + (7 - 6) = 10.
    EXPECT_EQ(std::vector<uint64_t>({0, 2, 0, 4, 4, 2, 9, 1, 6}), Flatten(sets));
    // DSI number -> application row number (from 1), and application row
    // index (from 0) -> DSI number, for every row that is not ignored.
    const std::vector<std::pair<uint64_t, uint64_t>> rows{{1, 1}, {2, 2}, {3, 5}, {4, 6}, {5, 7}, {6, 8}, {7, 10}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.second, sets.MapDSIIParameterSetToApplicationParameterSetStrict(row.first)) << row.first;
        // The two directions use different bases: the application side is passed as an index,
        // hence row.second - 1, while the set number that comes back counts from 1. Set 3 is row
        // 5, and index 4 leads back to set 3.
        EXPECT_EQ(row.first, sets.MapApplicationParameterSetToDSIIParameterSet(row.second - 1)) << row.second;
        EXPECT_EQ(row.second - 1, sets.GetApplicationRowIndex(row.first));
    }
    // Out of order lookups find their chunk as well.
    EXPECT_EQ(10u, sets.MapDSIIParameterSetToApplicationParameterSetStrict(7));
    EXPECT_EQ(1u, sets.MapDSIIParameterSetToApplicationParameterSetStrict(1));

    std::vector<uint64_t> walked;
    ParameterSets::Iterator iterator(sets, false);
    // The iterator starts before the first row, so the first GetNextParameterSet moves onto row 1
    // and does not skip it.
    EXPECT_FALSE(iterator.IsPositioned());
    uint64_t row = 0;
    while (iterator.GetNextParameterSet(row))
    {
        walked.push_back(row);
        EXPECT_EQ(row, iterator.GetCurrentRow());
    }
    EXPECT_EQ(std::vector<uint64_t>({1, 2, 5, 6, 7, 8, 10}), walked);
    // Once at its end, the iterator keeps reporting the end when asked again.
    EXPECT_FALSE(iterator.GetNextParameterSet(row));
}

TEST(ParameterSetsDeathTest, StrictMappingsRefuseRowsOutsideTheSets)
{
    const uint16_t operations[4] = {0, IGNORE, 0, 0};
    const ParameterSets sets(4, operations, true);
    // Three of the four rows are executed, so set 4 is the first number past the end. Unlike the
    // lenient mapping, which gives -2 or hands the number back, the strict one ends the process,
    // which is why these are death tests.
    EXPECT_DEATH(sets.MapDSIIParameterSetToApplicationParameterSetStrict(4), "Invalid row 4");
    EXPECT_DEATH(sets.MapDSIIParameterSetToApplicationParameterSetStrict(0), "Invalid row 0");
    // Index 1 exists in the array but is ignored, so it has no set number to return.
    EXPECT_DEATH(sets.MapApplicationParameterSetToDSIIParameterSet(1), "Ignored parameter set index 1");
}

// The status array values, as the application reads them.
constexpr uint16_t S = SQL_PARAM_SUCCESS, I = SQL_PARAM_SUCCESS_WITH_INFO, U = SQL_PARAM_UNUSED,
                   D = SQL_PARAM_DIAG_UNAVAILABLE, E = SQL_PARAM_ERROR;

TEST(ParameterSetStatusSetTest, EveryTransitionWithItsCounters)
{
    using namespace Tavro::DSI;
    // Each entry pairs the reports that bring a fresh set into an old status with the value the
    // application then sees. The first entry reports nothing: construction alone must replace the
    // 0xBEEF in the array with unused.
    const std::vector<std::pair<std::vector<DSIParamSetStatus>, uint16_t>> olds{{{}, U},
                                                                                {{DSI_PARAMSET_SUCCESS}, S},
                                                                                {{DSI_PARAMSET_SUCCESS_WITH_INFO}, I},
                                                                                {{DSI_PARAMSET_DIAG_UNAVAILABLE}, D},
                                                                                {{DSI_PARAMSET_ERROR}, E}};
    // Rows: old status U, S, I, D, E; columns: reported SUCCESS,
    // SUCCESS_WITH_INFO, UNUSED, DIAG_UNAVAILABLE, ERROR.
    const uint16_t expected[5][5] = {
        {S, I, U, D, E}, // unused
        {S, I, U, D, E}, // success
        {I, I, U, D, E}, // success with info is not lowered
        {S, I, U, D, E}, // diagnostics unavailable
        {E, E, E, E, E}, // error stays error
    };
    for (size_t old = 0; old < olds.size(); ++old)
    {
        for (int reported = 0; reported < 5; ++reported)
        {
            const ParameterSets sets(1, nullptr, true);
            uint16_t application[1] = {0xBEEF};
            ParameterSetStatusSet statuses(application, sets);
            for (DSIParamSetStatus before : olds[old].first)
            {
                statuses.SetStatus(1, before);
            }
            ASSERT_EQ(olds[old].second, application[0]) << "old " << old;
            // The loop index is cast to the enumeration, so the columns of the table must follow
            // its numeric order from 0 to 4.
            statuses.SetStatus(1, static_cast<DSIParamSetStatus>(reported));
            const uint16_t after = expected[old][reported];
            EXPECT_EQ(after, application[0]) << "old " << old << " reported " << reported;
            EXPECT_EQ(static_cast<DSIParamSetStatus>(after == S   ? 0
                                                     : after == I ? 1
                                                     : after == U ? 2
                                                     : after == D ? 3
                                                                  : 4),
                      statuses.GetStatus(1));
            // Unavailable diagnostics count as success. As the old status had been counted too,
            // these checks also show that a transition takes the old one out again: success
            // followed by unused leaves neither flag set.
            const bool successful = (S == after) || (I == after) || (D == after);
            EXPECT_EQ(successful, statuses.AnySucceeded()) << "old " << old << " reported " << reported;
            EXPECT_EQ(E == after, statuses.AnyFailed()) << "old " << old << " reported " << reported;
        }
    }
}

TEST(ParameterSetStatusSetTest, ProcessedCountFollowsTheHighestReportedRow)
{
    using namespace Tavro::DSI;
    // Five rows, the last two ignored.
    const uint16_t operations[5] = {0, 0, 0, IGNORE, IGNORE};
    const ParameterSets sets(5, operations, true);
    // Zero is the value of SQL_PARAM_SUCCESS, so the unused entries expected for the ignored rows
    // must have been written by the status set itself.
    uint16_t application[5] = {};
    ParameterSetStatusSet statuses(application, sets);
    EXPECT_EQ(3u, statuses.GetStatusSetCount());
    statuses.SetStatus(1, DSI_PARAMSET_SUCCESS);
    statuses.SetStatus(2, DSI_PARAMSET_SUCCESS);
    EXPECT_EQ(2u, statuses.GetParamsProcessed());
    statuses.SetStatus(3, DSI_PARAMSET_ERROR);
    // The two ignored rows behind set 3 are not added here, where a set has failed; the run
    // without failures further down reaches 5 with the same rows.
    EXPECT_EQ(3u, statuses.GetParamsProcessed());
    EXPECT_TRUE(statuses.AnyFailed());
    // Success after an error leaves the error.
    statuses.SetStatus(3, DSI_PARAMSET_SUCCESS);
    EXPECT_EQ(E, application[2]);
    EXPECT_EQ(3u, statuses.GetParamsProcessed());
    // Ignored rows keep SQL_PARAM_UNUSED.
    EXPECT_EQ(std::vector<uint16_t>({S, S, E, U, U}), std::vector<uint16_t>(application, application + 5));

    uint16_t second[5] = {};
    ParameterSetStatusSet allGood(second, sets);
    for (uint64_t set = 1; set <= 3; ++set)
    {
        allGood.SetStatus(set, DSI_PARAMSET_SUCCESS);
    }
    // Ignored rows after the last one executed count as processed.
    EXPECT_EQ(5u, allGood.GetParamsProcessed());
    // A row reported unused again lowers the count to the row below it.
    allGood.SetStatus(3, DSI_PARAMSET_UNUSED);
    // Sets 3 and 2 are taken back from the top, leaving set 1 as the highest reported one.
    allGood.SetStatus(2, DSI_PARAMSET_UNUSED);
    EXPECT_EQ(1u, allGood.GetParamsProcessed());
    EXPECT_FALSE(allGood.AnyFailed());

    const ParameterSets none(0, nullptr, true);
    // With zero rows there is nothing to write, so the null array is never needed.
    ParameterSetStatusSet empty(nullptr, none);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(0u, empty.GetParamsProcessed());
}

TEST(ParameterSetStatusSetTest, StatusesLiveInTheOwnArrayAndReachEachApplicationArray)
{
    using namespace Tavro::DSI;
    const uint16_t operations[3] = {0, IGNORE, 0};
    const ParameterSets sets(3, operations, true);
    // Without an application array the statuses are still kept.
    ParameterSetStatusSet statuses(nullptr, sets);
    // Set 2 is the third application row because the second is ignored, so its status must show up
    // at index 2 of the array adopted below.
    statuses.SetStatus(2, DSI_PARAMSET_SUCCESS_WITH_INFO);
    EXPECT_EQ(DSI_PARAMSET_SUCCESS_WITH_INFO, statuses.GetStatus(2));
    EXPECT_EQ(DSI_PARAMSET_UNUSED, statuses.GetStatus(1));

    // An array given between results, full of garbage, is filled from the
    // own array and receives every later change.
    uint16_t adopted[3] = {0xDEAD, 0xDEAD, 0xDEAD};
    statuses.UpdateStatusArrayPtr(adopted);
    EXPECT_EQ(std::vector<uint16_t>({U, U, I}), std::vector<uint16_t>(adopted, adopted + 3));
    statuses.SetStatus(1, DSI_PARAMSET_ERROR);
    EXPECT_EQ(E, adopted[0]);
    // Writing the application's array never feeds back.
    adopted[2] = 0x4242;
    EXPECT_EQ(DSI_PARAMSET_SUCCESS_WITH_INFO, statuses.GetStatus(2));
}

TEST(ParameterSetStatusSetTest, TheStatusOfASingleSetReachesAnArrayGivenLater)
{
    using namespace Tavro::DSI;
    // Without parameters an execution has one set, with or without an array.
    for (const bool hasParameters : {false, true})
    {
        SCOPED_TRACE(hasParameters);
        // One row with parameters and an execution without any both give a single set, and must
        // behave alike.
        const ParameterSets sets(1, nullptr, hasParameters);
        ParameterSetStatusSet statuses(nullptr, sets);
        statuses.SetStatus(1, DSI_PARAMSET_SUCCESS_WITH_INFO);
        // The second element is a guard: it keeps its value only if the fill stops after the one
        // row of the sets.
        uint16_t adopted[2] = {0xDEAD, 0xDEAD};
        statuses.UpdateStatusArrayPtr(adopted);
        EXPECT_EQ(I, adopted[0]);
        EXPECT_EQ(0xDEAD, adopted[1]) << "only the set's own row is written";
        statuses.SetStatus(1, DSI_PARAMSET_ERROR);
        EXPECT_EQ(E, adopted[0]);
        EXPECT_EQ(DSI_PARAMSET_ERROR, statuses.GetStatus(1));
        EXPECT_EQ(1u, statuses.GetParamsProcessed());
    }
}

TEST(ParameterSetStatusSetTest, UnknownStatusesAndSetNumbersAreRefused)
{
    using namespace Tavro::DSI;
    const ParameterSets sets(2, nullptr, true);
    uint16_t application[2] = {};
    ParameterSetStatusSet statuses(application, sets);
    // Runs a call and returns the key of the CallbackException it raises, or an empty string if it
    // raises none, so a call that is wrongly accepted fails the comparison.
    const auto raised = [](auto in_call) {
        try
        {
            in_call();
        }
        catch (const CallbackException& e)
        {
            return e.GetMessageKeyOrText().GetAsUTF8();
        }
        return std::string();
    };
    EXPECT_EQ("InvalidExecStatusCode", raised([&] { statuses.SetStatus(1, static_cast<DSIParamSetStatus>(5)); }));
    EXPECT_EQ("InvalidExecStatusCode", raised([&] { statuses.SetStatus(1, static_cast<DSIParamSetStatus>(-1)); }));
    // Set numbers run from 1 to 2 here, so 3 and 0 are the nearest values outside on either side;
    // they raise the same key as an unknown status.
    EXPECT_EQ("InvalidExecStatusCode", raised([&] { statuses.SetStatus(3, DSI_PARAMSET_SUCCESS); }));
    EXPECT_EQ("InvalidExecStatusCode", raised([&] { statuses.SetStatus(0, DSI_PARAMSET_SUCCESS); }));
    EXPECT_EQ("InvalidExecStatusCode", raised([&] { statuses.GetStatus(3); }));
    // Nothing changed.
    EXPECT_EQ(std::vector<uint16_t>({U, U}), std::vector<uint16_t>(application, application + 2));
    // The refused calls must leave the failure count alone as well as the array.
    EXPECT_FALSE(statuses.AnyFailed());
}

} // namespace
