// The fixtures of parameter binding and of the tree-reusing factories: a
// parameter source the test sets up, an algebraic statement of a list of
// values that counts its copies, an execution statement that reads its
// parameters' shared data at every set and answers scripted row counts, a
// procedure whose parameters are of every kind, and the statuses of a
// parameter array.
#pragma once

#include "parameter_sources_testing.h"
#include "results_testing.h"

#include "DSI/IParameterSetStatusSet.h"
#include "DSI/IResults.h"
#include "DSI/IColumns.h"
#include "DSI/IParameterSource.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/AENodeListT.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Results/ETResultFactory.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "SQLEngine/ETree/Value/ETParameterData.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

namespace Tavro {
namespace SQLEngine {
class DSIExtExecutionContext;
} // namespace SQLEngine
} // namespace Tavro

namespace BindingTesting {

using namespace ResultsTesting;
using Tavro::DSI::DSIParameterType;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

// What the reading statements of a test did.
struct ReadLog
{
    // Per set, the values of its parameters by number: "1=5 2=D 3=N".
    std::vector<std::string> m_sets;
    size_t m_begins = 0;
    size_t m_ends = 0;
    // The row count of set k (from 0) is m_counts[k % size]; UINT64_MAX
    // stands for an unknown count.
    std::vector<uint64_t> m_counts = {1};
    // Ends raise the engine's division-by-zero error.
    bool m_failEnd = false;
    // The markers of this number are not read by the trees.
    uint16_t m_unread = 0;
};

// The execution statement made of an algebraic one: an execution parameter
// per marker, sharing the statement's parameter data, each read (as a
// 32-bit integer) at every set.
class ReadingStatement : public Tavro::SQLEngine::ETRowCountStatement
{
public:
    ReadingStatement(AEStatement& io_statement, ReadLog& io_log) : m_log(io_log)
    {
        Tavro::SQLEngine::AETreeWalker walker(&io_statement);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (Tavro::SQLEngine::AE_NT_VX_PARAMETER != node->GetNodeType())
            {
                continue;
            }
            AEParameter& marker = *node->GetAsValueExpr()->GetAsParameter();
            if (marker.GetIndex() == m_log.m_unread)
            {
                continue;
            }
            SharedPtr<Tavro::SQLEngine::ETParameter> parameter(
                new Tavro::SQLEngine::ETParameter(io_statement.GetOrCreateParameterData(&marker)));
            marker.SetMaterializedExpr(parameter.Get());
            m_numbers.push_back(marker.GetIndex());
            m_parameters.push_back(parameter);
        }
    }

    void AcceptVisitor(Tavro::SQLEngine::ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
    Tavro::SQLEngine::ETNodeType GetNodeType() const override { return Tavro::SQLEngine::ET_NT_STMT_INSERT; }
    size_t GetChildCount() const override { return 0; }
    Tavro::SQLEngine::ETNode* GetChild(size_t) override { return nullptr; }
    tavro_wstring GetLogString() const override { return tavro_wstring("ReadingStatement"); }
    bool GetRowCount(uint64_t& out_rowCount) override
    {
        out_rowCount = m_log.m_counts[m_set % m_log.m_counts.size()];
        return UINT64_MAX != out_rowCount;
    }

    const std::vector<SharedPtr<Tavro::SQLEngine::ETParameter>>& GetParameters() const { return m_parameters; }

protected:
    void DoBeginExecution(uint64_t) override
    {
        ++m_log.m_begins;
        m_set = UINT64_MAX;
    }
    void DoExecuteCurrentParamSet() override
    {
        ++m_set;
        std::string values;
        for (size_t i = 0; i < m_parameters.size(); ++i)
        {
            values += (values.empty() ? "" : " ") + std::to_string(m_numbers[i]) + "=" + Read(*m_parameters[i]);
        }
        m_log.m_sets.push_back(values);
    }
    void DoEndExecution() override
    {
        ++m_log.m_ends;
        if (m_log.m_failEnd)
        {
            SETHROW(Tavro::SQLEngine::SE_ERR_DIVISION_BY_ZERO);
        }
    }

private:
    static std::string Read(Tavro::SQLEngine::ETParameter& io_parameter)
    {
        if (io_parameter.IsDefaultValue())
        {
            return "D";
        }
        Tavro::SQLEngine::ETDataRequest request(SQL_INTEGER, false);
        io_parameter.RetrieveData(request);
        if (request.GetSqlData()->IsNull())
        {
            return "N";
        }
        int32_t value = 0;
        std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
        return std::to_string(value);
    }

    ReadLog& m_log;
    std::vector<uint16_t> m_numbers;
    std::vector<SharedPtr<Tavro::SQLEngine::ETParameter>> m_parameters;
    uint64_t m_set = UINT64_MAX;
};

// The statuses of the sets of one execution, all successful unless set.
class Statuses : public Tavro::DSI::IParameterSetStatusSet
{
public:
    explicit Statuses(uint64_t in_count) : m_statuses(in_count, Tavro::DSI::DSI_PARAMSET_SUCCESS) {}

    Tavro::DSI::DSIParamSetStatus GetStatus(uint64_t in_index) override { return m_statuses.at(in_index - 1); }
    void SetStatus(uint64_t in_index, Tavro::DSI::DSIParamSetStatus in_status) override
    {
        m_statuses.at(in_index - 1) = in_status;
    }
    uint64_t GetStatusSetCount() const override { return m_statuses.size(); }
    bool IsEmpty() override { return m_statuses.empty(); }

private:
    std::vector<Tavro::DSI::DSIParamSetStatus> m_statuses;
};

// The execution context is not used by these factories; its class comes
// with the executor, so the tests hand over a reference they never use.
inline Tavro::SQLEngine::DSIExtExecutionContext& UnusedExecutionContext()
{
    static int placeholder = 0;
    return *reinterpret_cast<Tavro::SQLEngine::DSIExtExecutionContext*>(&placeholder);
}

// The engine of the binding tests: a procedure "kinds" declaring a return
// value (INTEGER), an input (INTEGER), an output (VARCHAR), an input-output
// parameter with a default (INTEGER), an input with a default (INTEGER) and
// an output with a default (BINARY), whose markers the tests make.
class BindingTest : public ResultsTest
{
protected:
    BindingTest()
    {
        using namespace Tavro::DSI;
        m_catalog->m_procedures.push_back({L"SPARK",
                                           L"default",
                                           L"kinds",
                                           {{L"r", SQL_INTEGER, DSI_PARAM_RETURN_VALUE},
                                            {L"i", SQL_INTEGER, DSI_PARAM_INPUT},
                                            {L"o", SQL_VARCHAR, DSI_PARAM_OUTPUT},
                                            {L"io", SQL_INTEGER, DSI_PARAM_INPUT_OUTPUT, true},
                                            {L"d", SQL_INTEGER, DSI_PARAM_INPUT, true},
                                            {L"od", SQL_BINARY, DSI_PARAM_OUTPUT, true}}});
    }

    enum Declared : size_t
    {
        RETURN_VALUE = 0,
        INPUT = 1,
        OUTPUT = 2,
        INPUT_OUTPUT_WITH_DEFAULT = 3,
        INPUT_WITH_DEFAULT = 4,
        OUTPUT_WITH_DEFAULT = 5
    };

    // Marker number in_index typed as the procedure's declared parameter and
    // registered with the statement; kept by the test.
    AEParameter* Marker(uint16_t in_index, Declared in_declared)
    {
        SharedPtr<AEParameter> marker = PlainMarker(in_index);
        if (m_procedure.IsNull())
        {
            m_procedure = m_engine->OpenProcedure(tavro_wstring(L"SPARK"), tavro_wstring(L"default"),
                                                  tavro_wstring(L"kinds"));
        }
        std::vector<SqlTypeMetadata*> expected;
        for (Tavro::DSI::IParameterMetadata* parameter : *m_procedure->GetParameters())
        {
            expected.push_back(parameter->GetMetadata());
        }
        marker->TypeAsProcedureArgument(in_declared, true, *m_procedure, expected);
        Context().GetDataEngineContext()->AddParameter(marker.Get());
        return marker.Get();
    }

    // An input marker typed INTEGER, registered.
    AEParameter* InputMarker(uint16_t in_index)
    {
        SharedPtr<AEParameter> marker = PlainMarker(in_index);
        marker->SetMetadata(TypeOf(SQL_INTEGER));
        Context().GetDataEngineContext()->AddParameter(marker.Get());
        return marker.Get();
    }

    // A fresh statement: its own engine and context, with no markers.
    void NewStatement()
    {
        m_markers.clear();
        m_procedure = SharedPtr<Tavro::SQLEngine::DSIExtProcedure>();
        m_context.reset();
        m_engine = Engine();
    }

    SharedPtr<AEParameter> PlainMarker(uint16_t in_index)
    {
        m_markers.emplace_back(new AEParameter(in_index, false, Context().GetDataEngineContext()));
        return m_markers.back();
    }

    std::vector<SharedPtr<AEParameter>> m_markers;
    SharedPtr<Tavro::SQLEngine::DSIExtProcedure> m_procedure;
};

} // namespace BindingTesting
