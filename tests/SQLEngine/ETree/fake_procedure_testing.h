// A driver procedure for the procedure node's tests: INTEGER parameters, a
// return value first when asked, and results as scripted (result sets of
// given rows, row counts), or none of its own. Each execution records its
// parameter values ("5", "D" for a default, "R" for a return value the call
// does not take, which comes without an expression).
#pragma once

#include "procedure_testing.h"

#include "DSI/DSIResults.h"
#include "DSI/DSIRowCountResult.h"
#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETValueExpr.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ProcedureTesting {

class FakeProcedure : public Tavro::SQLEngine::DSIExtProcedure
{
public:
    // One result: rows of a result set, or a row count.
    struct Answer
    {
        std::vector<int32_t> m_rows;
        std::optional<uint64_t> m_rowCount;
    };

    // in_parameters counts the return value when there is one; with no
    // answers the driver gives no results of its own.
    FakeProcedure(uint16_t in_parameters, bool in_hasReturnValue, std::vector<Answer> in_answers)
        : DSIExtProcedure(tavro_wstring(""), tavro_wstring("s"), tavro_wstring("p")),
          m_hasReturnValue(in_hasReturnValue),
          m_answers(std::move(in_answers))
    {
        for (uint16_t number = 0; number < in_parameters; ++number)
        {
            m_owned.TakeOwnership(new InputParameter(number));
        }
        m_parameters = m_owned.GetVector();
    }

    void Execute(std::vector<Tavro::SQLEngine::DSIExtParameterValue>* in_arguments) override
    {
        ++m_executions;
        std::string values;
        for (Tavro::SQLEngine::DSIExtParameterValue& argument : *in_arguments)
        {
            values += values.empty() ? "" : " ";
            values += Describe(argument);
        }
        m_values.push_back(values);
        if (m_answers.empty())
        {
            return;
        }
        m_results = std::make_unique<Tavro::DSI::DSIResults>();
        for (const Answer& answer : m_answers)
        {
            if (answer.m_rowCount)
            {
                m_results->AddResult(new Tavro::DSI::DSISimpleRowCountResult(*answer.m_rowCount));
            }
            else
            {
                m_results->AddResult(new RowsResult(answer.m_rows, m_log));
            }
        }
    }
    std::vector<Tavro::DSI::IParameterMetadata*>* GetParameters() override
    {
        return m_parameters.empty() ? nullptr : &m_parameters;
    }
    bool HasReturnValue() override { return m_hasReturnValue; }

    // Per execution, the parameter values it was given.
    std::vector<std::string> m_values;
    size_t m_executions = 0;
    ResultLog m_log;

protected:
    Tavro::DSI::IResults* DoGetResults() override { return m_results.get(); }

private:
    static std::string Describe(Tavro::SQLEngine::DSIExtParameterValue& io_argument)
    {
        if (nullptr == io_argument.GetValueExpression())
        {
            return io_argument.IsDefault() ? "R" : "?";
        }
        if (io_argument.IsDefault())
        {
            return "D";
        }
        Tavro::SQLEngine::ETDataRequest& request = io_argument.GetDataRequest();
        request.GetSqlData()->SetNull(false);
        io_argument.GetValueExpression()->RetrieveData(request);
        if (request.GetSqlData()->IsNull())
        {
            return "NULL";
        }
        int32_t value = 0;
        std::memcpy(&value, request.GetSqlData()->GetBuffer(), sizeof(value));
        return std::to_string(value);
    }

    bool m_hasReturnValue;
    std::vector<Answer> m_answers;
    Tavro::Support::AutoVector<Tavro::DSI::IParameterMetadata> m_owned;
    std::vector<Tavro::DSI::IParameterMetadata*> m_parameters;
    std::unique_ptr<Tavro::DSI::DSIResults> m_results;
};

} // namespace ProcedureTesting
