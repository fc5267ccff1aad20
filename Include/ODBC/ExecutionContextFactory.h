// What one execution hands the data store, made lazily: the parameter sets
// of the APD's array, the store of values converted ahead of execution, and
// once every such value has been collected from the application, the
// execution context (status set, input and output iterators).
//
// It also drives data at execution for the execution: which parameter and
// row SQLParamData names next, and where each SQLPutData piece goes. The
// order in which pushed values are asked for differs between the execution
// kinds; an execution supplies it through INeedDataLocator.
//
// How an execution uses it: it makes a PushedParamConverter and this factory
// and calls the converter's Initialize(GetNumParams()). Execute asks
// GetExecutionContext(converter.GetParamValueConverter()): null means
// SQL_NEED_DATA (values converted ahead are collected first); otherwise
// FindNextNeedDataParam(locator) true means SQL_NEED_DATA, false that the data
// store may run with the context's iterators and status set. SQLParamData is
// GetNextNeedDataPtr (found false: complete the execution), SQLPutData is
// PutData. A classic execution's locator is a ClassicNeedDataSearch; a
// streaming one calls StreamingNeedDataSearch::Prepare before the data
// store's Execute, and when its search raises it stops the execution and
// writes the status set's processed count (WriteParamsProcessed).
#pragma once

#include "ODBC/InputParamSetIter.h"
#include "ODBC/OutputParamSetIter.h"
#include "ODBC/ParameterSetStatusSet.h"
#include "ODBC/ParameterSets.h"
#include "ODBC/PreConvertedPushedParameterData.h"
#include "ODBC/PushedParamConverter.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <optional>

namespace Tavro {
namespace DSI {
class IQueryExecutor;
} // namespace DSI

namespace ODBC {

class ParamValueConverter;
class Statement;

/// The objects the data store's Execute receives (after the statement's
/// diagnostics as warning listener), made together.
class ExecutionContext
{
public:
    ExecutionContext(Statement& in_statement, DSI::IQueryExecutor& in_executor, const ParameterSets& in_sets,
                     uint16_t in_numParams, ParamValueConverter& io_converter,
                     PreConvertedPushedParameterData& in_preConverted);

    ExecutionContext(const ExecutionContext&) = delete;
    ExecutionContext& operator=(const ExecutionContext&) = delete;

    ParameterSetStatusSet& GetStatusSet() { return m_statusSet; }
    InputParamSetIter& GetInputIter() { return m_inputIter; }
    OutputParamSetIter& GetOutputIter() { return m_outputIter; }

private:
    // The output iterator refers to the status set: declared first, it is
    // made first and destroyed last.
    ParameterSetStatusSet m_statusSet;
    InputParamSetIter m_inputIter;
    OutputParamSetIter m_outputIter;
};

/// What searching for the next pushed parameter yields.
enum class NeedDataOutcome : int32_t
{
    FOUND = 0,
    // Found, but the data store skipped the row: the value is asked for and
    // converted, not passed on.
    FOUND_DISCARD = 1,
    NONE = 2
};

/// The order in which an execution kind asks for pushed values.
class INeedDataLocator
{
public:
    virtual ~INeedDataLocator() = default;

    /// out_coord receives the application row (from 1, ignored rows counted)
    /// in ParameterSet, and the parameter number.
    virtual NeedDataOutcome LocateNextNeedDataParam(std::optional<PushedParamCoord>& out_coord) = 0;
};

class ExecutionContextFactory
{
public:
    ExecutionContextFactory(Statement& in_statement, DSI::IQueryExecutor& in_executor,
                            PushedParamConverter& in_converter);
    ~ExecutionContextFactory();

    ExecutionContextFactory(const ExecutionContextFactory&) = delete;
    ExecutionContextFactory& operator=(const ExecutionContextFactory&) = delete;

    /// The number of parameters sent, computed once: the executor's count,
    /// or the bound count where DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT allows
    /// a difference.
    uint16_t GetNumParams();

    /// The context, or null while values converted ahead of execution are
    /// still expected from the application (the execution then answers
    /// SQL_NEED_DATA). The first call starts collecting them.
    ExecutionContext* GetExecutionContext(ParamValueConverter& io_converter);

    /// The context when it is built, else null; builds nothing.
    ExecutionContext* GetExistingContext() const { return m_context.Get(); }

    /// Moves collection on after the current value (in_receivedData: the
    /// application sent data for it); true when a further value converted
    /// ahead of execution is expected. Builds the context otherwise.
    bool MoveToNextPushedParamToCache(bool in_receivedData, ParamValueConverter& io_converter);

    /// The APD's parameter sets, made on first use.
    const ParameterSets& GetParameterSets();
    /// Whether any parameter set is to be executed.
    bool HasParameterSetsToExecute();

    /// Made for the parameter count on first use.
    PreConvertedPushedParameterData& GetPreConvertedData();
    bool IsPreConverted(uint16_t in_parameter);

    bool IsCollecting() const { return m_collecting; }

    // Data at execution, for SQLParamData and SQLPutData.

    /// The data pointer bound to the next parameter that needs data, and its
    /// row through SQL_ATTR_PARAMS_PROCESSED_PTR; out_found false (and null)
    /// when none is left and the execution may complete.
    void* GetNextNeedDataPtr(bool& out_found, INeedDataLocator& in_locator);

    /// Whether a pushed parameter needs data; prepares the converter for it.
    bool FindNextNeedDataParam(INeedDataLocator& in_locator);

    /// One SQLPutData piece, under the APD's and then the IPD's lock.
    void PutData(void* in_data, int64_t in_length);

    /// Writes the value through the IPD's SQL_ATTR_PARAMS_PROCESSED_PTR when set.
    void WriteParamsProcessed(uint64_t in_value);

    Statement& GetStatement() const { return m_statement; }
    DSI::IQueryExecutor& GetExecutor() const { return m_executor; }
    PushedParamConverter& GetConverter() const { return m_converter; }

private:
    void BuildContext(ParamValueConverter& io_converter);
    /// The bound value's address on the application row (from 1).
    void* DataPtrOf(uint16_t in_parameter, uint64_t in_row) const;

    Statement& m_statement;
    DSI::IQueryExecutor& m_executor;
    PushedParamConverter& m_converter;
    std::optional<ParameterSets> m_parameterSets;
    std::optional<PreConvertedPushedParameterData> m_preConverted;
    std::optional<ParameterSets::Iterator> m_iterator;
    Support::AutoPtr<ExecutionContext> m_context;
    uint16_t m_currentParameter;
    std::optional<uint16_t> m_numParams;
    bool m_collecting;
    bool m_started;
};

} // namespace ODBC
} // namespace Tavro
