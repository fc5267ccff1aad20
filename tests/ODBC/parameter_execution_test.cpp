// An execution's parameter rows as the data store sees them, over a connected
// statement of the test driver: the parameter sets of the APD's array, bound
// input values converted row by row, output values written back, a status per
// row, and values sent at execution (SQLParamData/SQLPutData) either
// converted ahead of execution or pushed to the data store in chunks, in the
// classic order or as a streaming data store asks for them.
#include "DSI/IConnection.h"
#include "DSI/IParameterSet.h"
#include "DSI/IParameterSource.h"
#include "ODBC/DiagManager.h"
#include "ODBC/ExecutionContextFactory.h"
#include "ODBC/NeedDataSearch.h"
#include "ODBC/ParamValueConverter.h"
#include "ODBC/PreConvertedPushedParameterData.h"
#include "ODBC/PushedParamConverter.h"
#include "ODBC/ImplParamDescriptorRecord.h"
#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/tavro_wstring.h"

#include "PushedDataQueryExecutor.h"
#include "descriptor_testing.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Tavro::ODBC;
using namespace FerrowTest;
using Tavro::Support::AutoPtr;
using Tavro::Support::SqlCData;
using Tavro::Support::SqlData;
using Tavro::Support::SqlTypeMetadata;
using Received = PushedDataQueryExecutor::Received;

namespace {

// Gives the macro the element type of the operation arrays, so it can stand in their initializer
// lists.
constexpr uint16_t IGNORE = SQL_PARAM_IGNORE;

// Describes one parameter as the test data store announces it. The empty braces zero the fields
// that are not set below.
TestParameterSpec Param(uint16_t in_number, int16_t in_sqlType, uint32_t in_length = 0,
                        Tavro::DSI::DSIParameterType in_direction = Tavro::DSI::DSI_PARAM_INPUT)
{
    TestParameterSpec spec{};
    spec.m_number = in_number;
    spec.m_sqlType = in_sqlType;
    spec.m_length = in_length;
    spec.m_direction = in_direction;
    return spec;
}

/// The outcome of a call as the statement would report it.
struct Outcome
{
    // Defaults describe a call that raised nothing; a row and column of -1 therefore mean that no
    // error supplied a position.
    int16_t m_rc = SQL_SUCCESS;
    std::string m_key;
    int64_t m_row = -1;
    int32_t m_column = -1;
};

// Runs a call and turns an ErrorException into a value that can be compared. Other exception types
// pass through and fail the test.
template <class Call>
Outcome Try(Call in_call)
{
    Outcome outcome;
    try
    {
        outcome.m_rc = in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        outcome.m_rc = SQL_ERROR;
        outcome.m_key = e.GetMessageKeyOrText().GetAsUTF8();
        outcome.m_row = e.GetRowNumber();
        outcome.m_column = e.GetColumnNumber();
    }
    return outcome;
}

/// One execution as the query executor drives it, reduced to what the
/// parameter side needs: the context when every value converted ahead has
/// been collected, the searches for pushed values, and the data store's
/// Execute with the parameter-set mapper registered.
class Execution : public INeedDataLocator
{
public:
    // The order of the initializers follows the declaration order of the members: the factory
    // takes the converter, and both searches take the factory.
    Execution(Statement& in_statement, PushedDataQueryExecutor& in_executor)
        : m_statement(in_statement),
          m_executor(in_executor),
          m_converter(in_statement, *Connection(in_statement).GetSqlCDataPool(),
                      *Connection(in_statement).GetTypeConversionInfo(), in_executor),
          m_factory(in_statement, in_executor, m_converter),
          m_classic(m_factory),
          m_streaming(m_factory),
          m_begun(false)
    {
        // Brings the APD's bind offset up to date before addresses of bound values are worked out
        // for this execution.
        m_statement.GetAPD()->UpdateCurrentBindOffset();
        // Needs the number of parameters from the factory, which is built after the converter, so
        // it cannot be part of the converter's construction.
        m_converter.Initialize(m_factory.GetNumParams());
    }

    // Called back by the factory when it needs the next pushed value. In mode 0 the search walks
    // the bound parameters; otherwise the data store decides, so its Execute must have begun
    // before it can be asked.
    NeedDataOutcome LocateNextNeedDataParam(std::optional<PushedParamCoord>& out_coord) override
    {
        if (0 == m_executor.GetPushedParamMode())
        {
            return m_classic.LocateNextNeedDataParam(out_coord);
        }
        Begin();
        return m_streaming.LocateNextNeedDataParam(out_coord);
    }

    // First step of a run. SQL_NEED_DATA means the caller goes on with ParamData and PutData in
    // turn until ParamData returns SQL_SUCCESS; without data at execution the whole run is
    // completed here.
    int16_t Execute()
    {
        ExecutionContext* context = m_factory.GetExecutionContext(m_converter.GetParamValueConverter());
        // No context yet means that values to be converted ahead of execution are still to be
        // collected from the application.
        if (nullptr == context)
        {
            return SQL_NEED_DATA;
        }
        // A streaming data store runs before the application is asked for pushed values, because
        // its requests determine which ones are wanted.
        if (1 == m_executor.GetPushedParamMode())
        {
            Begin();
        }
        return m_factory.FindNextNeedDataParam(*this) ? SQL_NEED_DATA : Complete();
    }

    // Either names the next parameter that wants data or, if none is left, finishes the execution.
    // The flag decides and not the pointer, as a null pointer could itself be what the application
    // bound; out_value is left alone on completion.
    int16_t ParamData(void** out_value)
    {
        bool found = false;
        void* value = m_factory.GetNextNeedDataPtr(found, *this);
        if (found)
        {
            *out_value = value;
            return SQL_NEED_DATA;
        }
        return Complete();
    }

    // The factory takes a non-const pointer, as SQLPutData does, hence the cast. Failures come out
    // as exceptions, so a return means success.
    int16_t PutData(const void* in_data, int64_t in_length)
    {
        m_factory.PutData(const_cast<void*>(in_data), in_length);
        return SQL_SUCCESS;
    }

    ExecutionContextFactory& GetFactory() { return m_factory; }
    PushedParamConverter& GetConverter() { return m_converter; }

private:
    // Static, so the constructor can use it in its initializer list while the members are still
    // being built.
    static Tavro::DSI::IConnection& Connection(Statement& in_statement)
    {
        return *in_statement.GetParentConnection()->GetDSIConnection();
    }

    // The data store counts sets without the ignored rows. The mapper registered here lets the
    // diagnostics translate a set into the application's row, which is why an error of set 1 can
    // be reported for row 2.
    void RunDataStoreExecute()
    {
        // A context must exist by now; Execute obtains it before anything leads here.
        ExecutionContext& context = *m_factory.GetExistingContext();
        DiagManager& diag = m_statement.GetDiagManager();
        diag.RegisterParameterSetMapper(m_factory.GetParameterSets());
        try
        {
            m_executor.Execute(&diag, &context.GetInputIter(), &context.GetOutputIter(), &context.GetStatusSet());
        }
        catch (...)
        {
            // The registration refers to parameter sets owned by this run, so it is taken back on
            // the error path too before the exception goes on.
            diag.UnregisterParameterSetMapper(m_factory.GetParameterSets());
            throw;
        }
        diag.UnregisterParameterSetMapper(m_factory.GetParameterSets());
    }

    // Execute and each search for a value come through here, but the data store may run only once
    // per execution. The flag is set last, so a failed start does not count as begun.
    void Begin()
    {
        if (!m_begun)
        {
            m_streaming.Prepare();
            RunDataStoreExecute();
            m_begun = true;
        }
    }

    // In classic mode the pushed data is closed first and the data store then runs with everything
    // at hand. In streaming mode it has been running since Begin, so its data is only closed, and
    // the flag is cleared for a further run.
    int16_t Complete()
    {
        if (0 == m_executor.GetPushedParamMode())
        {
            m_executor.FinalizePushedParamData();
            RunDataStoreExecute();
        }
        else
        {
            m_executor.FinalizePushedParamData();
            m_begun = false;
        }
        // Written after the data store is done, since the status set counts the processed rows
        // while it runs. While values are being collected the same application variable shows the
        // row being asked for.
        m_factory.WriteParamsProcessed(m_factory.GetExistingContext()->GetStatusSet().GetParamsProcessed());
        return SQL_SUCCESS;
    }

    // The declaration order of these members matters: construction follows it, and later ones hold
    // on to earlier ones.
    Statement& m_statement;
    PushedDataQueryExecutor& m_executor;
    PushedParamConverter m_converter;
    ExecutionContextFactory m_factory;
    ClassicNeedDataSearch m_classic;
    StreamingNeedDataSearch m_streaming;
    bool m_begun;
};

// Binds parameters on a real statement and pairs it with an executor that records what a data
// store would receive: inputs, pushed chunks and the order of events.
class ParameterExecutionTest : public DescriptorTest
{
protected:
    // Created after the base fixture is complete, so each test starts with a statement that has no
    // bindings or attributes set by another.
    Statement& m_statement = NewStatement();

    // Binds with 0 decimal digits. The check is fatal for this helper only; a test whose binding
    // fails goes on and fails at its next step.
    void Bind(uint16_t in_number, int16_t in_io, int16_t in_cType, int16_t in_sqlType, uint64_t in_columnSize,
              void* in_value, int64_t in_bufferLength, int64_t* in_indicator)
    {
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLBindParameter(in_number, in_io, in_cType, in_sqlType, in_columnSize, 0,
                                                            in_value, in_bufferLength, in_indicator));
    }

    // The value is either a number carried in a pointer, as AsValue makes it, or the address of an
    // application array that must outlive the execution.
    void SetAttribute(int32_t in_attribute, void* in_value)
    {
        ASSERT_EQ(SQL_SUCCESS, m_statement.SQLSetStmtAttrW(in_attribute, in_value, 0));
    }

    // Mode 0 takes pushed values in classic order; mode 1 lets the data store request them by set
    // and parameter.
    std::unique_ptr<PushedDataQueryExecutor> Executor(std::vector<TestParameterSpec> in_specs, int32_t in_mode = 0)
    {
        return std::make_unique<PushedDataQueryExecutor>(std::move(in_specs), in_mode);
    }

    Tavro::DSI::IConnection& DsiConnection() { return *m_connection.GetDSIConnection(); }
};

// The rows of the APD's array and the search for data at execution over them.
TEST_F(ParameterExecutionTest, ParameterSetsOfTheApdArrayAndTheSearchForDataAtExecution)
{
    int32_t values[10] = {};
    int64_t lengths[10] = {};
    // Rows (from 0) 1, 3, 5 and 9 ask for data at execution; 3 and 9 are ignored.
    for (int row : {1, 3, 5, 9})
    {
        lengths[row] = SQL_LEN_DATA_AT_EXEC(0);
    }
    // Indexes 2, 3 and 9 are ignored, which leaves seven sets in two runs: indexes 0 to 1 and 4 to
    // 8.
    uint16_t operations[10] = {0, 0, IGNORE, IGNORE, 0, 0, 0, 0, 0, IGNORE};
    Bind(1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, values, 4, lengths);
    SetAttribute(SQL_ATTR_PARAMSET_SIZE, AsValue(10));
    SetAttribute(SQL_ATTR_PARAM_OPERATION_PTR, operations);

    const ParameterSets sets(*m_statement.GetAPD(), true);
    EXPECT_EQ(10u, sets.GetTotalNumParameterSets());
    EXPECT_EQ(7u, sets.GetNumParameterSets());
    ASSERT_EQ(2u, sets.GetChunks().size());
    // The second run begins at index 4 of the array and has five rows. Two rows came before it, so
    // the data store's numbering of this run starts at index 2.
    EXPECT_EQ(4u, sets.GetChunks()[1].StartOffset);
    EXPECT_EQ(5u, sets.GetChunks()[1].Length);
    EXPECT_EQ(2u, sets.GetChunks()[1].DSIIStartOffset);
    // Sets and rows are counted from 1 here: the first two sets are rows 1 and 2, so set 3 is the
    // first row of the second run, row 5.
    EXPECT_EQ(5, sets.MapDSIIParameterSetToApplicationParameterSet(3));
    // The argument is an index from 0 and the result a set from 1. Index 6 is two past the start
    // of the second run, so it has index 2 + 2 = 4 among the sets, which is set 5.
    EXPECT_EQ(5u, sets.MapApplicationParameterSetToDSIIParameterSet(6));
    // There are only seven sets, so set 8 has no row and -2 is returned.
    EXPECT_EQ(-2, sets.MapDSIIParameterSetToApplicationParameterSet(8));

    std::vector<uint64_t> found;
    ParameterSets::Iterator rows(sets, true);
    // The search moves the iterator to the row where it finds a request and leaves it there.
    while (m_statement.GetAPD()->FindNextDataAtExecParam(rows, 1))
    {
        found.push_back(rows.GetCurrentRow());
        uint64_t next = 0;
        // Steps past the row just found; without it the next search would find the same row again.
        // It returns false after the last set, and the number it writes to next is not needed.
        if (!rows.GetNextParameterSet(next))
        {
            break;
        }
    }
    // Application rows from 1: the ignored rows 4 and 10 are never named.
    EXPECT_EQ(std::vector<uint64_t>({2, 6}), found);

    // Without parameters there is one set; with size 0 none.
    EXPECT_EQ(1u, ParameterSets(*m_statement.GetAPD(), false).GetNumParameterSets());
    // An array size of 0 is a valid setting and yields no sets, unlike a statement without
    // parameters, which still runs once.
    SetAttribute(SQL_ATTR_PARAMSET_SIZE, AsValue(0));
    EXPECT_EQ(0u, ParameterSets(*m_statement.GetAPD(), true).GetNumParameterSets());
}

// One bound value, as ConvertInputParamValue sees the length, indicator,
// data pointer and C type.
struct InputCase
{
    const char* m_name;
    int16_t m_cType;
    const void* m_data;
    int64_t m_length;    // the length entry; NO_POINTER for none
    int64_t m_indicator; // the indicator entry; NO_POINTER for none
    int16_t m_sqlType;
    // Set on the target's type before the value is created; 0 stands for no limit.
    uint64_t m_columnSize;
    std::string m_expected; // "NULL", "DEFAULT", "AT_EXEC", the value's bytes, or "!key"
};

// Differs from every length and special code in the table, so the test can tell a missing pointer
// from a pointer to some value.
constexpr int64_t NO_POINTER = INT64_MIN;
const int32_t FORTY_TWO = 42;
const int32_t BIG = 1234567;
const char ABC[] = "abc";
// The zero in third place separates two rules: with SQL_NTS the value ends before it after two
// bytes, while an explicit length of 3 keeps it.
const unsigned char BYTES[] = {0x01, 0x02, 0x00, 0x03};
const unsigned char TEN_BYTES[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// The special length codes are the main subject. SQL_LEN_DATA_AT_EXEC(0) is -100 and smaller
// values also ask for data at execution, so -99 lies just outside that range and is no valid
// length. Hexadecimal text 4142 becomes the two bytes 0x41 and 0x42, which read AB. A lone
// exclamation mark expects an error without naming its key.
const InputCase INPUT_CASES[] = {
    {"long", SQL_C_LONG, &FORTY_TWO, 4, 4, SQL_INTEGER, 0, std::string("\x2a\0\0\0", 4)},
    {"null indicator", SQL_C_LONG, nullptr, SQL_NULL_DATA, SQL_NULL_DATA, SQL_INTEGER, 0, "NULL"},
    {"null indicator with data", SQL_C_LONG, &FORTY_TWO, 0, SQL_NULL_DATA, SQL_INTEGER, 0, "NULL"},
    // A null value pointer stands for NULL and for data at execution; with a
    // length of 0 for empty text or bytes; a length saying more is refused.
    {"no data, an indicator and no length", SQL_C_LONG, nullptr, NO_POINTER, 4, SQL_INTEGER, 0, "!InvalidStrOrBuffLen"},
    {"no data and a length of 0 is empty text", SQL_C_CHAR, nullptr, 0, 0, SQL_VARCHAR, 10, ""},
    {"no data and a length of 0 is empty wide text", SQL_C_WCHAR, nullptr, 0, 0, SQL_WVARCHAR, 10, ""},
    {"no data and a length of 0 is no bytes", SQL_C_BINARY, nullptr, 0, 0, SQL_VARBINARY, 10, ""},
    {"no data and a length of 3", SQL_C_CHAR, nullptr, 3, 3, SQL_VARCHAR, 10, "!InvalidStrOrBuffLen"},
    {"no data and nts", SQL_C_CHAR, nullptr, SQL_NTS, SQL_NTS, SQL_VARCHAR, 10, "!InvalidStrOrBuffLen"},
    {"no data, a length of 0 and a long", SQL_C_LONG, nullptr, 0, 0, SQL_INTEGER, 0,
     "!InvalidNullPointerInputParamConv"},
    // The terminating NUL a client counted in the length is no character.
    {"the terminator counted", SQL_C_CHAR, ABC, 4, 4, SQL_VARCHAR, 10, "abc"},
    {"a NUL before the counted terminator stays", SQL_C_CHAR, "ab\0", 4, 4, SQL_VARCHAR, 10, std::string("ab\0", 3)},
    {"binary keeps its last zero byte", SQL_C_BINARY, BYTES, 3, 3, SQL_VARBINARY, 0, std::string("\x01\x02\0", 3)},
    {"default", SQL_C_LONG, &FORTY_TWO, SQL_DEFAULT_PARAM, SQL_DEFAULT_PARAM, SQL_INTEGER, 0, "DEFAULT"},
    {"default without data", SQL_C_LONG, nullptr, SQL_DEFAULT_PARAM, SQL_DEFAULT_PARAM, SQL_INTEGER, 0, "DEFAULT"},
    {"at exec", SQL_C_CHAR, ABC, SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC, SQL_VARCHAR, 10, "AT_EXEC"},
    {"len at exec", SQL_C_CHAR, ABC, SQL_LEN_DATA_AT_EXEC(0), SQL_LEN_DATA_AT_EXEC(0), SQL_VARCHAR, 10, "AT_EXEC"},
    {"-99 is no length", SQL_C_CHAR, ABC, -99, -99, SQL_VARCHAR, 10, "!InvalidStrOrBuffLen"},
    {"no data at all", SQL_C_LONG, nullptr, NO_POINTER, NO_POINTER, SQL_INTEGER, 0,
     "!InvalidNullPointerInputParamConv"},
    {"nts text", SQL_C_CHAR, ABC, SQL_NTS, SQL_NTS, SQL_VARCHAR, 10, "abc"},
    {"no length is nts", SQL_C_CHAR, ABC, NO_POINTER, NO_POINTER, SQL_VARCHAR, 10, "abc"},
    {"binary nts stops at zero", SQL_C_BINARY, BYTES, SQL_NTS, SQL_NTS, SQL_VARBINARY, 0, "\x01\x02"},
    {"hex text into binary of size 0", SQL_C_CHAR, "4142", 4, 4, SQL_VARBINARY, 0, "AB"},
    {"binary into a smaller column", SQL_C_BINARY, TEN_BYTES, 10, 10, SQL_VARBINARY, 4, "!StrRightTruncErr"},
    {"text into a smaller column", SQL_C_CHAR, "abcdefghij", 10, 10, SQL_VARCHAR, 4, "!StrRightTruncErr"},
    {"long into text of size 20", SQL_C_LONG, &BIG, 4, 4, SQL_VARCHAR, 20, "1234567"},
    // Column size 0 is no limit, as for values sent at execution.
    {"long into text of size 0", SQL_C_LONG, &BIG, 4, 4, SQL_VARCHAR, 0, "1234567"},
    {"long into text too small", SQL_C_LONG, &BIG, 4, 4, SQL_VARCHAR, 3, "!"},
};

TEST_F(ParameterExecutionTest, ConvertInputParamValueAsOneTable)
{
    for (const InputCase& c : INPUT_CASES)
    {
        SCOPED_TRACE(c.m_name);
        ParamValueConverter converter(m_statement);
        AutoPtr<SqlTypeMetadata> type = DsiConnection().GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(c.m_sqlType);
        // The column size goes into the type first, because the target value is created from that
        // type on the next line.
        type->SetLengthOrIntervalPrecision(c.m_columnSize);
        AutoPtr<SqlData> target = DsiConnection().GetSqlDataFactory()->CreateNewSqlData(type.Get());
        AutoPtr<SqlCData> source = DsiConnection().GetSqlCDataPool()->Get(c.m_cType);
        source->SetData(const_cast<void*>(c.m_data));
        source->SetOffset(0);
        const int64_t length = c.m_length;
        const int64_t indicator = c.m_indicator;
        bool isDefault = false;
        bool settled = false;
        const Outcome outcome = Try([&] {
            // Row 4 and column 2 are arbitrary numbers that must come back in an error. The return
            // value is false when the value is still to be sent at execution, so there is nothing
            // to look at in the target.
            settled = converter.ConvertInputParamValue((NO_POINTER == length) ? nullptr : &length,
                                                       (NO_POINTER == indicator) ? nullptr : &indicator, *source, 4,
                                                       2, *target, &isDefault);
            return SQL_SUCCESS;
        });
        const std::string expected = c.m_expected;
        // Also right for an empty expected text: index 0 of an empty string yields a NUL, which is
        // not the mark.
        if ('!' == expected[0])
        {
            EXPECT_EQ(SQL_ERROR, outcome.m_rc);
            if (expected.size() > 1)
            {
                EXPECT_EQ(expected.substr(1), outcome.m_key);
            }
            EXPECT_EQ(4, outcome.m_row);
            EXPECT_EQ(2, outcome.m_column);
            continue;
        }
        ASSERT_EQ(SQL_SUCCESS, outcome.m_rc) << outcome.m_key;
        if ("AT_EXEC" == expected)
        {
            EXPECT_FALSE(settled);
            continue;
        }
        EXPECT_TRUE(settled);
        EXPECT_EQ("DEFAULT" == expected, isDefault);
        // For a default the flag is the whole answer, so the content of the target is not looked
        // at.
        if ("DEFAULT" == expected)
        {
            continue;
        }
        EXPECT_EQ("NULL" == expected, target->IsNull());
        if ("NULL" != expected)
        {
            // Built from buffer and length, because expected values such as the bytes of 42
            // contain zeros.
            const std::string value(static_cast<const char*>(target->GetBuffer()), target->GetLength());
            EXPECT_EQ(expected, value);
        }
    }
}

TEST_F(ParameterExecutionTest, PreConvertedValuesAsOneByteStreamPerParameter)
{
    PreConvertedPushedParameterData data(2);
    // The flag says whether values of this stream carry their own length. An integer does not need
    // it, as its size follows from the type.
    data.OpenStream(1, false); // an integer: values of one length
    data.OpenStream(2, true);  // text: each value with its length
    // Streams exist only for parameters that were opened, so a new object for three parameters has
    // none.
    EXPECT_FALSE(PreConvertedPushedParameterData(3).HasContext(1));

    AutoPtr<SqlTypeMetadata> intType = DsiConnection().GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_INTEGER);
    AutoPtr<SqlData> value = DsiConnection().GetSqlDataFactory()->CreateNewSqlData(intType.Get());
    *static_cast<int32_t*>(value->GetBuffer()) = 7;
    data.AddConvertedValue(1, value.Get());
    value->SetNull(true);
    data.AddConvertedValue(1, value.Get());
    // A null pointer in place of a value records that the parameter's default is to be used.
    data.AddConvertedValue(1, nullptr);
    // One leading byte tells the kind of entry: 0 for a value, 1 for NULL, 2 for default. After a
    // 0 come the four bytes of the integer 7, low byte first; the other two kinds have nothing
    // behind them.
    EXPECT_EQ(std::vector<unsigned char>({0, 7, 0, 0, 0, 1, 2}), data.GetContext(1).Data);

    AutoPtr<SqlTypeMetadata> textType =
        DsiConnection().GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_VARCHAR);
    AutoPtr<SqlData> text = DsiConnection().GetSqlDataFactory()->CreateNewSqlData(textType.Get());
    // The length is set before the bytes are copied, as it is what gives the value its size.
    text->SetLength(3);
    std::memcpy(text->GetBuffer(), "abc", 3);
    data.AddConvertedValue(2, text.Get());
    // Text has four bytes of length between the leading 0 and the characters, so the reader knows
    // where the entry ends.
    EXPECT_EQ(std::vector<unsigned char>({0, 3, 0, 0, 0, 'a', 'b', 'c'}), data.GetContext(2).Data);
    // A further piece joins the value; a piece after a NULL is refused.
    text->SetLength(2);
    std::memcpy(text->GetBuffer(), "de", 2);
    // Extends the last entry of the stream, including its stored length; the value is read back
    // below as the single text abcde.
    data.AppendDataToPreviouslyAddedConvertedValue(2, *text);
    text->SetNull(true);
    data.AddConvertedValue(2, text.Get());
    // The piece itself is made a normal value again, so the refusal that follows can come only
    // from the NULL entry already in the stream.
    text->SetNull(false);
    EXPECT_EQ("SendConcatDataForDefaultOrNullParam",
              Try([&] {
                  data.AppendDataToPreviouslyAddedConvertedValue(2, *text, 3);
                  return SQL_SUCCESS;
              }).m_key);
    data.AddConvertedValue(2, nullptr);
    EXPECT_EQ("SendConcatDataForDefaultOrNullParam",
              Try([&] {
                  data.AppendDataToPreviouslyAddedConvertedValue(2, *text, 4);
                  return SQL_SUCCESS;
              }).m_key);

    // Read back one entry per row, in order.
    AutoPtr<SqlData> readInt = DsiConnection().GetSqlDataFactory()->CreateNewSqlData(intType.Get());
    EXPECT_TRUE(data.GetNextConvertedValue(1, *readInt));
    EXPECT_FALSE(readInt->IsNull());
    EXPECT_EQ(7, *static_cast<int32_t*>(readInt->GetBuffer()));
    // A NULL counts as an entry with a value state and returns true; false is kept for a default,
    // as the following read shows.
    EXPECT_TRUE(data.GetNextConvertedValue(1, *readInt));
    EXPECT_TRUE(readInt->IsNull());
    EXPECT_FALSE(data.GetNextConvertedValue(1, *readInt));

    AutoPtr<SqlData> readText = DsiConnection().GetSqlDataFactory()->CreateNewSqlData(textType.Get());
    EXPECT_TRUE(data.GetNextConvertedValue(2, *readText));
    EXPECT_EQ("abcde", std::string(static_cast<const char*>(readText->GetBuffer()), readText->GetLength()));
    // Passes over the NULL entry without converting it. The read after it must land on the
    // default, which proves that the skip moved exactly one entry.
    data.SkipNextConvertedValue(2);
    EXPECT_FALSE(data.GetNextConvertedValue(2, *readText));
}

// Three rows of an input and an output parameter, the second row ignored:
// inputs reach the data store as sets 1 and 2, outputs and statuses land in
// the application's rows 1 and 3.
TEST_F(ParameterExecutionTest, InputsAndOutputsRowByRowWithStatuses)
{
    int32_t inputs[3] = {10, 20, 30};
    int64_t inputLengths[3] = {4, 4, 4};
    int32_t outputs[3] = {-1, -1, -1};
    int64_t outputLengths[3] = {0, 0, 0};
    uint16_t operations[3] = {0, IGNORE, 0};
    // Starts with a value that is no status code, so a row whose status is not written would be
    // noticed. The ignored row must be written too, as unused.
    uint16_t statuses[3] = {0xEE, 0xEE, 0xEE};
    uint64_t processed = 99;
    Bind(1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, inputs, 4, inputLengths);
    Bind(2, SQL_PARAM_OUTPUT, SQL_C_LONG, SQL_INTEGER, 0, outputs, 4, outputLengths);
    SetAttribute(SQL_ATTR_PARAMSET_SIZE, AsValue(3));
    SetAttribute(SQL_ATTR_PARAM_OPERATION_PTR, operations);
    SetAttribute(SQL_ATTR_PARAM_STATUS_PTR, statuses);
    SetAttribute(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed);

    auto executor = Executor({Param(1, SQL_INTEGER), Param(2, SQL_INTEGER, 0, Tavro::DSI::DSI_PARAM_OUTPUT)});
    // One status per set of the data store, so two for three rows; they have to end up in the
    // first and third elements.
    executor->m_statuses = {Tavro::DSI::DSI_PARAMSET_SUCCESS_WITH_INFO, Tavro::DSI::DSI_PARAMSET_SUCCESS};
    // Stands in for the data store's output: 100 for set 1 and 200 for set 2. Just the output
    // parameter is offered here, although the statement has two parameters.
    executor->m_writeOutputs = [](uint64_t in_set, Tavro::DSI::IParameterSet& in_outputs) {
        std::vector<Tavro::DSI::IParameterSource*> sources;
        in_outputs.GetParamSources(sources);
        ASSERT_EQ(1u, sources.size());
        SqlData* value = sources[0]->GetSqlDataForOutput();
        value->SetNull(false);
        *static_cast<int32_t*>(value->GetBuffer()) = static_cast<int32_t>(100 * in_set);
    };
    Execution execution(m_statement, *executor);
    ASSERT_EQ(SQL_SUCCESS, execution.Execute());
    // Each entry is set, parameter and bytes. 0x0a is the 10 of row 1 and 0x1e the 30 of row 3,
    // which arrives as set 2.
    EXPECT_EQ(std::vector<Received>({{1, 1, std::string("\x0a\0\0\0", 4)}, {2, 1, std::string("\x1e\0\0\0", 4)}}),
              executor->m_inputs);
    // The ignored row keeps its -1. Writing by set number would have put 200 there.
    EXPECT_EQ(std::vector<int32_t>({100, -1, 200}), std::vector<int32_t>(outputs, outputs + 3));
    EXPECT_EQ(4, outputLengths[0]);
    EXPECT_EQ(std::vector<uint16_t>({SQL_PARAM_SUCCESS_WITH_INFO, SQL_PARAM_UNUSED, SQL_PARAM_SUCCESS}),
              std::vector<uint16_t>(statuses, statuses + 3));
    // The count includes the ignored row, since it tells how far the array was worked through.
    EXPECT_EQ(3u, processed);
    // The pushed data is closed before the data store runs, even though nothing was pushed.
    EXPECT_EQ(std::vector<std::string>({"Finalize", "Execute"}), executor->m_events);
}

// An output buffer that is missing fails its set, and the walk goes on.
TEST_F(ParameterExecutionTest, AMissingOutputBufferFailsItsSet)
{
    int64_t nullIndicator = SQL_NULL_DATA;
    int64_t someIndicator = 0;
    uint16_t statuses[1] = {};
    SetAttribute(SQL_ATTR_PARAM_STATUS_PTR, statuses);
    auto executor = Executor({Param(1, SQL_INTEGER, 0, Tavro::DSI::DSI_PARAM_OUTPUT)});
    // Marks the output as not null without giving it a number, because the test is about the
    // missing buffer and not about a value.
    executor->m_writeOutputs = [](uint64_t, Tavro::DSI::IParameterSet& in_outputs) {
        std::vector<Tavro::DSI::IParameterSource*> sources;
        in_outputs.GetParamSources(sources);
        sources[0]->GetSqlDataForOutput()->SetNull(false);
    };
    // A null buffer with SQL_NULL_DATA is skipped silently.
    Bind(1, SQL_PARAM_OUTPUT, SQL_C_LONG, SQL_INTEGER, 0, nullptr, 0, &nullIndicator);
    {
        // The inner scope ends this execution before the parameter is bound again; the one below
        // reads the new binding.
        Execution execution(m_statement, *executor);
        EXPECT_EQ(SQL_SUCCESS, execution.Execute());
        EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
    }
    // Any other indicator: HY090 for set 1, parameter 1, and the set fails.
    Bind(1, SQL_PARAM_OUTPUT, SQL_C_LONG, SQL_INTEGER, 0, nullptr, 0, &someIndicator);
    Execution execution(m_statement, *executor);
    // The output conversion fails while the data store is running, and the exception travels out
    // through Execute. The status has been written by then, as the last check shows.
    const Outcome outcome = Try([&] { return execution.Execute(); });
    EXPECT_EQ("InvalidStrOrBuffLen", outcome.m_key);
    EXPECT_EQ(1, outcome.m_row);
    EXPECT_EQ(1, outcome.m_column);
    EXPECT_EQ(SQL_PARAM_ERROR, statuses[0]);
}

// A row whose input fails still consumes its values converted ahead, so the
// next row reads its own; the error names the application's row.
TEST_F(ParameterExecutionTest, AFailedRowSkipsItsValuesConvertedAhead)
{
    // The first text is never read because its row is ignored. The second cannot become an
    // integer, which makes set 1 fail, and the third is good.
    char texts[3][4] = {"", "zz", "7"};
    int64_t textLengths[3] = {SQL_NTS, SQL_NTS, SQL_NTS};
    int32_t numbers[3] = {};
    int64_t numberLengths[3] = {SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC};
    uint16_t operations[3] = {IGNORE, 0, 0};
    uint16_t statuses[3] = {};
    uint64_t processed = 0;
    Bind(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_INTEGER, 0, texts, 4, textLengths);
    Bind(2, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, numbers, 4, numberLengths);
    SetAttribute(SQL_ATTR_PARAMSET_SIZE, AsValue(3));
    SetAttribute(SQL_ATTR_PARAM_OPERATION_PTR, operations);
    SetAttribute(SQL_ATTR_PARAM_STATUS_PTR, statuses);
    SetAttribute(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed);
    auto executor = Executor({Param(1, SQL_INTEGER), Param(2, SQL_INTEGER)});
    Execution execution(m_statement, *executor);
    // Parameter 2 is an integer sent at execution, and such values are collected and converted
    // before the data store sees any row.
    ASSERT_EQ(SQL_NEED_DATA, execution.Execute());
    void* named = nullptr;
    std::vector<uint64_t> rows;
    for (const int32_t value : {20, 30})
    {
        ASSERT_EQ(SQL_NEED_DATA, execution.ParamData(&named));
        // Both requests name the start of the bound array and not the element of the row. The
        // application learns the row from the processed count, which is why it is recorded next.
        EXPECT_EQ(numbers, named);
        rows.push_back(processed);
        execution.PutData(&value, 4);
    }
    EXPECT_EQ(std::vector<uint64_t>({2, 3}), rows);
    ASSERT_EQ(SQL_SUCCESS, execution.ParamData(&named));
    // Only set 2 arrives, with 7 and 30. The 20 belonged to the failed set 1; had it not been
    // skipped, set 2 would have received it in place of 30.
    EXPECT_EQ(std::vector<Received>({{2, 1, std::string("\x07\0\0\0", 4)}, {2, 2, std::string("\x1e\0\0\0", 4)}}),
              executor->m_inputs);
    // A failed row does not end the run: the row after it is still executed and reported as
    // successful.
    EXPECT_EQ(std::vector<uint16_t>({SQL_PARAM_UNUSED, SQL_PARAM_ERROR, SQL_PARAM_SUCCESS}),
              std::vector<uint16_t>(statuses, statuses + 3));
    EXPECT_EQ(3u, processed);
    // The error of set 1 is reported for application row 2.
    int64_t row = 0;
    // The statement's own diagnostics are read, so this covers the mapping that is registered
    // around the data store's Execute.
    ASSERT_EQ(SQL_SUCCESS,
              m_statement.GetDiagManager().SQLGetDiagFieldW(1, SQL_DIAG_ROW_NUMBER, &row, sizeof(row), nullptr));
    EXPECT_EQ(2, row);
}

// Text output values cut to the application's buffer warn for the
// application's row, not the data store's set.
TEST_F(ParameterExecutionTest, TruncatedTextOutputsWarnForTheApplicationsRow)
{
    char outputs[3][4] = {};
    int64_t lengths[3] = {};
    uint16_t operations[3] = {IGNORE, 0, 0};
    Bind(1, SQL_PARAM_OUTPUT, SQL_C_CHAR, SQL_VARCHAR, 10, outputs, 4, lengths);
    SetAttribute(SQL_ATTR_PARAMSET_SIZE, AsValue(3));
    SetAttribute(SQL_ATTR_PARAM_OPERATION_PTR, operations);
    auto executor = Executor({Param(1, SQL_VARCHAR, 10, Tavro::DSI::DSI_PARAM_OUTPUT)});
    // Five characters for set 1 and two for set 2, so one value is cut and the other fits into the
    // application's 4 bytes.
    executor->m_writeOutputs = [](uint64_t in_set, Tavro::DSI::IParameterSet& in_outputs) {
        std::vector<Tavro::DSI::IParameterSource*> sources;
        in_outputs.GetParamSources(sources);
        SqlData* value = sources[0]->GetSqlDataForOutput();
        const std::string text = (1 == in_set) ? "hello" : "ok";
        value->SetNull(false);
        value->SetLength(static_cast<uint32_t>(text.size()));
        std::memcpy(value->GetBuffer(), text.data(), text.size());
    };
    Execution execution(m_statement, *executor);
    ASSERT_EQ(SQL_SUCCESS, execution.Execute());
    EXPECT_EQ("hel", std::string(outputs[1]));
    // The length names the full value although three characters and the terminator were stored,
    // which tells the application how much is missing.
    EXPECT_EQ(5, lengths[1]);
    EXPECT_EQ("ok", std::string(outputs[2]));
    EXPECT_EQ(2, lengths[2]);
    // Room for the five characters of an SQLSTATE and its terminator.
    WideBuffer state(6);
    int32_t native = 0;
    WideBuffer message(512);
    ASSERT_EQ(SQL_SUCCESS,
              m_statement.GetDiagManager().SQLGetDiagRecW(1, state.Data(), &native, message.Data(), 512, nullptr));
    EXPECT_EQ("01004", state.Text());
    int64_t row = 0;
    ASSERT_EQ(SQL_SUCCESS,
              m_statement.GetDiagManager().SQLGetDiagFieldW(1, SQL_DIAG_ROW_NUMBER, &row, sizeof(row), nullptr));
    // Row 1 is ignored, so the data store's set 1 is the application's row 2.
    EXPECT_EQ(2, row);
    int32_t column = 0;
    ASSERT_EQ(SQL_SUCCESS, m_statement.GetDiagManager().SQLGetDiagFieldW(1, SQL_DIAG_COLUMN_NUMBER, &column,
                                                                         sizeof(column), nullptr));
    EXPECT_EQ(1, column);
}

// Data at execution, classic order: the integer (converted ahead of
// execution) is asked for first, then the text, which is pushed in chunks of
// at most 65532 bytes as it arrives.
TEST_F(ParameterExecutionTest, ValuesConvertedAheadComeFirstAndTextIsPushedInChunks)
{
    int32_t number = 0;
    char text[4] = {};
    // Both ways of asking for data at execution are used, one for each parameter, and they have to
    // behave alike.
    int64_t atExec[2] = {SQL_DATA_AT_EXEC, SQL_LEN_DATA_AT_EXEC(0)};
    uint64_t processed = 0;
    // Parameter 1 is the text, parameter 2 the integer.
    Bind(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 0, text, 0, &atExec[0]);
    Bind(2, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, &number, 4, &atExec[1]);
    SetAttribute(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed);
    auto executor = Executor({Param(1, SQL_VARCHAR), Param(2, SQL_INTEGER)});
    Execution execution(m_statement, *executor);

    ASSERT_EQ(SQL_NEED_DATA, execution.Execute());
    void* named = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, execution.ParamData(&named));
    EXPECT_EQ(&number, named);
    EXPECT_EQ(1u, processed);
    // Asked again without data: the same parameter.
    ASSERT_EQ(SQL_NEED_DATA, execution.ParamData(&named));
    EXPECT_EQ(&number, named);
    const int32_t seven = 7;
    execution.PutData(&seven, 4);
    // Only character and binary values may arrive in pieces. A second piece for an integer has no
    // meaning and is refused.
    EXPECT_EQ("SendNonCharBinaryConcatData", Try([&] { return execution.PutData(&seven, 4); }).m_key);
    // A value converted ahead waits in its own store and does not show up among the chunks.
    EXPECT_TRUE(executor->m_pushes.empty());

    ASSERT_EQ(SQL_NEED_DATA, execution.ParamData(&named));
    EXPECT_EQ(text, named);
    const std::string big(150000, 'x');
    execution.PutData(big.data(), static_cast<int64_t>(big.size()));
    execution.PutData("yz", SQL_NTS);
    std::vector<size_t> sizes;
    for (const Received& push : executor->m_pushes)
    {
        EXPECT_EQ(1u, push.m_set);
        EXPECT_EQ(1u, push.m_parameter);
        sizes.push_back(push.m_value.size());
    }
    // 150000 bytes are two full chunks of 65532 and a rest of 18936. The later piece of two
    // characters is pushed by itself and not used to fill up the chunk before it.
    EXPECT_EQ(std::vector<size_t>({65532, 65532, 18936, 2}), sizes);
    // A value that already has data cannot turn into NULL any more; the key is the same as for
    // data after a NULL.
    EXPECT_EQ("SendConcatDataForDefaultOrNullParam",
              Try([&] { return execution.PutData(nullptr, SQL_NULL_DATA); }).m_key);

    ASSERT_EQ(SQL_SUCCESS, execution.ParamData(&named));
    // The text shows up as already pushed, while the integer is delivered with the row, taken from
    // the values converted ahead. The sets come in parameter order again, whatever order the
    // application was asked in.
    EXPECT_EQ(std::vector<Received>({{1, 1, "PUSHED"}, {1, 2, std::string("\x07\0\0\0", 4)}}), executor->m_inputs);
    EXPECT_EQ("Execute", executor->m_events.back());
    EXPECT_EQ(1u, processed);
}

// What a piece may be, by the converter's state.
TEST_F(ParameterExecutionTest, PiecesAfterNullDefaultOrTheLimitAreRefused)
{
    char text[8] = {};
    int64_t atExec = SQL_DATA_AT_EXEC;
    Bind(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 5, text, 0, &atExec);
    // One executor serves both blocks, so the pushes recorded in the first are cleared before the
    // second.
    auto executor = Executor({Param(1, SQL_VARCHAR, 5)});
    void* named = nullptr;
    {
        Execution execution(m_statement, *executor);
        ASSERT_EQ(SQL_NEED_DATA, execution.Execute());
        ASSERT_EQ(SQL_NEED_DATA, execution.ParamData(&named));
        execution.PutData(nullptr, SQL_NULL_DATA);
        const Outcome outcome = Try([&] { return execution.PutData("a", 1); });
        EXPECT_EQ("SendConcatDataForDefaultOrNullParam", outcome.m_key);
        EXPECT_EQ(1, outcome.m_row);
        EXPECT_EQ(1, outcome.m_column);
        // The NULL reached the data store as a push of its own, and the refused piece left no
        // trace.
        EXPECT_EQ(std::vector<Received>({{1, 1, "NULL"}}), executor->m_pushes);
    }
    executor->m_pushes.clear();
    {
        // A new execution is needed because the first was left in the middle of its parameter; the
        // statement and its binding are used again.
        Execution execution(m_statement, *executor);
        ASSERT_EQ(SQL_NEED_DATA, execution.Execute());
        ASSERT_EQ(SQL_NEED_DATA, execution.ParamData(&named));
        // Neither a negative length that is no known code nor a null pointer with a length starts
        // the value: the good piece after them is still accepted as the first.
        EXPECT_EQ("InvalidStrOrBuffLen", Try([&] { return execution.PutData("a", -7); }).m_key);
        EXPECT_EQ("InvalidNullPointerInputParamConv", Try([&] { return execution.PutData(nullptr, 3); }).m_key);
        execution.PutData("abc", 3);
        // The column holds five characters: the chunk that passes them is
        // still handed on, then the value fails.
        EXPECT_EQ("StrRightTruncErr", Try([&] { return execution.PutData("def", 3); }).m_key);
        // A default can stand only in place of a value, so it is refused once pieces have been
        // sent.
        EXPECT_EQ("SendConcatDataForDefaultOrNullParam",
                  Try([&] { return execution.PutData(nullptr, SQL_DEFAULT_PARAM); }).m_key);
    }
}

// Hexadecimal text into a binary column is converted in steps of at most
// 32766 text bytes, each pushed as 16383 bytes.
TEST_F(ParameterExecutionTest, HexTextIntoBinaryIsPushedInSteps)
{
    char text[4] = {};
    int64_t atExec = SQL_DATA_AT_EXEC;
    Bind(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARBINARY, 0, text, 0, &atExec);
    auto executor = Executor({Param(1, SQL_VARBINARY)});
    Execution execution(m_statement, *executor);
    ASSERT_EQ(SQL_NEED_DATA, execution.Execute());
    void* named = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, execution.ParamData(&named));
    std::string hex;
    // Each pair of digits is one byte 0x41, the letter A. A step that ended inside a pair would
    // shift the digits and give other bytes.
    for (int i = 0; i < 35000; ++i)
    {
        hex += "41";
    }
    execution.PutData(hex.data(), static_cast<int64_t>(hex.size()));
    std::vector<size_t> sizes;
    std::string joined;
    for (const Received& push : executor->m_pushes)
    {
        sizes.push_back(push.m_value.size());
        joined += push.m_value;
    }
    // 70000 digits are two steps of 32766 and a rest of 4468, which at two digits a byte gives
    // 16383, 16383 and 2234 bytes. The step size is even, so pairs stay together.
    EXPECT_EQ(std::vector<size_t>({16383, 16383, 2234}), sizes);
    EXPECT_EQ(std::string(35000, 'A'), joined);
    ASSERT_EQ(SQL_SUCCESS, execution.ParamData(&named));
}

// Wide text into a column of another encoding is re-encoded piece by piece;
// a character split between two pieces comes out whole.
TEST_F(ParameterExecutionTest, TextOfAnotherEncodingIsReEncodedPieceByPiece)
{
    char16_t text[4] = {};
    int64_t atExec = SQL_DATA_AT_EXEC;
    Bind(1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_VARCHAR, 0, text, 0, &atExec);
    using Tavro::Support::EncodingInfo;
    const Tavro::Support::EncodingType cEncoding =
        m_statement.GetAPD()->GetBoundRecord(1)->GetMetadata()->GetEncoding();
    const Tavro::Support::EncodingType sqlEncoding =
        m_statement.GetIPD()->GetExistingRecord(1)->GetMetadata()->GetEncoding();
    // The expected bytes are UTF-8 and the test needs a conversion, so it applies only where the
    // column's encoding is UTF-8 and differs from that of the wide text.
    if ((cEncoding == sqlEncoding) || (Tavro::Support::ENC_UTF_8 != sqlEncoding))
    {
        GTEST_SKIP() << "the column's text is not UTF-8";
    }
    auto executor = Executor({Param(1, SQL_VARCHAR)});
    Execution execution(m_statement, *executor);
    ASSERT_EQ(SQL_NEED_DATA, execution.Execute());
    void* named = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, execution.ParamData(&named));
    const size_t unit = EncodingInfo::GetNumBytesInCodeUnit(cEncoding);
    std::vector<uint8_t> wide;
    // Writes the characters as little-endian code units of whatever size the wide encoding has;
    // these code points fit into a single unit.
    for (uint32_t codePoint : {0x68u, 0xe9u, 0x21u})
    {
        for (size_t byte = 0; byte < unit; ++byte)
        {
            wide.push_back(static_cast<uint8_t>((codePoint >> (8 * byte)) & 0xff));
        }
    }
    // "h" and the first byte of "é", then the rest.
    execution.PutData(wide.data(), static_cast<int64_t>(unit + 1));
    // The first piece ends one byte into the second unit. With units of 2 bytes both pieces have 3
    // bytes, and the converter must keep the odd byte until the next call.
    execution.PutData(wide.data() + unit + 1, static_cast<int64_t>(wide.size() - unit - 1));
    std::string joined;
    for (const Received& push : executor->m_pushes)
    {
        joined += push.m_value;
    }
    // No replacement character may appear where the text was cut, and no byte may be lost or
    // doubled.
    EXPECT_EQ("h\xc3\xa9!", joined);
    ASSERT_EQ(SQL_SUCCESS, execution.ParamData(&named));
}

// Text sent at execution is held to the column's characters, as bound text
// is: characters wider than one code unit fill the column's bytes sooner, and
// a character split between two pieces counts once.
TEST_F(ParameterExecutionTest, PushedTextIsHeldToTheColumnsCharacters)
{
    using Tavro::Support::ENC_UTF_16LE;
    using Tavro::Support::ENC_UTF_8;
    // Marks the cases sent in one piece; as a count of characters it could not occur.
    constexpr int WHOLE = -1;
    const char* const E_ACUTE = "\xC3\xA9";
    const char* const SMILE = "\xF0\x9F\x98\x80";
    // The column holds five characters in each case, so counts of 5 pass and counts of 6 are
    // refused, whatever the number of bytes. Five smileys are 20 bytes of UTF-16 and must still
    // fit.
    const struct
    {
        const char* m_name;
        int16_t m_cType;
        Tavro::Support::EncodingType m_column;
        const char* m_character; // UTF-8, repeated m_count times
        int m_count;
        int m_cutAfter; // characters in the first piece; WHOLE for one piece
        int m_cutInto;  // then bytes of the next character
        bool m_refused;
    } cases[] = {
        {"5 two-byte characters", SQL_C_CHAR, ENC_UTF_8, E_ACUTE, 5, WHOLE, 0, false},
        {"6 two-byte characters", SQL_C_CHAR, ENC_UTF_8, E_ACUTE, 6, WHOLE, 0, true},
        {"a two-byte character split", SQL_C_CHAR, ENC_UTF_8, E_ACUTE, 5, 2, 1, false},
        {"6 two-byte characters, one split", SQL_C_CHAR, ENC_UTF_8, E_ACUTE, 6, 2, 1, true},
        {"wide text into UTF-8, a character split", SQL_C_WCHAR, ENC_UTF_8, E_ACUTE, 5, 2, 1, false},
        {"6 characters of wide text into UTF-8", SQL_C_WCHAR, ENC_UTF_8, E_ACUTE, 6, 2, 1, true},
        {"5 surrogate pairs", SQL_C_WCHAR, ENC_UTF_16LE, SMILE, 5, WHOLE, 0, false},
        {"6 surrogate pairs", SQL_C_WCHAR, ENC_UTF_16LE, SMILE, 6, WHOLE, 0, true},
        {"a surrogate pair split between its halves", SQL_C_WCHAR, ENC_UTF_16LE, SMILE, 5, 2, 2, false},
        {"a code unit split", SQL_C_WCHAR, ENC_UTF_16LE, SMILE, 5, 2, 1, false},
        {"6 surrogate pairs, one split", SQL_C_WCHAR, ENC_UTF_16LE, SMILE, 6, 2, 3, true},
    };
    using Tavro::Support::tavro_wstring;
    // Converts by way of the library's string class, so that the value sent and the value expected
    // come from the same UTF-8 text.
    const auto encode = [](const std::string& in_utf8, Tavro::Support::EncodingType in_encoding) {
        return tavro_wstring(in_utf8.data(), static_cast<int32_t>(in_utf8.size()), Tavro::Support::ENC_UTF_8)
            .GetAsEncodedBytes(in_encoding);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        char buffer[4] = {};
        int64_t atExec = SQL_DATA_AT_EXEC;
        // Binding again sets up the parameter's record anew, so the column's encoding is given
        // afterwards, for every case.
        Bind(1, SQL_PARAM_INPUT, c.m_cType, SQL_WVARCHAR, 5, buffer, 0, &atExec);
        // The column's encoding, as a data store gives it.
        m_statement.GetIPD()->GetExistingRecord(1)->GetMetadata()->SetEncoding(c.m_column);
        const Tavro::Support::EncodingType cEncoding =
            m_statement.GetAPD()->GetBoundRecord(1)->GetMetadata()->GetEncoding();
        std::string text;
        for (int i = 0; i < c.m_count; ++i)
        {
            text += c.m_character;
        }
        const std::string value = encode(text, cEncoding);
        size_t cut = value.size();
        // The cut is found in the encoding the application sends. Two smileys in UTF-16 are 8
        // bytes, and 2 more end the piece between the halves of the third; for two-byte characters
        // in UTF-8 it is 4 + 1 = 5.
        if (WHOLE != c.m_cutAfter)
        {
            cut = encode(text.substr(0, c.m_cutAfter * std::strlen(c.m_character)), cEncoding).size() +
                  static_cast<size_t>(c.m_cutInto);
        }
        auto executor = Executor({Param(1, SQL_WVARCHAR, 5)});
        Execution execution(m_statement, *executor);
        ASSERT_EQ(SQL_NEED_DATA, execution.Execute());
        void* named = nullptr;
        ASSERT_EQ(SQL_NEED_DATA, execution.ParamData(&named));
        std::string refusal;
        // For a case in one piece the second part is empty and is not sent. After a refusal
        // nothing more is sent, so the recorded key is that of the first failure.
        for (const std::string& piece : {value.substr(0, cut), value.substr(cut)})
        {
            if (!piece.empty() && refusal.empty())
            {
                refusal =
                    Try([&] { return execution.PutData(piece.data(), static_cast<int64_t>(piece.size())); }).m_key;
            }
        }
        if (c.m_refused)
        {
            EXPECT_EQ("StrRightTruncErr", refusal);
            // A refused value leaves its execution unfinished; the next case builds a new one.
            continue;
        }
        EXPECT_EQ("", refusal);
        std::string joined;
        for (const Received& push : executor->m_pushes)
        {
            joined += push.m_value;
        }
        // Compared in the column's encoding, so text counted correctly but converted wrongly is
        // found as well.
        EXPECT_EQ(encode(text, c.m_column), joined);
        EXPECT_EQ(SQL_SUCCESS, execution.ParamData(&named));
    }
}

// SQL_NTS in SQLPutData is measured in the text's own code units.
TEST_F(ParameterExecutionTest, NulTerminatedWideTextIsMeasuredInItsCodeUnits)
{
    char16_t text[8] = {};
    int64_t atExec = SQL_DATA_AT_EXEC;
    Bind(1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 0, text, 0, &atExec);
    auto executor = Executor({Param(1, SQL_WVARCHAR)});
    Execution execution(m_statement, *executor);
    ASSERT_EQ(SQL_NEED_DATA, execution.Execute());
    void* named = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, execution.ParamData(&named));
    using Tavro::Support::EncodingInfo;
    const Tavro::Support::EncodingType cEncoding =
        m_statement.GetAPD()->GetBoundRecord(1)->GetMetadata()->GetEncoding();
    const size_t unit = EncodingInfo::GetNumBytesInCodeUnit(cEncoding);
    // With units of one byte the test would prove nothing. In wider units h is followed by a zero
    // byte, where a search by bytes would stop.
    ASSERT_LT(1u, unit);
    // "hé" and a terminator, little-endian code units of the wide encoding.
    std::vector<uint8_t> wide;
    for (uint32_t codePoint : {0x68u, 0xe9u, 0u})
    {
        for (size_t byte = 0; byte < unit; ++byte)
        {
            wide.push_back(static_cast<uint8_t>((codePoint >> (8 * byte)) & 0xff));
        }
    }
    execution.PutData(wide.data(), SQL_NTS);
    ASSERT_EQ(1u, executor->m_pushes.size());
    // Two characters, without the terminator: the same code units when the
    // column shares the text's encoding, else the text re-encoded.
    const Tavro::Support::EncodingType sqlEncoding =
        m_statement.GetIPD()->GetExistingRecord(1)->GetMetadata()->GetEncoding();
    if (sqlEncoding == cEncoding)
    {
        // Two characters are two units here, so an included terminator would make the push one
        // unit longer.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(wide.data()), 2 * unit), executor->m_pushes[0].m_value);
    }
    else if (Tavro::Support::ENC_UTF_8 == sqlEncoding)
    {
        EXPECT_EQ("h\xc3\xa9", executor->m_pushes[0].m_value);
    }
    else
    {
        // For other encodings the bytes are not spelled out; the length alone shows that two units
        // were delivered without the terminator.
        EXPECT_EQ(2 * EncodingInfo::GetNumBytesInCodeUnit(sqlEncoding), executor->m_pushes[0].m_value.size());
    }
    ASSERT_EQ(SQL_SUCCESS, execution.ParamData(&named));
}

// A streaming data store asks for set 3 first: the application is still
// asked for rows 1, 2 and 3 in order, the first two values are converted but
// not pushed; a later request for set 2 is out of order.
TEST_F(ParameterExecutionTest, StreamingRequestsOutOfOrderDiscardTheRowsBetween)
{
    char text[3][4] = {};
    int64_t atExec[3] = {SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC};
    uint64_t processed = 0;
    Bind(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 0, text, 4, atExec);
    SetAttribute(SQL_ATTR_PARAMSET_SIZE, AsValue(3));
    SetAttribute(SQL_ATTR_PARAMS_PROCESSED_PTR, &processed);
    auto executor = Executor({Param(1, SQL_VARCHAR)}, 1);
    // Each request names a set and a parameter. The second goes back behind the first, which the
    // application can no longer serve, as its rows are asked for in ascending order.
    executor->m_requests = {{3, 1}, {2, 1}};
    Execution execution(m_statement, *executor);
    ASSERT_EQ(SQL_NEED_DATA, execution.Execute());
    // The data store is already executing while the application is first asked for data, unlike
    // the classic order, where Execute comes last.
    EXPECT_EQ(std::vector<std::string>({"Execute"}), executor->m_events);
    std::vector<uint64_t> rows;
    void* named = nullptr;
    for (const char* value : {"one", "two", "six"})
    {
        ASSERT_EQ(SQL_NEED_DATA, execution.ParamData(&named));
        EXPECT_EQ(text, named);
        rows.push_back(processed);
        execution.PutData(value, 3);
    }
    EXPECT_EQ(std::vector<uint64_t>({1, 2, 3}), rows);
    // The values of rows 1 and 2 had to be taken from the application to get to row 3, but the
    // data store did not want them, so just the last value is pushed.
    EXPECT_EQ(std::vector<Received>({{3, 1, "six"}}), executor->m_pushes);
    // With six delivered, this call turns to the request for set 2. That row has been passed, so
    // no parameter can be found for it and the call fails.
    const Outcome outcome = Try([&] { return execution.ParamData(&named); });
    EXPECT_EQ("NoDataAtExecParameter", outcome.m_key);
}

} // namespace
