/*
 * Runs a prepared statement and feeds it the parameter data that the application pushes.
 * PrepareResults builds the result factory and must come before Execute, which creates a
 * DSIExtExecutionContext and lets it run. In mode 0 the data is pushed first, into
 * m_parameterCache, then joined by FinalizePushedParamData, and Execute runs to the end. In mode 1
 * Execute may stop at a set that needs data; the caller then alternates between
 * GetNextPushedParamRequested and PushParamData until the former returns false.
 */
#include "SQLEngine/DSIExtQueryExecutor.h"

#include "DSI/IColumns.h"
#include "DSI/IParameterManager.h"
#include "DSI/IParameterSource.h"
#include "DSI/MemoryManager.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Statement/AEStatements.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutionContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtOperationHandlerFactory.h"
#include "SQLEngine/DSIExtPassdownInformation.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/ETree/Results/ETResultFactory.h"
#include "SQLEngine/ETree/Results/ETResults.h"
#include "SQLEngine/Materializer/ETTavroMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/AttributeData.h"
#include "Support/CriticalSectionLock.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace Tavro {
namespace SQLEngine {

using Support::AutoArrayPtr;
using Support::AutoPtr;
using Support::CriticalSectionLock;

namespace {

// The most non-default parameters a statement may have: ODBC numbers them
// with 16 bits.
const size_t MAX_PARAMETERS = std::numeric_limits<uint16_t>::max();

// A missing property counts as off, which selects mode 0.
bool IsPushDuringExecuteOn(DSIExtDataEngineContext& in_context)
{
    const Support::AttributeData* value = in_context.GetProperty(DSIEXT_ENGINE_PUSH_PARAMS_DURING_EXECUTE);
    return (nullptr != value) && (L"Y" == *value->GetWStringValue());
}

// Caps the length where a plain cast would wrap: 5,000,000,000 becomes 4,294,967,295 and not
// 705,032,704.
uint32_t ClampedLength(uint64_t in_length)
{
    const uint64_t largest = std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(in_length > largest ? largest : in_length);
}

// One parameter's pieces become one: checked piece by piece (type before
// length), then copied in order into one allocation.
void JoinPieces(std::vector<PushedParamData>& io_pieces, const Support::SqlDataTypeUtilities& in_typeUtilities)
{
    if (io_pieces.empty())
    {
        SETHROW(SE_ERR_INVALID_PUSHED_PARAM_CONVERSION);
    }
    // A single piece stays as it was pushed, so fixed-size types are accepted here. It also means
    // that joining the same data twice changes nothing.
    if (1 == io_pieces.size())
    {
        return;
    }
    const int16_t sqlType = io_pieces.front().m_sqlType;
    uint64_t total = 0;
    // Pieces without data add no bytes to the joined value.
    uint64_t bytes = 0;
    for (const PushedParamData& piece : io_pieces)
    {
        if (piece.m_sqlType != sqlType)
        {
            SETHROW(SE_ERR_INVALID_PUSHED_PARAM_CONVERSION);
        }
        if (!in_typeUtilities.IsCharacterOrBinaryType(sqlType))
        {
            SETHROW(SE_ERR_CANT_PUSH_FIXED_IN_PARTS);
        }
        // The sum has 64 bits, so it cannot wrap before it is tested against the 32 bits that the
        // joined length must fit.
        total += piece.m_length;
        if (total > std::numeric_limits<uint32_t>::max())
        {
            SETHROW(SE_ERR_PUSHED_PARAM_DATA_TOO_LARGE);
        }
        bytes += piece.m_data.IsNull() ? 0 : piece.m_length;
    }
    // Not zero-filled: every byte is written below.
    AutoArrayPtr<unsigned char> joined(new unsigned char[static_cast<size_t>(bytes)], static_cast<size_t>(bytes));
    size_t offset = 0;
    // Pieces of 3 and 5 bytes are copied to offsets 0 and 3 and leave the offset at 8, which
    // becomes the joined length.
    for (const PushedParamData& piece : io_pieces)
    {
        if (!piece.m_data.IsNull() && (0 < piece.m_length))
        {
            std::memcpy(joined.Get() + offset, piece.m_data.Get(), piece.m_length);
            offset += piece.m_length;
        }
    }
    PushedParamData whole;
    whole.m_sqlType = sqlType;
    whole.m_length = static_cast<uint32_t>(offset);
    whole.m_data = std::move(joined);
    io_pieces.clear();
    io_pieces.push_back(std::move(whole));
}

} // namespace

DSIExtQueryExecutor::DSIExtQueryExecutor()
    : m_log(nullptr), m_waitingParamSet(0), m_paramCount(-1), m_pushedParamMode(0), m_isExecuted(false)
{
}

DSIExtQueryExecutor::DSIExtQueryExecutor(AutoPtr<AEStatements> in_statements,
                                         Support::SharedPtr<DSIExtDataEngineContext> in_dataEngineContext,
                                         Support::ILogger* in_log)
    : m_statements(std::move(in_statements)),
      m_log(in_log),
      m_waitingParamSet(0),
      m_paramCount(-1),
      m_pushedParamMode(0),
      m_isExecuted(false)
{
    if (in_dataEngineContext.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
    m_executorContext.Attach(new DSIExtExecutorContext(in_dataEngineContext, this));
    // The property is read once, here, so a later change to it does not switch the mode of this
    // executor.
    m_pushedParamMode = IsPushDuringExecuteOn(*in_dataEngineContext) ? 1 : 0;
    if (m_statements.IsNull() || (0 == m_statements->GetCount()))
    {
        SETHROW_INVALID_ARG();
    }
    DSIExtSqlDataEngine* dataEngine = in_dataEngineContext->GetDataEngine();
    m_operationHandlerFactory = dataEngine->CreateOperationHandlerFactory();
    m_passdownInformation = dataEngine->CreatePassdownInformation();
    // The executor context gets plain pointers, while this object holds on to the factory and the
    // passdown information.
    m_executorContext->SetOperationHandlerFactory(m_operationHandlerFactory.Get());
    m_executorContext->SetPassdownInformation(m_passdownInformation.Get());
}

DSIExtQueryExecutor::~DSIExtQueryExecutor()
{
    // The execution context holds a cache reference and the factory's
    // execution: it goes before the cache and the factory.
    m_streamingPushedData.clear();
    m_executionContext.Attach(nullptr);
    m_results.Attach(nullptr);
}

// Accepts exactly one statement, although the constructor takes more. The parameter count is
// checked before the factory is built, so a statement with more than 65,535 parameters already
// fails at prepare.
void DSIExtQueryExecutor::PrepareResults()
{
    if (1 != m_statements->GetCount())
    {
        SETHROW_INVALID_ARG();
    }
    const size_t parameters = m_executorContext->GetDataEngineContext()->GetNonDefaultParameters().size();
    if (parameters > MAX_PARAMETERS)
    {
        SETHROW(SE_ERR_INVALID_NUM_PARAMS, std::to_string(parameters));
    }
    m_resultFactory = CreateResultFactory(*m_statements->GetStatement(0));
    m_prepareMetadata = m_resultFactory->GetMetadataForPrepare();
}

// Does not wait for the execution to stop. It sets the flag, which the execution context reads
// before it starts another set, and notifies the memory manager if there is one.
void DSIExtQueryExecutor::CancelExecute()
{
    CriticalSectionLock lock(m_cancelLock);
    m_executorContext->SetIsCanceled(true);
    DSI::MemoryManager* memoryManager = DSI::MemoryManager::GetInstance();
    if (nullptr != memoryManager)
    {
        memoryManager->NotifyCancellation();
    }
    // A running execution holds a reference to the cache, which turns this into a pending clear.
    // Mode 1 does not use the cache, and its m_streamingPushedData is left alone because no lock
    // guards it.
    if (0 == m_pushedParamMode)
    {
        m_parameterCache.ClearCache();
    }
}

// Also throws away the results and an unfinished execution. The inner block ends the lock first,
// because destroying the execution context may call into the data engine.
void DSIExtQueryExecutor::ClearCancel()
{
    {
        CriticalSectionLock lock(m_cancelLock);
        m_executorContext->SetIsCanceled(false);
    }
    ReleaseExecution();
}

DSI::IColumns* DSIExtQueryExecutor::GetPrepareMetadata()
{
    return m_prepareMetadata.Get();
}

// Describes the non-default parameters from the statement's metadata, so the manager knows their
// types before values are bound.
void DSIExtQueryExecutor::PopulateParameters(DSI::IParameterManager* in_parameterManager)
{
    if (nullptr == in_parameterManager)
    {
        SETHROW_INVALID_ARG();
    }
    for (AEParameter* parameter : m_executorContext->GetDataEngineContext()->GetNonDefaultParameters())
    {
        Support::SqlTypeMetadata* type = parameter->GetMetadata();
        DSI::IParameterSource* source = in_parameterManager->RegisterParameter(parameter->GetIndex());
        source->SetSQLType(type->GetSqlType());
        source->SetUnsigned(type->IsUnsigned());
        source->SetParameterType(parameter->GetParameterType());
        source->SetLength(ClampedLength(type->GetLengthOrIntervalPrecision()));
        source->SetPrecision(type->GetPrecision());
        source->SetScale(type->GetScale());
        source->SetNullable(parameter->GetNullable());
    }
}

// Copies the bytes, so the piece does not depend on the source's buffer afterwards. Repeated calls
// for one parameter add pieces in call order. Null data leaves m_data null, while data of length 0
// gets an empty allocation, which keeps the two apart.
void DSIExtQueryExecutor::PushParamData(uint64_t in_parameterSet, DSI::IParameterSource* in_source)
{
    if (nullptr == in_source)
    {
        SETHROW_INVALID_ARG();
    }
    PushedParamData piece;
    piece.m_sqlType = in_source->GetSqlType();
    uint32_t length = 0;
    const void* data = in_source->GetInputData(length);
    if (nullptr != data)
    {
        piece.m_length = length;
        piece.m_data = AutoArrayPtr<unsigned char>(new unsigned char[length], length);
        if (0 < length)
        {
            std::memcpy(piece.m_data.Get(), data, length);
        }
    }
    const uint16_t parameter = in_source->GetParameterNumber();
    // In mode 1 a single set waits at a time, so the parameter number is enough as a key and
    // in_parameterSet is not used.
    if (1 == m_pushedParamMode)
    {
        m_streamingPushedData[parameter].push_back(std::move(piece));
        return;
    }
    const DSIExtParameterCacheManager::ParameterCacheReference reference = GetParameterCacheReference();
    // The set number has to count from 1, because the execution context looks the data up under
    // its own current set number.
    reference.GetParameterCache()[in_parameterSet][parameter].push_back(std::move(piece));
}

// In mode 0 this has to run after the last push and before Execute, which hands the cached pieces
// on without joining them. In mode 1 GetNextPushedParamRequested joins the data itself before it
// resumes a set.
void DSIExtQueryExecutor::FinalizePushedParamData()
{
    if (1 == m_pushedParamMode)
    {
        FinalizeStreamingPushedData();
        return;
    }
    const DSIExtParameterCacheManager::ParameterCacheReference reference = GetParameterCacheReference();
    const Support::SqlDataTypeUtilities& types = *m_executorContext->GetDataEngineContext()->GetSqlDataTypeUtilities();
    for (auto& entry : reference.GetParameterCache())
    {
        FinalizePushedParams(entry.second, types);
    }
}

// In mode 1 this may return without results while a set waits, and GetNextPushedParamRequested
// then carries on. In mode 0 the results of an earlier run must be gone, through ClearCancel or
// GetResults(Result&), because ContinueExecution throws while m_results is held.
void DSIExtQueryExecutor::Execute(Support::IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputSets,
                                  DSI::IParameterSetIter* in_outputSets, DSI::IParameterSetStatusSet* in_statusSet)
{
    if (m_resultFactory.IsNull())
    {
        // PrepareResults has not run.
        SETHROW_INVALID_OPR("Execute");
    }
    std::optional<DSIExtParameterCacheManager::ParameterCacheReference> reference;
    if (1 == m_pushedParamMode)
    {
        // Drops what an earlier run left behind, the cancel flag included. Mode 0 keeps the flag,
        // so a cancel made while data was being pushed makes Execute throw in
        // GetParameterCacheReference.
        ClearCancel();
    }
    else
    {
        // Taken before ClearCache, which would otherwise empty the cache at once. If no other
        // reference exists, the count is 1 here, 2 once the context has its copy, 1 after reset()
        // and 0 when the context is destroyed, which does the clearing.
        reference.emplace(GetParameterCacheReference());
        // Dropped once the execution context lets go of its reference.
        m_parameterCache.ClearCache();
    }
    m_executorContext->SetWarningListener(in_warningListener);
    try
    {
        // The factory runs one execution at a time: the earlier one goes first.
        m_executionContext.Attach(nullptr);
        m_executionContext.Attach(new DSIExtExecutionContext(*m_executorContext, in_inputSets, in_outputSets,
                                                             reference ? &*reference : nullptr, in_statusSet,
                                                             *m_resultFactory, in_warningListener));
        reference.reset();
        ContinueExecution();
        // With a cache no set ever waits, so in mode 0 missing results cannot mean a pause.
        if ((0 == m_pushedParamMode) && m_results.IsNull())
        {
            SETHROW_INVALID_OPR("Execute");
        }
    }
    catch (...)
    {
        m_executionContext.Attach(nullptr);
        throw;
    }
}

// The executor keeps the results, so the pointer is good until they are given away or released.
DSI::IResults* DSIExtQueryExecutor::GetResults()
{
    if (m_results.IsNull())
    {
        SETHROW_INVALID_OPR("GetResults");
    }
    return m_results.Get();
}

// Gives the results away, so a second call throws until another execution has finished.
AutoPtr<DSI::IQueryExecutor::Results> DSIExtQueryExecutor::GetResults(Result& out_result)
{
    if (!m_isExecuted || m_results.IsNull())
    {
        SETHROW_INVALID_OPR("GetResults");
    }
    out_result = RESULT_FROM_PARAMETER_STATUSES;
    return WrapIResults(AutoPtr<DSI::IResults>(m_results.Detach()));
}

uint16_t DSIExtQueryExecutor::GetNumParams()
{
    // -1 means not counted yet. The field has 32 bits, so it can hold that mark as well as the
    // largest count, 65,535.
    if (m_paramCount < 0)
    {
        const size_t parameters = m_executorContext->GetDataEngineContext()->GetNonDefaultParameters().size();
        if (parameters > MAX_PARAMETERS)
        {
            SETHROW(SE_ERR_INVALID_NUM_PARAMS, std::to_string(parameters));
        }
        m_paramCount = static_cast<int32_t>(parameters);
    }
    return static_cast<uint16_t>(m_paramCount);
}

int32_t DSIExtQueryExecutor::GetPushedParamMode()
{
    return m_pushedParamMode;
}

// Reports parameters one at a time from the back of the list. If a set needs 2 and 5, the first
// call reports 5 and the second 2; the third joins the pushed data, runs the set and goes on to
// the next set that needs data, or returns false. Calling again therefore says that all data for
// the last reported parameter has been pushed.
bool DSIExtQueryExecutor::GetNextPushedParamRequested(uint64_t& out_parameterSet, uint16_t& out_parameter)
{
    // Each finished set either asks for the next set's data or ends the
    // execution, so this loops instead of recursing once per set.
    for (;;)
    {
        if (m_isExecuted || m_executionContext.IsNull())
        {
            return false;
        }
        if (0 == m_waitingParamSet)
        {
            // The old data is dropped here and not earlier, because the execution context reads
            // this map through a pointer while the set runs.
            m_streamingPushedData.clear();
            m_waitingParamSet = m_executionContext->GetNextNeededParams(m_neededParams);
            if (0 == m_waitingParamSet)
            {
                return false;
            }
        }
        else
        {
            // The application has pushed the data of the parameter reported last.
            if (!m_neededParams.empty())
            {
                m_neededParams.pop_back();
            }
            if (m_neededParams.empty())
            {
                FinalizeStreamingPushedData();
                // Reset before the execution goes on, so that neither a return nor an exception
                // leaves the finished set marked as waiting.
                m_waitingParamSet = 0;
                m_executionContext->SetPushedParamDataForCurrentParamSet(&m_streamingPushedData);
                ContinueExecution();
                continue;
            }
        }
        out_parameterSet = m_waitingParamSet;
        out_parameter = m_neededParams.back();
        return true;
    }
}

AutoPtr<ETResultFactory> DSIExtQueryExecutor::CreateResultFactory(AEStatement& in_statement)
{
    return ETResultFactory::Create(in_statement, *m_executorContext);
}

AutoPtr<ETMaterializer> DSIExtQueryExecutor::CreateMaterializer()
{
    return AutoPtr<ETMaterializer>(new ETTavroMaterializer(m_executorContext.Get()));
}

// Tests the flag and takes the reference under the lock that CancelExecute holds while it sets the
// flag and clears the cache. A reference is thus either taken before the cancel, and delays the
// clear, or refused.
DSIExtParameterCacheManager::ParameterCacheReference DSIExtQueryExecutor::GetParameterCacheReference()
{
    CriticalSectionLock lock(m_cancelLock);
    if (m_executorContext->IsCanceled().load())
    {
        TAVROTHROW(SESqlEngineException(Support::DIAG_OPER_CANCELED, L"OperationCanceled"));
    }
    return m_parameterCache.GetParameterCacheReference();
}

// Starts or resumes the execution, and throws if there is none or if results are still held. Null
// results leave the context in place for the next round. Real results are stored first, then the
// context is destroyed, which also lets go of its cache reference.
void DSIExtQueryExecutor::ContinueExecution()
{
    if (m_executionContext.IsNull() || !m_results.IsNull())
    {
        SETHROW_INVALID_OPR("ContinueExecution");
    }
    AutoPtr<ETResults> results;
    try
    {
        results = m_executionContext->Execute();
    }
    catch (...)
    {
        // A failed execution cannot go on.
        m_executionContext.Attach(nullptr);
        throw;
    }
    if (results.IsNull())
    {
        return;
    }
    m_results = std::move(results);
    m_executionContext.Attach(nullptr);
    m_isExecuted = true;
}

void DSIExtQueryExecutor::FinalizePushedParams(PushedParamDataMap& io_pushedData,
                                               const Support::SqlDataTypeUtilities& in_typeUtilities)
{
    for (auto& entry : io_pushedData)
    {
        JoinPieces(entry.second, in_typeUtilities);
    }
}

void DSIExtQueryExecutor::FinalizeStreamingPushedData()
{
    FinalizePushedParams(m_streamingPushedData,
                         *m_executorContext->GetDataEngineContext()->GetSqlDataTypeUtilities());
}

// Goes back to the state before Execute but keeps the result factory and the prepare metadata, so
// the statement can run again without PrepareResults. The context goes before the pushed data, to
// which it may still hold a pointer.
void DSIExtQueryExecutor::ReleaseExecution()
{
    m_results.Attach(nullptr);
    m_executionContext.Attach(nullptr);
    m_streamingPushedData.clear();
    m_neededParams.clear();
    m_waitingParamSet = 0;
    m_isExecuted = false;
}

} // namespace SQLEngine
} // namespace Tavro
