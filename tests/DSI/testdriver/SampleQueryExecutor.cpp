/*
 * Runs parsed sample statements against the fixed tables and the connection's sink. The
 * constructor derives the parameters and the prepare-time columns from the statements; Execute
 * then runs the statements in order, collects one result each and leaves handing them out to the
 * base class. Values sent at execution wait in m_pushed until an insert picks them up. Access to
 * the sink's rows goes through its mutex, while cancelling uses a separate mutex, flag and
 * condition variable. A bad parameter set is posted and marked in its status, whereas a cancelled
 * wait leaves Execute as an exception.
 */
#include "SampleQueryExecutor.h"

#include "TestDSIDriver.h"

#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IParameterSource.h"
#include "DSI/OperationCanceledException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ComponentId.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <sqlext.h>

#include <charconv>
#include <cstring>

namespace FerrowTest {

using Tavro::Support::tavro_wstring;

namespace {

constexpr uint16_t ID_PARAMETER = 1;
constexpr uint16_t BODY_PARAMETER = 2;
constexpr uint32_t BODY_PARAMETER_SIZE = 4000;

// Only a parameterized insert standing alone has parameters; a batch or another kind of statement
// gets an empty list.
std::vector<TestParameterSpec> ParametersOf(const std::vector<SampleStatement>& in_statements)
{
    if ((1 != in_statements.size()) || (SampleStatement::INSERT_PARAMETERS != in_statements[0].m_kind))
    {
        return {};
    }
    TestParameterSpec id;
    id.m_number = ID_PARAMETER;
    id.m_sqlType = SQL_INTEGER;
    TestParameterSpec body;
    body.m_number = BODY_PARAMETER;
    body.m_sqlType = SQL_VARCHAR;
    body.m_length = BODY_PARAMETER_SIZE;
    return {id, body};
}

// Signed integer bytes of 1, 2, 4 or 8 bytes.
bool ReadNativeInteger(const std::string& in_bytes, int64_t& out_value)
{
    // The copy through memcpy avoids reading an integer from a buffer that may not be aligned for
    // it. Narrow values pass through a signed type first, so their sign is kept: the single byte
    // 0xFF gives -1, not 255.
    switch (in_bytes.size())
    {
    case 1:
        out_value = static_cast<int8_t>(in_bytes[0]);
        return true;
    case 2:
    {
        int16_t value = 0;
        std::memcpy(&value, in_bytes.data(), sizeof(value));
        out_value = value;
        return true;
    }
    case 4:
    {
        int32_t value = 0;
        std::memcpy(&value, in_bytes.data(), sizeof(value));
        out_value = value;
        return true;
    }
    case 8:
        std::memcpy(&out_value, in_bytes.data(), sizeof(out_value));
        return true;
    default:
        return false;
    }
}

bool ParseInteger(const std::string& in_text, int64_t& out_value)
{
    const size_t first = in_text.find_first_not_of(' ');
    const size_t last = in_text.find_last_not_of(' ');
    // Empty text and text of spaces alone hold no number; after this check both positions are
    // valid.
    if (std::string::npos == first)
    {
        return false;
    }
    const char* end = in_text.data() + last + 1;
    const auto parsed = std::from_chars(in_text.data() + first, end, out_value);
    // The whole trimmed text has to be used up: " 42 " gives 42, while "42x" and "4 2" stop early
    // and are refused. A number too large for 64 bits fails through the error code.
    return (std::errc() == parsed.ec) && (end == parsed.ptr);
}

} // namespace

// The base is initialized before the members, so ParametersOf still reads in_statements before it
// is moved into m_statements. The list must not be empty, since its first statement is read right
// away.
SampleQueryExecutor::SampleQueryExecutor(Tavro::DSI::IConnection& in_connection, SampleSink& in_sink,
                                         std::vector<SampleStatement> in_statements)
    : TestQueryExecutor(ParametersOf(in_statements), &in_connection),
      m_sink(in_sink),
      m_statements(std::move(in_statements))
{
    // Before execution only the first statement's columns are announced; for an insert, a delete
    // or a wait m_prepareColumns is left as it was.
    const SampleStatement& first = m_statements.front();
    if (SampleStatement::SELECT_TABLE == first.m_kind)
    {
        m_prepareColumns = SampleColumnsOf(*first.m_table);
    }
    else if (SampleStatement::SELECT_LITERALS == first.m_kind)
    {
        m_prepareColumns = first.m_literals;
    }
    // Results are made by each execution.
    m_results.emplace();
}

void SampleQueryExecutor::CancelExecute()
{
    TestQueryExecutor::CancelExecute();
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    // Set under the mutex, so the change cannot fall between the waiter's test of the flag and its
    // going to sleep, where the notification would be lost.
    m_isCanceled = true;
    m_cancelChanged.notify_all();
}

void SampleQueryExecutor::ClearCancel()
{
    TestQueryExecutor::ClearCancel();
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    // A cancel that came before this call no longer ends a later wait.
    m_isCanceled = false;
}

void SampleQueryExecutor::WaitForCancel()
{
    {
        // The inner block releases the mutex before the exception is thrown.
        std::unique_lock<std::mutex> lock(m_cancelMutex);
        ++TestDriverScript::s_waitingForCancel;
        // Testing the flag covers both a cancel that came earlier, which ends the wait at once,
        // and wakeups without a cancel, which go back to waiting.
        m_cancelChanged.wait(lock, [this] { return m_isCanceled; });
        // The cancel is used up here, so a later wait does not end because of it.
        m_isCanceled = false;
        --TestDriverScript::s_waitingForCancel;
    }
    TAVROTHROW(Tavro::DSI::OperationCanceledException(Tavro::Support::ODBC_ERROR, tavro_wstring(L"OperationCanceled")));
}

void SampleQueryExecutor::PushParamData(uint64_t in_parameterSet, Tavro::DSI::IParameterSource* in_source)
{
    const Value piece = Read(*in_source);
    // The first piece creates an entry that starts out as NULL, and is therefore stored whole,
    // together with its type and encoding. Later pieces add only their bytes: "ab" and then "cd"
    // give "abcd". A NULL piece discards what was gathered so far.
    Value& value = m_pushed[{in_parameterSet, in_source->GetParameterNumber()}];
    if (piece.m_isNull || value.m_isNull)
    {
        value = piece;
        return;
    }
    value.m_bytes += piece.m_bytes;
}

void SampleQueryExecutor::Execute(Tavro::Support::IWarningListener* in_listener,
                                  Tavro::DSI::IParameterSetIter* in_inputs, Tavro::DSI::IParameterSetIter* in_outputs,
                                  Tavro::DSI::IParameterSetStatusSet* in_statuses)
{
    // Collected locally, so m_results is replaced only once every statement has run. If one
    // throws, no new results are stored, but rows that earlier statements put into the sink or
    // removed from it are not restored.
    std::vector<TestResultEntry> results;
    try
    {
        for (const SampleStatement& statement : m_statements)
        {
            results.push_back(Run(statement, *in_listener, *in_inputs, *in_outputs, *in_statuses));
        }
    }
    catch (...)
    {
        // Dropped on failure as well as on success, so that values sent for this execution cannot
        // turn up in the next one.
        m_pushed.clear();
        throw;
    }
    m_pushed.clear();
    // With parameters, InsertParameterSets has already set a status for each set it walked.
    if (0 == GetNumParams())
    {
        // The one set of a statement without parameters went through.
        for (uint64_t set = 1; set <= in_statuses->GetStatusSetCount(); ++set)
        {
            in_statuses->SetStatus(set, Tavro::DSI::DSI_PARAMSET_SUCCESS);
        }
    }
    m_results = std::move(results);
    // The base hands the results out.
    TestQueryExecutor::Execute(in_listener, in_inputs, in_outputs, in_statuses);
}

TestResultEntry SampleQueryExecutor::Run(const SampleStatement& in_statement,
                                         Tavro::Support::IWarningListener& in_listener,
                                         Tavro::DSI::IParameterSetIter& in_inputs,
                                         Tavro::DSI::IParameterSetIter& in_outputs,
                                         Tavro::DSI::IParameterSetStatusSet& in_statuses)
{
    switch (in_statement.m_kind)
    {
    case SampleStatement::SELECT_TABLE:
        return SelectTable(*in_statement.m_table);
    case SampleStatement::SELECT_LITERALS:
        return TestResultEntry::ResultSet(in_statement.m_literals);
    case SampleStatement::INSERT_PARAMETERS:
        return TestResultEntry::RowCount(InsertParameterSets(in_listener, in_inputs, in_outputs, in_statuses));
    case SampleStatement::INSERT_LITERALS:
    {
        std::lock_guard<std::mutex> lock(m_sink.m_mutex);
        // The parser has checked that this row is an integer id followed by a text or NULL body,
        // which is the cell layout the sink uses.
        m_sink.m_rows.push_back(in_statement.m_literals.m_rows.front());
        return TestResultEntry::RowCount(1);
    }
    case SampleStatement::DELETE_SINK:
        return TestResultEntry::RowCount(DeleteSink());
    // WaitForCancel never returns, so this branch needs no result.
    case SampleStatement::WAIT_FOR_CANCEL:
    default:
        WaitForCancel();
    }
}

TestResultEntry SampleQueryExecutor::SelectTable(const SampleTable& in_table)
{
    TestResultScript script = SampleColumnsOf(in_table);
    // Bulk fetching is turned on only if the connection is a TestConnection that asks for it; with
    // another kind of connection the cast gives null and the script keeps its defaults.
    const TestConnection* connection = dynamic_cast<const TestConnection*>(m_connection);
    if (connection && connection->HasSampleBulk())
    {
        script.m_bulkFetchSupported = true;
        script.m_segmentRows = 64;
    }
    if (in_table.m_isSink)
    {
        std::lock_guard<std::mutex> lock(m_sink.m_mutex);
        // Copied under the lock, so the result keeps the rows as they were now, even if another
        // statement inserts or deletes while it is being fetched.
        script.m_rows = m_sink.m_rows;
    }
    else
    {
        // Made once and kept to the end of the process.
        script.m_sharedRows = &SampleFixedRows(in_table);
    }
    return TestResultEntry::ResultSet(std::move(script));
}

uint64_t SampleQueryExecutor::DeleteSink()
{
    std::lock_guard<std::mutex> lock(m_sink.m_mutex);
    // Counted under the same lock as the clearing, so no row can be added between the two and be
    // removed uncounted.
    const uint64_t removed = m_sink.m_rows.size();
    m_sink.m_rows.clear();
    return removed;
}

uint64_t SampleQueryExecutor::InsertParameterSets(Tavro::Support::IWarningListener& in_listener,
                                                  Tavro::DSI::IParameterSetIter& in_inputs,
                                                  Tavro::DSI::IParameterSetIter& in_outputs,
                                                  Tavro::DSI::IParameterSetStatusSet& in_statuses)
{
    uint64_t appended = 0;
    for (;;)
    {
        bool isReadable = true;
        try
        {
            if (!in_inputs.Next())
            {
                break;
            }
        }
        catch (Tavro::Support::ErrorException& e)
        {
            // A set whose input fails is reported and the rest go on.
            in_listener.PostError(e);
            isReadable = false;
        }
        // Read after a failed Next() too, so that the error status goes to the set whose input
        // failed.
        const uint64_t set = in_inputs.GetParameterSetIndex();
        // For an unreadable set the test stops at isReadable, and its parameters are not touched.
        const bool isInserted = isReadable && InsertSet(set, *in_inputs.GetParameterSet(), in_listener);
        appended += isInserted ? 1 : 0;
        in_statuses.SetStatus(set, isInserted ? Tavro::DSI::DSI_PARAMSET_SUCCESS : Tavro::DSI::DSI_PARAMSET_ERROR);
        // Keeps the output sets in step with the inputs, also for refused sets. With three input
        // sets, the outputs are advanced four times in all, counting the call after the loop.
        in_outputs.Next();
    }
    // Once more after the last set, as the output sets expect.
    in_outputs.Next();
    return appended;
}

// Checks and converts the values before taking the sink's lock, so a refused set leaves no trace
// in the sink and the lock is held just for the append.
bool SampleQueryExecutor::InsertSet(uint64_t in_set, Tavro::DSI::IParameterSet& in_parameters,
                                    Tavro::Support::IWarningListener& in_listener)
{
    std::vector<Tavro::DSI::IParameterSource*> sources;
    in_parameters.GetParamSources(sources);
    Value id;
    Value body;
    // Values are matched by parameter number, so the order of the sources does not matter. A
    // parameter without a source stays NULL.
    for (Tavro::DSI::IParameterSource* source : sources)
    {
        (ID_PARAMETER == source->GetParameterNumber() ? id : body) = ValueOf(in_set, *source);
    }
    const int64_t row = static_cast<int64_t>(in_set);
    if (id.m_isNull)
    {
        in_listener.PostError(Tavro::Support::DIAG_INTEGRITY_CONSTRAINT_VIOLATION, Tavro::Support::DSI_ERROR,
                              tavro_wstring(L"SampleNullId"), row, ID_PARAMETER);
        return false;
    }
    int64_t number = 0;
    // An integer type is read from its native bytes, and other types are parsed as text, so the
    // text " 7 " and the integer 7 give the same id. The range test is needed because the sink
    // stores 32 bits: 2147483647 is accepted, 2147483648 is not.
    const bool isInteger = id.m_isInteger ? ReadNativeInteger(id.m_bytes, number) : ParseInteger(TextOf(id), number);
    if (!isInteger || (number < INT32_MIN) || (number > INT32_MAX))
    {
        in_listener.PostError(Tavro::Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, Tavro::Support::DSI_ERROR,
                              tavro_wstring(L"SampleInvalidId"), row, ID_PARAMETER);
        return false;
    }
    // The body is stored as text whatever its type was: an integer 12 becomes "12".
    std::vector<TestCell> cells{TestCell::Of(static_cast<int32_t>(number)),
                                body.m_isNull ? TestCell::Null() : TestCell::Bytes(TextOf(body))};
    std::lock_guard<std::mutex> lock(m_sink.m_mutex);
    m_sink.m_rows.push_back(std::move(cells));
    return true;
}

SampleQueryExecutor::Value SampleQueryExecutor::ValueOf(uint64_t in_set, Tavro::DSI::IParameterSource& in_source) const
{
    if (!in_source.IsPushedValue())
    {
        return Read(in_source);
    }
    const auto found = m_pushed.find({in_set, in_source.GetParameterNumber()});
    // A value announced as pushed for which no piece arrived counts as NULL, as that is how a new
    // Value starts.
    return (m_pushed.end() == found) ? Value() : found->second;
}

SampleQueryExecutor::Value SampleQueryExecutor::Read(Tavro::DSI::IParameterSource& in_source)
{
    Value value;
    // A default value is treated like NULL, so a set that leaves its id to the default is refused.
    if (in_source.IsNull() || in_source.IsInputDefaultValue())
    {
        return value;
    }
    const Tavro::Support::SqlTypeMetadata* type = in_source.GetInputSqlData()->GetMetadata();
    uint32_t length = 0;
    // The call also fills in length, which the copy below depends on. The bytes are copied, so the
    // Value does not rely on the source's buffer afterwards.
    const void* data = in_source.GetInputData(length);
    value.m_isNull = false;
    value.m_bytes.assign(static_cast<const char*>(data), length);
    value.m_isInteger = type->IsIntegerType();
    value.m_isBinary = type->IsBinaryType();
    value.m_encoding = type->GetEncoding();
    return value;
}

std::string SampleQueryExecutor::TextOf(const Value& in_value)
{
    int64_t number = 0;
    // An integer that is not 1, 2, 4 or 8 bytes long cannot be read here and goes on to the text
    // handling below.
    if (in_value.m_isInteger && ReadNativeInteger(in_value.m_bytes, number))
    {
        return std::to_string(number);
    }
    // Binary data is passed through byte for byte, without a check that it is valid UTF-8.
    if (in_value.m_isBinary || (Tavro::Support::ENC_UTF_8 == in_value.m_encoding))
    {
        return in_value.m_bytes;
    }
    return tavro_wstring(in_value.m_bytes.data(), static_cast<int32_t>(in_value.m_bytes.size()), in_value.m_encoding)
        .GetAsUTF8();
}

} // namespace FerrowTest
