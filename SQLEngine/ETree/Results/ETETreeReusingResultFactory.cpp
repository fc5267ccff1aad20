#include "SQLEngine/ETree/Results/ETETreeReusingResultFactory.h"

#include "DSI/IParameterSource.h"
#include "SQLEngine/AEOptimizer/AETavroOptimizer.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Statement/AEModifiedRows.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtQueryExecutor.h"
#include "SQLEngine/ETree/ETTreeLog.h"
#include "SQLEngine/ETree/Results/ETModifiedRowsResultFactory.h"
#include "SQLEngine/ETree/Results/ETRowCountResultFactory.h"
#include "SQLEngine/ETree/Statement/ETModifiedRowsStatement.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"
#include "SQLEngine/ETree/Statement/ETStatement.h"
#include "SQLEngine/ETree/Value/ETParameterData.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <set>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Results/ETETreeReusingResultFactory";

// Marks parameters as varying while a tree for several sets is optimized,
// and clears the mark again however the optimization ends.
class VaryingParameters
{
public:
    VaryingParameters(ETResultFactory& io_factory, const std::vector<AEParameter*>& in_parameters, bool in_isVarying)
        : m_factory(io_factory), m_parameters(in_parameters), m_isVarying(in_isVarying)
    {
        if (m_isVarying)
        {
            m_factory.SetParameterVariabilty(m_parameters, true);
        }
    }
    ~VaryingParameters()
    {
        if (m_isVarying)
        {
            m_factory.SetParameterVariabilty(m_parameters, false);
        }
    }

    VaryingParameters(const VaryingParameters&) = delete;
    VaryingParameters& operator=(const VaryingParameters&) = delete;

private:
    ETResultFactory& m_factory;
    const std::vector<AEParameter*>& m_parameters;
    const bool m_isVarying;
};

// The input value of a source that is no default, into the shared data.
void PushInputValue(DSI::IParameterSource& in_source, ETParameterData& io_data, uint16_t in_number,
                    PushedParamDataMap* in_pushedData)
{
    if (in_source.IsPushedValue())
    {
        TAVRO_ASSERT(in_pushedData);
        PushedParamDataMap::const_iterator pushed = in_pushedData->find(in_number);
        TAVRO_ASSERT((in_pushedData->end() != pushed) && !pushed->second.empty());
        const PushedParamData& first = pushed->second.front();
        io_data.SetInputData(first.m_data.Get(), first.m_length);
        return;
    }
    if (in_source.IsNull())
    {
        io_data.SetInputData(nullptr, 0);
        return;
    }
    uint32_t length = 0;
    const void* data = in_source.GetInputData(length);
    io_data.SetInputData(data, length);
}

} // namespace

template <class T>
ETETreeReusingResultFactory<T>::Execution::Execution(ETETreeReusingResultFactory& in_factory,
                                                     uint64_t in_numParamSets,
                                                     DSIExtExecutionContext& in_executionContext)
    : ETResultFactory::Execution(in_factory, in_numParamSets),
      m_reusingFactory(in_factory),
      m_executionContext(in_executionContext),
      m_begun(false)
{
}

template <class T>
ETETreeReusingResultFactory<T>::Execution::~Execution()
{
    EndExecutionQuietly();
}

template <class T>
void ETETreeReusingResultFactory<T>::Execution::EndExecutionQuietly() noexcept
{
    try
    {
        EndExecution();
    }
    catch (...)
    {
        // Nobody is left to be told: the execution was dropped.
        m_begun = false;
        if (tavro_trace_on())
        {
            tavro_trace(1, "~Execution", __FILE__, __LINE__, "Exception");
        }
    }
}

template <class T>
void ETETreeReusingResultFactory<T>::Execution::ExecuteCurrentParameterSet(
    uint64_t in_paramSet, const std::vector<DSI::IParameterSource*>& in_inputs,
    const std::vector<DSI::IParameterSource*>& in_outputs, PushedParamDataMap* in_pushedData)
{
    TAVRO_ASSERT(0 != in_paramSet);
    if (in_paramSet > GetNumParamSets())
    {
        SETHROW_INVALID_OPR_IN("ExecuteCurrentParameterSet", SOURCE);
    }
    m_reusingFactory.GetExecutorContext().CountExecution();
    if (nullptr != m_reusingFactory.m_materializedStmt)
    {
        m_reusingFactory.UpdateETParameters(in_inputs, in_pushedData);
    }
    else
    {
        m_reusingFactory.MaterializeETree(in_inputs, in_outputs, in_pushedData);
    }
    TAVRO_ASSERT(m_reusingFactory.m_materializedStmt);
    if (!m_begun)
    {
        DoBeginExecution();
        m_begun = true;
    }
    DoExecuteCurrentParameterSet(in_paramSet - 1);
}

template <class T>
void ETETreeReusingResultFactory<T>::Execution::EndExecution()
{
    if (m_begun)
    {
        // Cleared first: an end that fails is not tried again.
        m_begun = false;
        m_reusingFactory.DoEndExecution(*this);
    }
}

template <class T>
ETETreeReusingResultFactory<T>::ETETreeReusingResultFactory(AEStatementType& in_statement,
                                                            DSIExtExecutorContext& in_executorContext,
                                                            bool in_cumulativeRowCounts,
                                                            bool in_oneResultForAllParamSets)
    : ETResultFactory(in_executorContext, in_cumulativeRowCounts, in_oneResultForAllParamSets),
      m_statement(in_statement),
      m_materializedStmt(nullptr)
{
}

template <class T>
ETETreeReusingResultFactory<T>::~ETETreeReusingResultFactory()
{
    // The tree may refer to the clone.
    m_materializedStmt = nullptr;
    m_materializedTree = Support::SharedPtr<ETStatement>();
}

template <class T>
Support::tavro_wstring ETETreeReusingResultFactory<T>::GetETreeLog()
{
    if (nullptr == m_materializedStmt)
    {
        SETHROW_INVALID_OPR_IN("GetETreeLog", SOURCE);
    }
    return ETTreeLog::DumpToString(m_materializedStmt);
}

template <class T>
Support::AutoPtr<ETResultFactory::Execution>
ETETreeReusingResultFactory<T>::Execute(uint64_t in_numParamSets, bool in_haveBindingsChanged,
                                        DSIExtExecutionContext& in_executionContext)
{
    if (0 == in_numParamSets)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    if ((nullptr != m_materializedStmt) &&
        ((in_numParamSets != GetNumParamSets()) || in_haveBindingsChanged ||
         (HasParameters() && (1 == GetNumParamSets()))))
    {
        DiscardETree();
    }
    SetNumParamSets(in_numParamSets);
    return DoExecute(in_numParamSets, in_executionContext);
}

template <class T>
void ETETreeReusingResultFactory<T>::MaterializeETree(const std::vector<DSI::IParameterSource*>& in_inputs,
                                                      const std::vector<DSI::IParameterSource*>& in_outputs,
                                                      PushedParamDataMap* in_pushedData)
{
    UpdateParameters(in_inputs, in_outputs, in_pushedData, true, HasExecutedBefore(), &m_statement);
    m_statement.Reset();
    std::vector<AEParameter*> followed;
    AEStatement* target = ChooseTarget(followed);
    OptimizeAndMaterialize(*target, followed);
    TakeParameterDatas(*target);
    LogETree(m_materializedStmt);
    SetExecutedBefore();
}

template <class T>
AEStatement* ETETreeReusingResultFactory<T>::ChooseTarget(std::vector<AEParameter*>& out_followed)
{
    const std::vector<AEParameter*>& parameters = GetExecutorContext().GetDataEngineContext()->GetNonDefaultParameters();
    // A prepared statement with parameters stays unoptimized for the
    // rebuilds of later executions.
    if (IsDirectExecute() || !HasParameters())
    {
        out_followed = parameters;
        return &m_statement;
    }
    m_clonedStatement = CloneNode<AEStatement>(m_statement);
    std::set<uint16_t> indexes;
    for (const AEParameter* parameter : parameters)
    {
        indexes.insert(parameter->GetIndex());
    }
    out_followed.reserve(indexes.size());
    AETreeWalker walker(m_clonedStatement.Get());
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_VX_PARAMETER != node->GetNodeType())
        {
            continue;
        }
        AEParameter* parameter = node->GetAsValueExpr()->GetAsParameter();
        if (indexes.count(parameter->GetIndex()))
        {
            out_followed.push_back(parameter);
        }
    }
    return m_clonedStatement.Get();
}

template <class T>
void ETETreeReusingResultFactory<T>::OptimizeAndMaterialize(AEStatement& io_target,
                                                            const std::vector<AEParameter*>& in_followed)
{
    const uint64_t numParamSets = GetNumParamSets();
    {
        VaryingParameters varying(*this, in_followed, 1 < numParamSets);
        SetDataNeededAll(&io_target);
        AETavroOptimizer optimizer(&GetExecutorContext(), numParamSets);
        optimizer.Optimize(&io_target);
    }
    io_target.Validate();
    SetDataNeededAll(&io_target);
    Support::AutoPtr<ETMaterializer> materializer = GetExecutorContext().GetExecutor()->CreateMaterializer();
    Support::SharedPtr<ETStatement> tree = materializer->Materialize(&io_target);
    TAVRO_ASSERT(!tree.IsNull());
    ETStatementType* statement = ETETreeReusingTraits<T>::Take(*tree);
    m_materializedTree = std::move(tree);
    m_materializedStmt = statement;
}

template <class T>
void ETETreeReusingResultFactory<T>::TakeParameterDatas(AEStatement& in_target)
{
    TAVRO_ASSERT(m_parameterDatas.empty());
    const AEStatement::ParameterDatas& datas = in_target.GetParameterDatas();
    if (datas.empty())
    {
        return;
    }
    const uint16_t highest = datas.rbegin()->first;
    m_parameterDatas.assign(highest, nullptr);
    for (const auto& entry : datas)
    {
        TAVRO_ASSERT((1 <= entry.first) && (entry.first <= highest));
        TAVRO_ASSERT(!entry.second.IsNull());
        m_parameterDatas[entry.first - 1] = entry.second.Get();
    }
}

template <class T>
void ETETreeReusingResultFactory<T>::UpdateETParameters(const std::vector<DSI::IParameterSource*>& in_inputs,
                                                        PushedParamDataMap* in_pushedData)
{
    TAVRO_ASSERT(m_materializedStmt);
    for (DSI::IParameterSource* source : in_inputs)
    {
        TAVRO_ASSERT(source);
        const uint16_t number = source->GetParameterNumber();
        // The tree needs no value for a number it does not read.
        if ((0 == number) || (number > m_parameterDatas.size()) || (nullptr == m_parameterDatas[number - 1]))
        {
            continue;
        }
        ETParameterData& data = *m_parameterDatas[number - 1];
        if (source->IsInputDefaultValue())
        {
            data.SetIsDefaultValue(true);
            continue;
        }
        PushInputValue(*source, data, number, in_pushedData);
    }
}

template <class T>
void ETETreeReusingResultFactory<T>::DiscardETree()
{
    m_materializedStmt = nullptr;
    m_materializedTree = Support::SharedPtr<ETStatement>();
    m_parameterDatas.clear();
    // The prepared statement's nodes may still point into the tree.
    m_statement.Reset();
    m_clonedStatement.Attach(nullptr);
}

template class ETETreeReusingResultFactory<ETRowCountResultFactory>;
template class ETETreeReusingResultFactory<ETModifiedRowsResultFactory>;

} // namespace SQLEngine
} // namespace Tavro
