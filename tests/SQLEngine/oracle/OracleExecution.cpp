/*
 * Hands an executor one set of input values, an empty output set and a single status, then turns a
 * reported failure into an exception. OneSet and NoOutputs each act as both the iterator and the
 * set it yields, so GetParameterSet returns the object itself. Errors posted during execution are
 * kept by the listener, and ExecuteOnce looks there before it looks at the status, so a specific
 * error wins over the general one. The sets and the status live for one call, whereas the listener
 * lives as long as its thread.
 */
#include "OracleExecution.h"

#include "ETree/parameter_sources_testing.h"
#include "QuietWarningListener.h"

#include "DSI/IParameterSet.h"
#include "DSI/IParameterSetIter.h"
#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IQueryExecutor.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/tavro_wstring.h"

#include <sqlext.h>

#include <memory>
#include <optional>

namespace FerrowTest {

namespace {

using BindingTesting::ScriptedSource;
using Tavro::Support::AutoPtr;

// The one set of parameters the statement runs with.
class OneSet : public Tavro::DSI::IParameterSetIter, public Tavro::DSI::IParameterSet
{
public:
    explicit OneSet(const std::vector<OracleValue>& in_values)
    {
        // Parameter numbers start at 1.
        uint16_t number = 1;
        for (const OracleValue& value : in_values)
        {
            m_sources.push_back(Source(number++, value));
        }
    }

    // True for the first call alone. That call also moves the position to 1, so
    // GetParameterSetIndex reports 1 while the set is in use.
    bool Next() override { return 0 == m_position++; }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return this; }
    uint64_t GetParameterSetIndex() override { return m_position; }
    uint64_t GetParameterSetCount() override { return 1; }
    bool IsEmpty() override { return false; }

    // The pointers stay owned by this object and are valid only as long as it lives.
    void GetParamSources(std::vector<Tavro::DSI::IParameterSource*>& out_sources) override
    {
        out_sources.clear();
        for (const std::unique_ptr<ScriptedSource>& source : m_sources)
        {
            out_sources.push_back(source.get());
        }
    }
    uint16_t GetTotalNumParams() override { return static_cast<uint16_t>(m_sources.size()); }

private:
    static std::unique_ptr<ScriptedSource> Source(uint16_t in_number, const OracleValue& in_value)
    {
        switch (in_value.m_kind)
        {
        case OracleValue::INTEGER:
        {
            auto source = std::make_unique<ScriptedSource>(in_number, Tavro::DSI::DSI_PARAM_INPUT, SQL_INTEGER);
            // Narrowed to 32 bits to match SQL_INTEGER, so a value outside that range would not
            // arrive unchanged.
            source->Value(static_cast<int32_t>(in_value.m_integer));
            return source;
        }
        case OracleValue::REAL:
        {
            auto source = std::make_unique<ScriptedSource>(in_number, Tavro::DSI::DSI_PARAM_INPUT, SQL_DOUBLE);
            source->Value(in_value.m_real);
            return source;
        }
        // Text is built after the switch, so the function returns a source on every path.
        case OracleValue::TEXT:
            break;
        }
        auto source = std::make_unique<ScriptedSource>(in_number, Tavro::DSI::DSI_PARAM_INPUT, SQL_VARCHAR);
        // Only the text's own bytes are bound, with no terminator added.
        source->m_bytes.assign(in_value.m_text.begin(), in_value.m_text.end());
        return source;
    }

    std::vector<std::unique_ptr<ScriptedSource>> m_sources;
    uint64_t m_position = 0;
};

// Yields one set without parameters, matching the one input set in number, so the executor gets a
// real object rather than a null pointer.
class NoOutputs : public Tavro::DSI::IParameterSetIter, public Tavro::DSI::IParameterSet
{
public:
    bool Next() override { return 0 == m_position++; }
    Tavro::DSI::IParameterSet* GetParameterSet() override { return this; }
    uint64_t GetParameterSetIndex() override { return m_position; }
    uint64_t GetParameterSetCount() override { return 1; }
    bool IsEmpty() override { return false; }
    void GetParamSources(std::vector<Tavro::DSI::IParameterSource*>& out_sources) override { out_sources.clear(); }
    uint16_t GetTotalNumParams() override { return 0; }

private:
    uint64_t m_position = 0;
};

// The set number is ignored and the last status written wins. It starts as unused, so an executor
// that never sets it is not taken to have failed.
class OneStatus : public Tavro::DSI::IParameterSetStatusSet
{
public:
    Tavro::DSI::DSIParamSetStatus GetStatus(uint64_t) override { return m_status; }
    void SetStatus(uint64_t, Tavro::DSI::DSIParamSetStatus in_status) override { m_status = in_status; }
    uint64_t GetStatusSetCount() const override { return 1; }
    bool IsEmpty() override { return false; }

private:
    Tavro::DSI::DSIParamSetStatus m_status = Tavro::DSI::DSI_PARAMSET_UNUSED;
};

// Keeps the first error posted: a failed set reports its error this way
// instead of raising it.
class FirstErrorListener : public QuietWarningListener
{
public:
    void PostError(ErrorException& in_exception) override
    {
        // Later errors are dropped, as they may only follow from the first. The exception is
        // copied, so it outlives the caller's reference.
        if (!m_error)
        {
            m_error.emplace(in_exception);
        }
    }
    void PostError(Tavro::Support::DiagState in_state, int32_t in_component,
                   const Tavro::Support::tavro_wstring& in_key,
                   const std::vector<Tavro::Support::tavro_wstring>& in_parameters, int64_t, int32_t) override
    {
        // The other overloads build an exception and pass it to the first one, which keeps the
        // first-error rule in one place. The two trailing numbers are dropped.
        ErrorException error(in_state, in_component, in_key, in_parameters);
        PostError(error);
    }
    void PostError(Tavro::Support::DiagState in_state, int32_t in_component,
                   const Tavro::Support::tavro_wstring& in_key, int64_t, int32_t) override
    {
        ErrorException error(in_state, in_component, in_key);
        PostError(error);
    }
    void PostPreformattedError(Tavro::Support::DiagState in_state, int32_t in_code,
                               const Tavro::Support::tavro_wstring& in_text, int64_t, int32_t) override
    {
        // The finished text goes where the others pass a message key.
        ErrorException error(in_state, in_code, in_text);
        PostError(error);
    }
    using QuietWarningListener::PostError;
    using QuietWarningListener::PostPreformattedError;

    std::optional<ErrorException> m_error;
};

} // namespace

void ExecuteOnce(Tavro::DSI::IQueryExecutor& io_executor, const std::vector<OracleValue>& in_parameters)
{
    OneSet inputs(in_parameters);
    NoOutputs outputs;
    OneStatus status;
    // The executor keeps the listener for the conversions made while the
    // rows are read, after Execute returns, as a statement's lives on.
    static thread_local FirstErrorListener warnings;
    // The listener is shared by all calls on this thread, so an error left from an earlier
    // statement, or posted while its rows were read, would otherwise be raised here.
    warnings.m_error.reset();
    io_executor.Execute(&warnings, &inputs, &outputs, &status);
    if (warnings.m_error)
    {
        throw *warnings.m_error;
    }
    // Reached only when no error was posted, so a failed set cannot pass for a success.
    if (Tavro::DSI::DSI_PARAMSET_ERROR == status.GetStatus(1))
    {
        throw ErrorException(Tavro::Support::DIAG_GENERAL_ERROR, 0, Tavro::Support::tavro_wstring("SetFailed"));
    }
}

} // namespace FerrowTest
