// The name maps of the enumerations and the constants record.
#include "tcli_testing.h"

#include <thrift-generated/TCLIService_constants.h>

#include <algorithm>
#include <iterator>

using namespace TCLITest;

namespace
{

// The sizes catch a member added or lost, and the count checks probe values just outside the
// members. For TTypeId the members run from 0 to 22, so 23 is the first value past them, and -1 is
// the value Thrift's generated code gives the end iterator it builds such maps with.
TEST(TCLIConstants, NameMapsHoldTheMembersOnly)
{
    EXPECT_EQ(23u, hs2::_TTypeId_VALUES_TO_NAMES.size());
    EXPECT_EQ(0u, hs2::_TTypeId_VALUES_TO_NAMES.count(23));
    EXPECT_EQ(0u, hs2::_TTypeId_VALUES_TO_NAMES.count(-1));
    EXPECT_STREQ("TIMESTAMPLOCALTZ_TYPE", hs2::_TTypeId_VALUES_TO_NAMES.at(22));

    // Seventeen fits two runs: 0 to 10 for the HIVE versions and 0xA501 to 0xA506 for the SPARK
    // ones. The absent values 11 and 0xA500 lie right beside them.
    EXPECT_EQ(17u, hs2::_TProtocolVersion_VALUES_TO_NAMES.size());
    EXPECT_EQ(0u, hs2::_TProtocolVersion_VALUES_TO_NAMES.count(11));
    EXPECT_EQ(0u, hs2::_TProtocolVersion_VALUES_TO_NAMES.count(0xA500));
    EXPECT_STREQ("SPARK_CLI_SERVICE_PROTOCOL_V6", hs2::_TProtocolVersion_VALUES_TO_NAMES.at(0xA506));
    EXPECT_STREQ("HIVE_CLI_SERVICE_PROTOCOL_V11", hs2::_TProtocolVersion_VALUES_TO_NAMES.at(10));

    // Names are compared letter for letter, so this spelling is the one the map has to hold.
    EXPECT_STREQ("UKNOWN_STATE", hs2::_TOperationState_VALUES_TO_NAMES.at(6));
    EXPECT_EQ(9u, hs2::_TOperationState_VALUES_TO_NAMES.size());
    EXPECT_STREQ("UNKNOWN", hs2::_TOperationType_VALUES_TO_NAMES.at(8));
    EXPECT_EQ(9u, hs2::_TOperationType_VALUES_TO_NAMES.size());
    EXPECT_EQ(4u, hs2::_TSparkRowSetType_VALUES_TO_NAMES.size());
    EXPECT_EQ(5u, hs2::_TStatusCode_VALUES_TO_NAMES.size());
    EXPECT_EQ(3u, hs2::_TJobExecutionStatus_VALUES_TO_NAMES.size());
    EXPECT_EQ(6u, hs2::_TFetchOrientation_VALUES_TO_NAMES.size());

    EXPECT_EQ(48u, hs2::_TGetInfoType_VALUES_TO_NAMES.size());
    // The info types are not one unbroken run of numbers, so values between and beyond the members
    // are tried. count gives 0 for a missing key, where at would throw.
    for (int missing : {3, 116, 9999, 10007})
    {
        EXPECT_EQ(0u, hs2::_TGetInfoType_VALUES_TO_NAMES.count(missing)) << missing;
    }
    EXPECT_STREQ("CLI_DBMS_NAME", hs2::_TGetInfoType_VALUES_TO_NAMES.at(17));
    EXPECT_STREQ("CLI_ODBC_KEYWORDS", hs2::_TGetInfoType_VALUES_TO_NAMES.at(10006));
}

TEST(TCLIConstants, TypeIdGroupsAndNames)
{
    const hs2::TCLIServiceConstants& constants = hs2::g_TCLIService_constants;
    EXPECT_EQ(18u, constants.PRIMITIVE_TYPE_IDS.size());
    EXPECT_EQ(5u, constants.COMPLEX_TYPE_IDS.size());
    // std::includes needs both ranges sorted in the same order. It checks that each collection
    // type is also a complex type.
    EXPECT_TRUE(std::includes(constants.COMPLEX_TYPE_IDS.begin(), constants.COMPLEX_TYPE_IDS.end(),
                              constants.COLLECTION_TYPE_IDS.begin(), constants.COLLECTION_TYPE_IDS.end()));
    EXPECT_EQ(2u, constants.COLLECTION_TYPE_IDS.size());

    // A set drops duplicates, so 18 primitive and 5 complex ids reach 23 only if no id is in both
    // groups. With 0 as the least and 22 as the greatest, 23 different ids leave no gap between
    // them.
    std::set<hs2::TTypeId::type> all(constants.PRIMITIVE_TYPE_IDS);
    all.insert(constants.COMPLEX_TYPE_IDS.begin(), constants.COMPLEX_TYPE_IDS.end());
    EXPECT_EQ(23u, all.size()) << "the groups overlap or miss a type";
    EXPECT_EQ(0, *all.begin());
    EXPECT_EQ(22, *all.rbegin());

    // One name fewer than there are ids: USER_DEFINED_TYPE has no entry, so looking it up with at
    // would throw.
    EXPECT_EQ(22u, constants.TYPE_ID_NAMES.size());
    EXPECT_EQ(0u, constants.TYPE_ID_NAMES.count(hs2::TTypeId::USER_DEFINED_TYPE));
    // These are type names rather than enumeration names, and cutting off "_TYPE" does not always
    // give them: UNION_TYPE is UNIONTYPE here.
    EXPECT_EQ("UNIONTYPE", constants.TYPE_ID_NAMES.at(hs2::TTypeId::UNION_TYPE));
    EXPECT_EQ("TIMESTAMP WITH LOCAL TIME ZONE", constants.TYPE_ID_NAMES.at(hs2::TTypeId::TIMESTAMPLOCALTZ_TYPE));
    EXPECT_EQ("INTERVAL_DAY_TIME", constants.TYPE_ID_NAMES.at(hs2::TTypeId::INTERVAL_DAY_TIME_TYPE));
    EXPECT_EQ("DECIMAL", constants.TYPE_ID_NAMES.at(hs2::TTypeId::DECIMAL_TYPE));

    // These strings are keys into a type's qualifier map, so a changed letter would make lookups
    // miss; the typed expressions tests read a DECIMAL's digits under "precision" and "scale".
    EXPECT_EQ("characterMaximumLength", constants.QUALIFIER_CHARACTER_MAXIMUM_LENGTH);
    EXPECT_EQ("precision", constants.QUALIFIER_PRECISION);
    EXPECT_EQ("scale", constants.QUALIFIER_SCALE);
}

// swap exchanges whole replies, flags included, moving the row data rather
// than copying it: the operation client takes direct results over this way.
TEST(TCLIConstants, SwapMovesRepliesWithoutCopying)
{
    hs2::TSparkDirectResults direct;
    // Each level is set through its setter, which also raises the level's flag, so the swap has
    // flags to carry along as well as data.
    direct.__set_resultSet(hs2::TFetchResultsResp());
    direct.resultSet.__set_hasMoreRows(true);
    direct.resultSet.__set_results(hs2::TRowSet());
    direct.resultSet.results.__set_columns(std::vector<hs2::TColumn>(1));
    direct.resultSet.results.columns[0].__set_i32Val(hs2::TI32Column());
    direct.resultSet.results.columns[0].i32Val.values.assign(1000, 7);
    // Taken before the swap: a vector that is swapped keeps its buffer, so finding the same
    // address in the other reply shows that the 1000 values were not copied.
    const int32_t* const values = direct.resultSet.results.columns[0].i32Val.values.data();

    hs2::TFetchResultsResp first;
    swap(direct.resultSet, first);
    EXPECT_TRUE(first.__isset.hasMoreRows && first.__isset.results && first.results.__isset.columns);
    EXPECT_EQ(values, first.results.columns[0].i32Val.values.data());
    // The source now holds what the fresh reply held: no flags and no columns.
    EXPECT_FALSE(direct.resultSet.__isset.results || direct.resultSet.__isset.hasMoreRows);
    EXPECT_TRUE(direct.resultSet.results.columns.empty());
    // This flag belongs to the enclosing struct, so it stays set although the result set is now
    // empty. After a takeover it does not tell whether rows are still there.
    EXPECT_TRUE(direct.__isset.resultSet) << "the direct results' own flag is not swap's";

    hs2::TGetResultSetMetadataResp metadata;
    metadata.__set_schema(hs2::TTableSchema());
    // Three columns give the vector a real buffer. Two empty vectors could both give a null
    // pointer, and the address check would then prove nothing.
    metadata.schema.columns.resize(3);
    metadata.__set_resultFormat(hs2::TSparkRowSetType::ARROW_BASED_SET);
    const hs2::TColumnDesc* const columns = metadata.schema.columns.data();
    hs2::TGetResultSetMetadataResp taken;
    swap(metadata, taken);
    EXPECT_EQ(columns, taken.schema.columns.data());
    EXPECT_TRUE(taken.__isset.schema && taken.__isset.resultFormat);
    EXPECT_FALSE(metadata.__isset.schema);

    hs2::TGetOperationStatusResp status;
    status.__set_operationState(hs2::TOperationState::FINISHED_STATE);
    hs2::TGetOperationStatusResp polled;
    // An unset state already reads as INITIALIZED_STATE, so only the flag tells a state that was
    // set from the default.
    EXPECT_EQ(hs2::TOperationState::INITIALIZED_STATE, polled.operationState);
    swap(status, polled);
    EXPECT_TRUE(polled.__isset.operationState);
    EXPECT_EQ(hs2::TOperationState::FINISHED_STATE, polled.operationState);
    EXPECT_FALSE(status.__isset.operationState);
}

} // namespace
