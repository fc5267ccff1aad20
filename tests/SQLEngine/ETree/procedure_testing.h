// The fixtures of procedure calls the engine runs: a driver procedure of
// INTEGER inputs that answers either a result set of its argument values or
// a row count of its first argument, counts its executions and can fail one;
// its result sets, which record what they are asked; and the trees a
// scripted materializer makes of a call.
#pragma once

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/DSIResults.h"
#include "DSI/DSIRowCountResult.h"
#include "DSI/IParameterMetadata.h"
#include "DSI/IResult.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Statement/ETProcedureCall.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace ProcedureTesting {

using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::tavro_wstring;

// An INTEGER input parameter of the procedure.
class InputParameter : public Tavro::DSI::IParameterMetadata
{
public:
    explicit InputParameter(uint16_t in_number) : m_number(in_number) {}

    int32_t GetIntervalPrecision() override { return 0; }
    uint32_t GetLength() override { return 4; }
    tavro_wstring GetName() override { return tavro_wstring("a" + std::to_string(m_number)); }
    int32_t GetNumPrecRadix() override { return 10; }
    Tavro::DSI::DSIParameterType GetParameterType() override { return Tavro::DSI::DSI_PARAM_INPUT; }
    int16_t GetPrecision() override { return 10; }
    int16_t GetScale() override { return 0; }
    Tavro::Support::EncodingType GetEncoding() override { return Tavro::Support::ENC_INVALID; }
    int16_t GetSqlType() override { return SQL_INTEGER; }
    Tavro::DSI::DSINullable IsNullable() override { return Tavro::DSI::DSI_NULLABLE; }
    bool IsUnsigned() override { return false; }
    uint16_t GetParameterNumber() override { return m_number; }
    bool IsCaseSensitive() override { return false; }
    bool IsUnnamed() override { return false; }
    Tavro::Support::SqlTypeMetadata* GetMetadata() const override { return nullptr; }
    bool HasDefaultValue() override { return true; }

private:
    uint16_t m_number;
};

// What the result sets of a procedure were asked, across all of them.
struct ResultLog
{
    std::vector<Tavro::DSI::DSICursorType> m_cursorTypes;
    size_t m_closes = 0;
    std::vector<uint16_t> m_marked;
    std::vector<std::pair<uint16_t, bool>> m_needed;
};

// One INTEGER column "v" over the given rows, a forward cursor.
class RowsResult : public Tavro::DSI::IResult
{
public:
    RowsResult(std::vector<int32_t> in_rows, ResultLog& io_log) : m_rows(std::move(in_rows)), m_log(io_log)
    {
        AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(
            new Tavro::DSI::DSIColumnMetadata(Tavro::DSI::DSIColumnMetadata::GetDefaultCollation()));
        metadata->m_name = tavro_wstring("v");
        metadata->m_label = metadata->m_name;
        metadata->m_unnamed = false;
        m_columns.AddColumn(AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIColumn(
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(SQL_INTEGER),
            std::move(metadata))));
    }

    uint64_t BulkFetch(uint64_t, const std::vector<Tavro::DSI::IBulkProcessor*>&) override { return 0; }
    void CloseCursor() override
    {
        ++m_log.m_closes;
        m_position = -1;
    }
    void SetDataNeeded(uint16_t in_column, bool in_needed) override
    {
        m_log.m_needed.emplace_back(in_column, in_needed);
    }
    bool GetDataNeeded(uint16_t in_column) override { return 0 == in_column; }
    bool RetrieveData(uint16_t, Tavro::Support::SqlData* io_data, int64_t, int64_t) override
    {
        const int32_t value = m_rows.at(static_cast<size_t>(m_position));
        std::memcpy(io_data->GetBuffer(), &value, sizeof(value));
        io_data->SetNull(false);
        return false;
    }
    void MarkCell(uint16_t in_column) override { m_log.m_marked.push_back(in_column); }
    Tavro::DSI::DSIResultType GetResultType() override { return Tavro::DSI::RESULT_SET; }
    bool HasRowCount() override { return true; }
    bool GetRowCount(uint64_t& out_rowCount) override
    {
        out_rowCount = m_rows.size();
        return true;
    }
    Tavro::DSI::IColumns* GetSelectColumns() override { return &m_columns; }
    bool IsBulkFetchSupported(std::set<uint32_t>&) override { return false; }
    void SetCursorType(Tavro::DSI::DSICursorType in_cursorType) override
    {
        m_log.m_cursorTypes.push_back(in_cursorType);
        m_position = -1;
    }
    void SetFetchRowsetSize(uint64_t) override {}
    bool Move(Tavro::DSI::DSIDirection, int64_t) override { return ++m_position < static_cast<int64_t>(m_rows.size()); }

private:
    std::vector<int32_t> m_rows;
    ResultLog& m_log;
    Tavro::DSI::DSIResultSetColumns m_columns;
    int64_t m_position = -1;
};

// A procedure "p" of INTEGER inputs numbered from 0. Each execution reads
// every argument (in the SQL type the materializer recorded for it) and
// answers a new result: a result set of the argument values or a row count
// of the first. Earlier answers stay, so that their readers can go on.
class ScriptedProcedure : public Tavro::SQLEngine::DSIExtProcedure
{
public:
    enum Answer
    {
        RESULT_SET,
        ROW_COUNT,
        // A result set at prepare, nothing after executing.
        NOTHING
    };

    ScriptedProcedure(size_t in_arguments, Answer in_answer)
        : DSIExtProcedure(tavro_wstring(""), tavro_wstring("s"), tavro_wstring("p")), m_answer(in_answer)
    {
        for (uint16_t number = 0; number < in_arguments; ++number)
        {
            m_owned.TakeOwnership(new InputParameter(number));
        }
        m_parameters = m_owned.GetVector();
        AddAnswer(ROW_COUNT == in_answer ? ROW_COUNT : RESULT_SET, {});
    }

    void Execute(std::vector<Tavro::SQLEngine::DSIExtParameterValue>* in_arguments) override
    {
        ++m_executions;
        if (m_executions == m_failingExecution)
        {
            SETHROW(Tavro::SQLEngine::SE_ERR_DIVISION_BY_ZERO);
        }
        std::vector<int32_t> values;
        std::string arguments;
        for (Tavro::SQLEngine::DSIExtParameterValue& argument : *in_arguments)
        {
            arguments += arguments.empty() ? "" : " ";
            if (argument.IsDefault())
            {
                arguments += "D";
                continue;
            }
            values.push_back(Read(*argument.GetValueExpression()));
            arguments += std::to_string(values.back());
        }
        if (!m_keepOnlyNewestAnswer)
        {
            m_arguments.push_back(arguments);
        }
        AddAnswer(m_answer, values);
        while (m_keepOnlyNewestAnswer && (m_answers.size() > 1))
        {
            m_answers.pop_front();
        }
    }
    std::vector<Tavro::DSI::IParameterMetadata*>* GetParameters() override
    {
        return m_parameters.empty() ? nullptr : &m_parameters;
    }

    // The SQL type each argument node is read in, set by the materializer.
    std::map<const Tavro::SQLEngine::ETValueExpr*, int16_t> m_argumentTypes;
    // The arguments of every execution: "5 6 D".
    std::vector<std::string> m_arguments;
    size_t m_executions = 0;
    // This execution (from 1) raises the division-by-zero error.
    size_t m_failingExecution = 0;
    // When set, only the newest answer is kept (its readers must be gone).
    bool m_keepOnlyNewestAnswer = false;
    ResultLog m_log;

protected:
    Tavro::DSI::IResults* DoGetResults() override { return &m_answers.back(); }

private:
    void AddAnswer(Answer in_answer, const std::vector<int32_t>& in_values)
    {
        m_answers.emplace_back();
        if (RESULT_SET == in_answer)
        {
            m_answers.back().AddResult(new RowsResult(in_values, m_log));
        }
        else if (ROW_COUNT == in_answer)
        {
            m_answers.back().AddResult(new Tavro::DSI::DSISimpleRowCountResult(
                in_values.empty() ? Tavro::DSI::IResult::ROW_COUNT_UNKNOWN : static_cast<uint64_t>(in_values[0])));
        }
    }

    // The argument's value in its recorded type, widened from its bytes.
    int32_t Read(Tavro::SQLEngine::ETValueExpr& io_argument)
    {
        Tavro::SQLEngine::ETDataRequest request(m_argumentTypes.at(&io_argument), false);
        io_argument.RetrieveData(request);
        int64_t value = 0;
        std::memcpy(&value, request.GetSqlData()->GetBuffer(), request.GetSqlData()->GetLength());
        return static_cast<int32_t>(value);
    }

    const Answer m_answer;
    Tavro::Support::AutoVector<Tavro::DSI::IParameterMetadata> m_owned;
    std::vector<Tavro::DSI::IParameterMetadata*> m_parameters;
    std::deque<Tavro::DSI::DSIResults> m_answers;
};

// A call's tree that counts the trees alive.
class CountedProcedureCall : public Tavro::SQLEngine::ETProcedureCall
{
public:
    CountedProcedureCall(AutoPtr<Tavro::SQLEngine::ETRelationalExpr> in_procedure, size_t& io_live)
        : ETProcedureCall(std::move(in_procedure)), m_live(io_live)
    {
        ++m_live;
    }
    ~CountedProcedureCall() override { --m_live; }

private:
    size_t& m_live;
};

// The tree of a call: a procedure node over an execution parameter per
// marker argument, sharing the statement's parameter data; the procedure is
// told the SQL type each marker has at materialization. With a count, the
// trees alive are counted in it.
inline SharedPtr<Tavro::SQLEngine::ETStatement> MaterializeCall(Tavro::SQLEngine::AEStatement* in_statement,
                                                                ScriptedProcedure& io_procedure,
                                                                size_t* io_liveTrees = nullptr)
{
    using namespace Tavro::SQLEngine;
    AEProcedure& procedure = *static_cast<AEProcedureCall*>(in_statement)->GetOperand();
    AutoPtr<ETValueList> arguments(new ETValueList());
    if (procedure.HasArguments())
    {
        AEValueList& list = *procedure.GetArguments();
        for (size_t i = 0; i < list.GetChildCount(); ++i)
        {
            AEParameter& marker = *list.GetChild(i)->GetAsValueExpr()->GetAsParameter();
            SharedPtr<ETValueExpr> parameter(new ETParameter(in_statement->GetOrCreateParameterData(&marker)));
            // A node's address may be reused by a later tree's node.
            io_procedure.m_argumentTypes[parameter.Get()] = marker.GetMetadata()->GetSqlType();
            arguments->AppendNode(parameter);
        }
    }
    AutoPtr<ETRelationalExpr> node(new ETProcedure(procedure.GetProcedure(), procedure.GetExpectedArgMetadata(),
                                                   std::move(arguments), procedure.HasReturnValue()));
    if (nullptr != io_liveTrees)
    {
        return SharedPtr<ETStatement>(new CountedProcedureCall(std::move(node), *io_liveTrees));
    }
    return SharedPtr<ETStatement>(new ETProcedureCall(std::move(node)));
}

} // namespace ProcedureTesting
