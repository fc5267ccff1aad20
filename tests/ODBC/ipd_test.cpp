// The implementation parameter descriptor: its fields and records, the
// ODBC 2 view of date-time types, and its population by the data store
// through the registration window; then the parameter sources the data store
// holds in each phase, and what each refuses.
#include "DSI/CallbackException.h"
#include "DSI/IConnection.h"
#include "ODBC/AutoPopulateParamSource.h"
#include "ODBC/ExecuteParamSource.h"
#include "ODBC/ImplParamDescriptorRecord.h"
#include "ODBC/PushParamSource.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "TestDSIDriver.h"
#include "TestQueryExecutor.h"

#include "descriptor_testing.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::ODBC::HandleLockHolder;
using Tavro::Support::tavro_wstring;

namespace {

TestParameterSpec Param(uint16_t in_number, int16_t in_type, uint32_t in_length = 0,
                        Tavro::DSI::DSIParameterType in_direction = Tavro::DSI::DSI_PARAM_INPUT,
                        Tavro::DSI::DSINullable in_nullable = Tavro::DSI::DSI_NULLABLE, const std::string& in_name = "")
{
    TestParameterSpec spec;
    spec.m_number = in_number;
    spec.m_sqlType = in_type;
    spec.m_length = in_length;
    spec.m_direction = in_direction;
    spec.m_nullable = in_nullable;
    spec.m_name = in_name;
    return spec;
}

class IpdTest : public DescriptorTest
{
protected:
    explicit IpdTest(uint32_t in_odbcVersion = 3) : DescriptorTest(in_odbcVersion) {}

    Statement& m_statement = NewStatement();
    ImplParamDescriptor& m_ipd = *m_statement.GetIPD();

    ImplParamDescriptorRecord& Record(uint16_t in_number)
    {
        HandleLockHolder lock(m_ipd.GetCriticalSection());
        return *m_ipd.FindOrCreateRecord(in_number);
    }

    ImplParamDescriptorRecord& Typed(uint16_t in_number, int16_t in_type)
    {
        EXPECT_EQ(SQL_SUCCESS, SetNumber(m_ipd, static_cast<int16_t>(in_number), SQL_DESC_CONCISE_TYPE, in_type).m_rc);
        return Record(in_number);
    }
};

class Odbc2IpdTest : public IpdTest
{
protected:
    Odbc2IpdTest() : IpdTest(2) {}
};

TEST_F(IpdTest, ANewRecordIsANullableUnnamedInputWhoseBindingChanged)
{
    ImplParamDescriptorRecord& record = Record(1);
    EXPECT_EQ(SQL_PARAM_INPUT, Read<int16_t>(m_ipd, 1, SQL_DESC_PARAMETER_TYPE));
    EXPECT_EQ(SQL_NULLABLE, Read<int16_t>(m_ipd, 1, SQL_DESC_NULLABLE));
    EXPECT_EQ(SQL_UNNAMED, Read<int16_t>(m_ipd, 1, SQL_DESC_UNNAMED));
    EXPECT_EQ(0, Read<int32_t>(m_ipd, 1, SQL_DESC_CASE_SENSITIVE));
    WideBuffer name(8);
    int32_t length = -1;
    ASSERT_EQ(SQL_SUCCESS, m_ipd.SQLGetDescFieldW(1, SQL_DESC_NAME, name.Data(), 16, &length));
    EXPECT_EQ("", name.Text());
    EXPECT_EQ(0, length);
    EXPECT_TRUE(record.HasBindingChanged());
}

struct IpdFieldCase
{
    const char* m_name;
    int16_t m_field;
    int64_t m_value;
    const char* m_state;
    const char* m_key;
};

const IpdFieldCase IPD_WRITES[] = {
    {"count", SQL_DESC_COUNT, 1, "", ""},
    {"array status", SQL_DESC_ARRAY_STATUS_PTR, 0x10, "", ""},
    {"rows processed", SQL_DESC_ROWS_PROCESSED_PTR, 0x10, "", ""},
    {"array size", SQL_DESC_ARRAY_SIZE, 2, "HY091", "InvalidDescFieldIdent"},
    {"allocation type", SQL_DESC_ALLOC_TYPE, 1, "HY091", "ReadOnlyDescField"},
    {"unsigned", SQL_DESC_UNSIGNED, 1, "HY091", "ReadOnlyDescField"},
    {"fixed precision", SQL_DESC_FIXED_PREC_SCALE, 1, "HY091", "ReadOnlyDescField"},
    {"case sensitive", SQL_DESC_CASE_SENSITIVE, 1, "HY091", "ReadOnlyDescField"},
    {"radix", SQL_DESC_NUM_PREC_RADIX, 10, "HY091", "ReadOnlyDescField"},
    {"nullable", SQL_DESC_NULLABLE, 0, "HY091", "ReadOnlyDescField"},
    {"indicator", SQL_DESC_INDICATOR_PTR, 0x10, "HY091", "InvalidDescFieldIdent"},
    {"concise type", SQL_DESC_CONCISE_TYPE, SQL_INTEGER, "", ""},
    {"illegal concise type", SQL_DESC_CONCISE_TYPE, 999, "HY021", "IllegalDescConciseType"},
    {"parameter type", SQL_DESC_PARAMETER_TYPE, SQL_PARAM_OUTPUT, "", ""},
    {"stream parameter", SQL_DESC_PARAMETER_TYPE, 8, "HY105", "InvalidParameterType"},
    {"unnamed", SQL_DESC_UNNAMED, SQL_UNNAMED, "", ""},
    {"named", SQL_DESC_UNNAMED, SQL_NAMED, "HY092", "DescUnnamedNotAllowed"},
    {"data", SQL_DESC_DATA_PTR, 0, "", ""},
    {"octet length", SQL_DESC_OCTET_LENGTH, 8, "", ""},
};

TEST_F(IpdTest, FieldsAreWrittenAsTheParameterDescriptorAllows)
{
    for (const IpdFieldCase& c : IPD_WRITES)
    {
        SCOPED_TRACE(c.m_name);
        Typed(1, SQL_INTEGER);
        ExpectOutcome(SetNumber(m_ipd, 1, c.m_field, c.m_value), c.m_state, c.m_key);
    }
    EXPECT_EQ(SQL_PARAM_OUTPUT, Read<int16_t>(m_ipd, 1, SQL_DESC_PARAMETER_TYPE));
    uint64_t size = 0;
    ExpectOutcome(Get(m_ipd, 0, SQL_DESC_ARRAY_SIZE, size), "HY091", "InvalidDescFieldIdent");
    int16_t value = 0;
    ExpectOutcome(Get(m_ipd, 0, SQL_DESC_CONCISE_TYPE, value), "07009", "BookmarkColumnNotSupported");
}

TEST_F(IpdTest, RecordsAreMadeWhereWrittenAndTheirSlotsBelowStayEmpty)
{
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ipd, 3, SQL_DESC_CONCISE_TYPE, SQL_INTEGER).m_rc);
    EXPECT_EQ(3, Read<int16_t>(m_ipd, 0, SQL_DESC_COUNT));
    EXPECT_FALSE(m_ipd.DynamicHasRecord(1));
    EXPECT_FALSE(m_ipd.DynamicHasRecord(2));
    EXPECT_EQ(SQL_PARAM_INPUT, Read<int16_t>(m_ipd, 2, SQL_DESC_PARAMETER_TYPE));
    int16_t type = 0;
    ExpectOutcome(Get(m_ipd, 4, SQL_DESC_PARAMETER_TYPE, type), "07009", "InvalidDescIndex");

    Typed(1, SQL_INTEGER);
    m_ipd.DropRecord(3);
    EXPECT_EQ(1, Read<int16_t>(m_ipd, 0, SQL_DESC_COUNT));
    Typed(3, SQL_INTEGER);
    m_ipd.DropRecord(1);
    EXPECT_EQ(3, Read<int16_t>(m_ipd, 0, SQL_DESC_COUNT));
    Typed(2, SQL_INTEGER);
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ipd, 0, SQL_DESC_COUNT, 1).m_rc);
    EXPECT_FALSE(m_ipd.DynamicHasRecord(2));
    EXPECT_FALSE(m_ipd.DynamicHasRecord(3));
}

TEST_F(Odbc2IpdTest, AnOdbc2ApplicationSeesTheOldDatetimeCodes)
{
    Typed(1, SQL_TYPE_TIMESTAMP);
    EXPECT_EQ(SQL_TIMESTAMP, Read<int16_t>(m_ipd, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_DATETIME, Read<int16_t>(m_ipd, 1, SQL_DESC_TYPE));
}

TEST_F(IpdTest, AnOdbc3ApplicationSeesTheNewDatetimeCodes)
{
    Typed(1, SQL_TYPE_TIMESTAMP);
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, Read<int16_t>(m_ipd, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_DATETIME, Read<int16_t>(m_ipd, 1, SQL_DESC_TYPE));
}

TEST_F(IpdTest, TypeWritesFollowTheTypeOfTheRecord)
{
    Typed(1, SQL_DOUBLE);
    const int16_t doublePrecision = Read<int16_t>(m_ipd, 1, SQL_DESC_PRECISION);
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ipd, 1, SQL_DESC_PRECISION, 3).m_rc);
    EXPECT_EQ(doublePrecision, Read<int16_t>(m_ipd, 1, SQL_DESC_PRECISION));

    Typed(2, SQL_DECIMAL);
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ipd, 2, SQL_DESC_SCALE, 2).m_rc);
    ASSERT_EQ(SQL_SUCCESS, SetNumber(m_ipd, 2, SQL_DESC_PRECISION, 12).m_rc);
    EXPECT_EQ(12, Read<int16_t>(m_ipd, 2, SQL_DESC_PRECISION));
    EXPECT_EQ(12u, Record(2).GetMetadata()->GetLengthOrIntervalPrecision());
    // A new concise type brings that type's defaults back.
    Typed(2, SQL_DECIMAL);
    EXPECT_EQ(0, Read<int16_t>(m_ipd, 2, SQL_DESC_SCALE));

    TestDriverScript::s_lengthUnknown = true;
    Typed(3, SQL_VARCHAR);
    EXPECT_EQ(SQL_NO_TOTAL, Read<int64_t>(m_ipd, 3, SQL_DESC_OCTET_LENGTH));
    EXPECT_EQ(0u, Read<uint64_t>(m_ipd, 3, SQL_DESC_LENGTH));
    TestDriverScript::s_lengthUnknown = false;
}

TEST_F(IpdTest, ANameMakesTheParameterNamedAndAFailedWriteStillMarksTheBinding)
{
    ImplParamDescriptorRecord& record = Typed(1, SQL_INTEGER);
    const std::vector<unsigned char> name = ToWide("p1");
    ASSERT_EQ(SQL_SUCCESS, m_ipd.SQLSetDescFieldW(1, SQL_DESC_NAME, const_cast<unsigned char*>(name.data()), SQL_NTS));
    EXPECT_EQ(SQL_NAMED, Read<int16_t>(m_ipd, 1, SQL_DESC_UNNAMED));
    EXPECT_EQ("p1", record.GetName().GetAsUTF8());
    record.SetBindingChanged(false);
    ExpectOutcome(SetNumber(m_ipd, 1, SQL_DESC_PARAMETER_TYPE, 8), "HY105", "InvalidParameterType");
    EXPECT_EQ(SQL_PARAM_INPUT, Read<int16_t>(m_ipd, 1, SQL_DESC_PARAMETER_TYPE));
    EXPECT_TRUE(record.HasBindingChanged());
}

TEST_F(IpdTest, SetDescRecTakesDatetimeTypesFromTheirSubcode)
{
    ASSERT_EQ(SQL_SUCCESS,
              m_ipd.SQLSetDescRec(1, SQL_DATETIME, SQL_CODE_TIMESTAMP, 16, 6, 6, nullptr, nullptr, nullptr));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, Read<int16_t>(m_ipd, 1, SQL_DESC_CONCISE_TYPE));
    ExpectOutcome(OutcomeOf(m_ipd, m_ipd.SQLSetDescRec(2, SQL_INTERVAL, 14, 0, 0, 0, nullptr, nullptr, nullptr)),
                  "HY021", "InvalidIntevalSubcodeIdent");
    ExpectOutcome(OutcomeOf(m_ipd, m_ipd.SQLSetDescRec(0, SQL_INTEGER, 0, 0, 0, 0, nullptr, nullptr, nullptr)), "07009",
                  "BookmarkColumnNotSupported");
}

TEST_F(IpdTest, TheDataStoreRegistersParametersOnlyWhileItPopulates)
{
    TestQueryExecutor executor({Param(1, SQL_INTEGER), Param(2, SQL_VARCHAR, 30, Tavro::DSI::DSI_PARAM_RETURN_VALUE,
                                                             Tavro::DSI::DSI_NO_NULLS, "total")});
    std::vector<std::string> refusals;
    const auto refusal = [&](const std::function<void()>& in_call) {
        try
        {
            in_call();
            refusals.push_back("");
        }
        catch (const Tavro::DSI::CallbackException& e)
        {
            refusals.push_back(e.GetMessageKeyOrText().GetAsUTF8());
        }
    };
    executor.m_populateHook = [&](Tavro::DSI::IParameterManager& in_manager) {
        refusal([&]() { in_manager.RegisterParameter(0); });
    };
    m_ipd.PopulateParameters(&executor);
    EXPECT_EQ(2, Read<int16_t>(m_ipd, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_VARCHAR, Read<int16_t>(m_ipd, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(30u, Read<uint64_t>(m_ipd, 2, SQL_DESC_LENGTH));
    EXPECT_EQ(SQL_PARAM_OUTPUT, Read<int16_t>(m_ipd, 2, SQL_DESC_PARAMETER_TYPE));
    EXPECT_EQ(SQL_NO_NULLS, Read<int16_t>(m_ipd, 2, SQL_DESC_NULLABLE));
    EXPECT_EQ("total", Record(2).GetName().GetAsUTF8());
    // Describing a parameter marks its binding changed again.
    EXPECT_TRUE(Record(1).HasBindingChanged());

    TestQueryExecutor lookups({Param(1, SQL_INTEGER), Param(5, SQL_INTEGER)});
    lookups.m_updateHook = [&](Tavro::DSI::IParameterModifier&) {
        refusal([&]() { m_ipd.RegisterParameter(3); });
        refusal([&]() { m_ipd.GetParameter(0); });
    };
    m_ipd.UpdateParameters(&lookups);
    // A lookup that changes nothing shows the binding to the data store.
    EXPECT_FALSE(Record(1).HasBindingChanged());
    ASSERT_EQ(2u, lookups.m_lookups.size());
    EXPECT_TRUE(lookups.m_lookups[0].second);
    EXPECT_FALSE(lookups.m_lookups[1].second);
    EXPECT_FALSE(m_ipd.DynamicHasRecord(5));
    EXPECT_EQ(2, Read<int16_t>(m_ipd, 0, SQL_DESC_COUNT));
    EXPECT_EQ((std::vector<std::string>{"InvalidParamRegistIndex", "ParamRegistNotPermit", "InvalidParamRegistIndex"}),
              refusals);
}

TEST_F(IpdTest, DroppingAllRecordsLeavesAnEmptyDescriptor)
{
    Typed(2, SQL_INTEGER);
    m_ipd.DropRecords();
    EXPECT_EQ(0, Read<int16_t>(m_ipd, 0, SQL_DESC_COUNT));
    EXPECT_FALSE(m_ipd.DynamicHasRecord(2));
    HandleLockHolder lock(m_ipd.GetCriticalSection());
    const Raised raised = Raises([&]() { m_ipd.CheckSequentialRecords(1); });
    EXPECT_EQ("DescRecNotSeq", raised.m_key);
}

// What each source form answers to each operation outside its metadata:
// "" when it works, else the key of the refusal.
struct SourceCase
{
    const char* m_operation;
    std::function<void(Tavro::DSI::IParameterSource&)> m_call;
    const char* m_populate;
    const char* m_input;
    const char* m_output;
    const char* m_push;
};

const std::vector<SourceCase>& SourceCases()
{
    static const std::vector<SourceCase> cases = {
        {"output data", [](Tavro::DSI::IParameterSource& s) { s.GetSqlDataForOutput(); },
         "CannotQueryParmSrcDuringPopulate", "WriteToInputParam", "", "CannotSetParmSrcAttrDuringPushData"},
        {"pushed", [](Tavro::DSI::IParameterSource& s) { s.IsPushedValue(); }, "PushValueStatusUnknown", "", "",
         "PushValueStatusUnknown"},
        {"null", [](Tavro::DSI::IParameterSource& s) { s.IsNull(); }, "CannotQueryParmSrcDuringPopulate", "", "", ""},
        {"default", [](Tavro::DSI::IParameterSource& s) { s.IsInputDefaultValue(); },
         "CannotQueryParmSrcDuringPopulate", "", "", ""},
        {"input data",
         [](Tavro::DSI::IParameterSource& s) {
             uint32_t length = 0;
             s.GetInputData(length);
         },
         "CannotQueryParmSrcDuringPopulate", "", "CannotReadFromOutputParam", ""},
        {"input value", [](Tavro::DSI::IParameterSource& s) { s.GetInputSqlData(); },
         "CannotQueryParmSrcDuringPopulate", "", "CannotReadFromOutputParam", ""},
        // Outside population the record answers: a standard type has no
        // custom fields.
        {"custom field read", [](Tavro::DSI::IParameterSource& s) { s.GetCustomField(20000); },
         "CannotQueryParmSrcDuringPopulate", "InvalidOperation", "InvalidOperation", "InvalidOperation"},
        {"custom field write",
         [](Tavro::DSI::IParameterSource& s) {
             s.SetCustomField(20000, Tavro::Support::AttributeData::MakeNewInt32AttributeData(1));
         },
         "InvalidOperation", "CannotSetParmSrcAttrDuringExecution", "CannotSetParmSrcAttrDuringExecution",
         "CannotSetParmSrcAttrDuringExecution"},
        {"set length", [](Tavro::DSI::IParameterSource& s) { s.SetLength(4); }, "",
         "CannotSetParmSrcAttrDuringPushData", "CannotSetParmSrcAttrDuringPushData",
         "CannotSetParmSrcAttrDuringPushData"},
        {"set name", [](Tavro::DSI::IParameterSource& s) { s.SetName(tavro_wstring("n")); }, "",
         "CannotSetParmSrcAttrDuringPushData", "CannotSetParmSrcAttrDuringPushData",
         "CannotSetParmSrcAttrDuringPushData"},
    };
    return cases;
}

std::string KeyOf(const std::function<void(Tavro::DSI::IParameterSource&)>& in_call,
                  Tavro::DSI::IParameterSource& io_source)
{
    try
    {
        in_call(io_source);
        return "";
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        return e.GetMessageKeyOrText().GetAsUTF8();
    }
}

TEST_F(IpdTest, EachSourceFormRefusesWhatItsPhaseDoesNotAllow)
{
    ImplParamDescriptorRecord& record = Typed(1, SQL_INTEGER);
    int16_t inputOutput = SQL_PARAM_INPUT_OUTPUT;
    record.SetField(SQL_DESC_PARAMETER_TYPE, &inputOutput, SQL_IS_SMALLINT);
    for (const SourceCase& c : SourceCases())
    {
        SCOPED_TRACE(c.m_operation);
        AutoPopulateParamSource populate(&record);
        ExecuteParamSource input(&record, true, false);
        ExecuteParamSource output(&record, false, true);
        PushParamSource push(&record);
        EXPECT_EQ(c.m_populate, KeyOf(c.m_call, populate));
        EXPECT_EQ(c.m_input, KeyOf(c.m_call, input));
        EXPECT_EQ(c.m_output, KeyOf(c.m_call, output));
        EXPECT_EQ(c.m_push, KeyOf(c.m_call, push));
    }
}

TEST_F(IpdTest, SourcesOfOneExecutionTellTheirOwnBindingAndClearTheRecords)
{
    ImplParamDescriptorRecord& record = Typed(1, SQL_INTEGER);
    int16_t inputOutput = SQL_PARAM_INPUT_OUTPUT;
    record.SetField(SQL_DESC_PARAMETER_TYPE, &inputOutput, SQL_IS_SMALLINT);
    ExecuteParamSource input(&record, true, false);
    EXPECT_TRUE(record.HasBindingChanged());
    ExecuteParamSource output(&record, false, true);
    EXPECT_FALSE(record.HasBindingChanged());
    EXPECT_TRUE(input.HasBindingChanged());
    EXPECT_TRUE(output.HasBindingChanged());
    EXPECT_NE(&record, output.GetIpdRecord());

    EXPECT_EQ("WriteToInputParam", KeyOf([](Tavro::DSI::IParameterSource& s) { s.GetSqlDataForOutput(); }, input));
    EXPECT_FALSE(output.WasSqlDataForOutputRequested());
    EXPECT_EQ(output.GetSqlData(), output.GetSqlDataForOutput());
    EXPECT_TRUE(output.WasSqlDataForOutputRequested());

    // A NULL input has no bytes and leaves the length alone.
    uint32_t length = 77;
    EXPECT_EQ(nullptr, input.GetInputData(length));
    EXPECT_EQ(77u, length);
    input.SetPushed(true);
    EXPECT_EQ("CannotReadFromPushedParam", KeyOf([](Tavro::DSI::IParameterSource& s) { s.GetInputSqlData(); }, input));
    PushParamSource push(&record);
    push.SetInputDefaultValue(true);
    EXPECT_EQ("CannotReadFromDefaultParam", KeyOf([](Tavro::DSI::IParameterSource& s) { s.GetInputSqlData(); }, push));
}

TEST_F(IpdTest, TheDataStoreDescribesParametersThroughTheSetters)
{
    ImplParamDescriptorRecord& record = Typed(1, SQL_INTEGER);
    AutoPopulateParamSource source(&record);
    source.SetParameterType(Tavro::DSI::DSI_PARAM_RETURN_VALUE);
    EXPECT_EQ(Tavro::DSI::DSI_PARAM_OUTPUT, source.GetParameterType());
    EXPECT_EQ(
        "InvalidParameterType",
        KeyOf([](Tavro::DSI::IParameterSource& s) { s.SetParameterType(Tavro::DSI::DSI_PARAM_UNKNOWN); }, source));
    EXPECT_EQ(Tavro::DSI::DSI_PARAM_OUTPUT, source.GetParameterType());
    source.SetNullable(static_cast<Tavro::DSI::DSINullable>(7));
    EXPECT_EQ(Tavro::DSI::DSI_NULLABLE_UNKNOWN, source.IsNullable());
    source.SetNullable(Tavro::DSI::DSI_NO_NULLS);
    EXPECT_EQ(Tavro::DSI::DSI_NO_NULLS, source.IsNullable());
    source.SetCaseSensitive(true);
    EXPECT_TRUE(source.IsCaseSensitive());
    source.SetUnnamed(false);
    EXPECT_FALSE(source.IsUnnamed());
    EXPECT_EQ(4u, source.GetOctetLength());
    EXPECT_EQ(1, source.GetParameterNumber());

    // A wide parameter's octet length and length agree on the code unit.
    source.SetSQLType(SQL_WVARCHAR);
    source.SetLength(10);
    const uint32_t unit = Tavro::Support::EncodingInfo::GetNumBytesInCodeUnit(source.GetEncoding());
    EXPECT_EQ(10u, source.GetLength());
    EXPECT_EQ(10u * unit, record.GetMetadata()->GetOctetLength());
    EXPECT_EQ(10u * unit, source.GetOctetLength());
}

} // namespace
