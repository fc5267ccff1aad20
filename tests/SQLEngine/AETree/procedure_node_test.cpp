// Procedure calls against a scripted driver procedure: its parameter
// descriptions, return value and results, and the calls it accepts or
// refuses.
#include "table_relation_testing.h"

#include "MemoryEngineContext.h"

#include "DSI/DSIResults.h"
#include "DSI/IParameterMetadata.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtProcedure.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>
#include <vector>

using namespace AETreeTesting;

namespace {

using Tavro::DSI::DSIParameterType;
using Tavro::DSI::DSI_PARAM_INPUT;
using Tavro::DSI::DSI_PARAM_OUTPUT;
using Tavro::DSI::DSI_PARAM_RETURN_VALUE;

// One parameter as the driver describes it.
struct ParameterSpec
{
    DSIParameterType m_kind;
    uint16_t m_number;
    // The defaults let a table row give just kind and number, which makes an INTEGER without a
    // default value.
    bool m_hasDefault = false;
    int16_t m_sqlType = SQL_INTEGER;
};

// Only kind, number, type and default vary by spec. The other answers are fixed, and the tests
// compare length 40, precision 12, scale 3 and the encoding with what the call node reports.
class ScriptedParameter : public Tavro::DSI::IParameterMetadata
{
public:
    explicit ScriptedParameter(const ParameterSpec& in_spec) : m_spec(in_spec) {}

    int32_t GetIntervalPrecision() override { return 0; }
    uint32_t GetLength() override { return 40; }
    tavro_wstring GetName() override { return tavro_wstring("parameter"); }
    int32_t GetNumPrecRadix() override { return 10; }
    DSIParameterType GetParameterType() override { return m_spec.m_kind; }
    int16_t GetPrecision() override { return 12; }
    int16_t GetScale() override { return 3; }
    Tavro::Support::EncodingType GetEncoding() override { return Tavro::Support::ENC_UTF_16LE; }
    int16_t GetSqlType() override { return m_spec.m_sqlType; }
    Tavro::DSI::DSINullable IsNullable() override { return Tavro::DSI::DSI_NULLABLE; }
    bool IsUnsigned() override { return false; }
    uint16_t GetParameterNumber() override { return m_spec.m_number; }
    bool IsCaseSensitive() override { return false; }
    bool IsUnnamed() override { return false; }
    // There is no ready-made metadata to hand over, so the types a call expects have to be put
    // together from the separate getters.
    Tavro::Support::SqlTypeMetadata* GetMetadata() const override { return nullptr; }
    bool HasDefaultValue() override { return m_spec.m_hasDefault; }

private:
    ParameterSpec m_spec;
};

// A procedure "p" with the parameters it is given (none: no list at all) and
// that many results, each a table of two columns; -1 leaves the results to
// the engine's row count.
class ScriptedProcedure : public DSIExtProcedure
{
public:
    ScriptedProcedure(const std::vector<ParameterSpec>& in_parameters, int in_resultCount)
        : DSIExtProcedure(tavro_wstring(""), tavro_wstring(""), tavro_wstring("p"))
    {
        for (const ParameterSpec& spec : in_parameters)
        {
            // The owning vector deletes the descriptions. The plain vector filled afterwards only
            // borrows their pointers, so it must be copied once all of them have been added.
            m_owned.TakeOwnership(new ScriptedParameter(spec));
        }
        m_parameters = m_owned.GetVector();
        // Zero and a negative count differ: 0 gives a result list with nothing in it, which a call
        // refuses, while -1 gives no list at all, which it accepts.
        if (in_resultCount >= 0)
        {
            m_results.Attach(new Tavro::DSI::DSIResults());
            for (int i = 0; i < in_resultCount; ++i)
            {
                m_results->AddResult(new TestResultSet("r" + std::to_string(i), {{"first"}, {"second"}}));
            }
        }
    }

    // The tests build and inspect calls without running them, so there is nothing to do.
    void Execute(std::vector<Tavro::SQLEngine::DSIExtParameterValue>*) override {}
    std::vector<Tavro::DSI::IParameterMetadata*>* GetParameters() override
    {
        // A procedure that declares nothing answers with null, not with an empty list, so the
        // calls with nothing declared cover that null.
        return m_parameters.empty() ? nullptr : &m_parameters;
    }

protected:
    // The pointer is borrowed: the results stay with the procedure, and it is null when the count
    // was negative.
    Tavro::DSI::IResults* DoGetResults() override { return m_results.Get(); }

private:
    AutoPtr<Tavro::DSI::DSIResults> m_results;
    Tavro::Support::AutoVector<Tavro::DSI::IParameterMetadata> m_owned;
    std::vector<Tavro::DSI::IParameterMetadata*> m_parameters;
};

// The arguments written as letters: 'm' the return-value marker, '?' a
// parameter marker, 'd' one bound to the default, 'o' a marker where the
// procedure declares an output, 'L' a literal. Markers are input markers
// until typed from the declared parameters.
Tavro::SQLEngine::DSIExtDataEngineContext* EngineContext()
{
    // One context is made on first use and shared by all markers. Being static, it outlives the
    // nodes that are given its pointer.
    static FerrowTest::MemoryEngineContext s_engine;
    return s_engine.Get();
}

AutoPtr<AEValueList> Arguments(const std::string& in_arguments)
{
    AutoPtr<AEValueList> list(new AEValueList());
    // The index counts markers from 1 and passes over literals: in "mL?" the 'm' is marker 1 and
    // the '?' is marker 2, although it is the third argument.
    uint16_t index = 1;
    for (const char argument : in_arguments)
    {
        if ('L' == argument)
        {
            list->AddNode(SharedPtr<AEValueExpr>(new AELiteral(PS_LT_UNSIGNED_INT, tavro_wstring("7"), false, true)));
            continue;
        }
        // The letters 'm', '?' and 'o' build the same node and differ only for the reader of a
        // table row; 'd' alone sets the flag for the default.
        list->AddNode(SharedPtr<AEValueExpr>(new AEParameter(index++, 'd' == argument, EngineContext())));
    }
    return list;
}

// Construction does all the checking, so a refused call throws from here and no node is returned.
AutoPtr<AEProcedure> Call(const std::vector<ParameterSpec>& in_parameters, const std::string& in_arguments,
                          int in_resultCount = 1)
{
    // Only a leading 'm' tells the node that a return-value marker was written.
    const bool hasMarker = !in_arguments.empty() && ('m' == in_arguments[0]);
    // No arguments are passed as a null list, not as an empty one, so HasArguments can tell the
    // two apart.
    return AutoPtr<AEProcedure>(new AEProcedure(
        SharedPtr<DSIExtProcedure>(new ScriptedProcedure(in_parameters, in_resultCount)),
        in_arguments.empty() ? AutoPtr<AEValueList>() : Arguments(in_arguments), hasMarker));
}

// Each constant gives a kind and a number; the type stays INTEGER and there is no default value.
const ParameterSpec IN0{DSI_PARAM_INPUT, 0};
const ParameterSpec IN1{DSI_PARAM_INPUT, 1};
const ParameterSpec IN2{DSI_PARAM_INPUT, 2};
const ParameterSpec RV0{DSI_PARAM_RETURN_VALUE, 0};
const ParameterSpec OUT1{DSI_PARAM_OUTPUT, 1};

struct CallCase
{
    const char* m_what;
    std::vector<ParameterSpec> m_parameters;
    std::string m_arguments;
    int m_results;
    // Empty when the call is accepted.
    std::vector<std::string> m_error;
};

TEST(ProcedureTest, CallsCheckedAgainstTheDeclaredParameters)
{
    // An expected error is the message key followed by its parameters: procedure "p" with 3 inputs
    // and 2 arguments gives "p", "3", "2". InvalidOutputParameter reports the argument's position
    // from 0: in "m?L" the literal at position 2 meets OUT1. DefaultSpecForNonDefaultParam reports
    // the marker's number from 1, hence "2" for "?d". The rows also fix an order: the output with
    // a default is reported although no arguments were passed, so the descriptions are checked
    // before the argument count.
    const std::vector<CallCase> cases = {
        {"three inputs", {IN0, IN1, IN2}, "???", 1, {}},
        {"an argument missing", {IN0, IN1, IN2}, "??", 1, {"InvalidNumberProcedureParameters", "p", "3", "2"}},
        {"listed out of number order", {IN1, IN0}, "??", 1, {}},
        // Arguments go with the descriptions by list position, not number.
        {"output listed second as number 0", {IN1, {DSI_PARAM_OUTPUT, 0}}, "?L", 1, {"InvalidOutputParameter", "1"}},
        // Offset 0: the marker stands for the return value.
        {"marker and return value", {RV0, OUT1, IN2}, "moL", 1, {}},
        {"marker and return value, literal output", {RV0, OUT1, IN2}, "mL?", 1, {"InvalidOutputParameter", "1"}},
        // Offset -1: the return value's description is skipped.
        {"return value without marker", {RV0, OUT1, IN2}, "oL", 1, {}},
        {"return value without marker, literal output", {RV0, OUT1, IN2}, "L?", 1, {"InvalidOutputParameter", "0"}},
        // Offset 1: the marker is matched with no parameter.
        {"marker without return value", {IN0, OUT1}, "mLo", 1, {}},
        {"marker without return value, literal output", {IN0, OUT1}, "m?L", 1, {"InvalidOutputParameter", "2"}},
        {"duplicate number", {IN0, IN0}, "??", 1, {"DuplicateParameterIndex", "0"}},
        {"number out of range", {IN0, IN2}, "??", 1, {"InvalidParameterIndex", "2"}},
        {"return value numbered 1", {IN0, {DSI_PARAM_RETURN_VALUE, 1}}, "??", 1, {"InvalidReturnValueIndex"}},
        {"output with a default", {IN0, {DSI_PARAM_OUTPUT, 1, true}}, "", 1, {"InvalidDefaultParam", "1"}},
        {"return value with a default", {{DSI_PARAM_RETURN_VALUE, 0, true}}, "m", 1, {"InvalidDefaultParam", "0"}},
        {"default without a default", {IN0, IN1}, "?d", 1, {"DefaultSpecForNonDefaultParam", "2"}},
        {"default with a default", {IN0, {DSI_PARAM_INPUT, 1, true}}, "?d", 1, {}},
        {"default for an output marker", {IN0, OUT1}, "?o", 1, {}},
        {"no result", {IN0}, "?", 0, {"InvalidNumberStoredProcedureResults"}},
        {"two results", {IN0}, "?", 2, {"InvalidNumberStoredProcedureResults"}},
        {"the engine's row count", {IN0}, "?", -1, {}},
        {"nothing declared, no arguments", {}, "", 1, {}},
        {"nothing declared, only the marker", {}, "m", 1, {}},
        {"nothing declared, one argument", {}, "?", 1, {"InvalidNumberProcedureParameters", "p", "0", "1"}},
    };
    for (const CallCase& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        if (c.m_error.empty())
        {
            AutoPtr<AEProcedure> call = Call(c.m_parameters, c.m_arguments, c.m_results);
            // There is one entry for each declared parameter, the return value included, even when
            // the call has no marker for it: "oL" against RV0, OUT1 and IN2 still gives 3.
            EXPECT_EQ(c.m_parameters.size(), call->GetExpectedArgMetadata().size());
            continue;
        }
        // The call is made inside the lambda because the error comes from construction.
        EXPECT_EQ(c.m_error, RaisedSqlError([&] { Call(c.m_parameters, c.m_arguments, c.m_results); }));
    }
}

TEST(ProcedureTest, ExpectedTypesByParameterNumber)
{
    // The descriptions are listed as number 1, then number 0, so list order and number order
    // disagree and the result shows which is used.
    AutoPtr<AEProcedure> call =
        Call({{DSI_PARAM_INPUT, 1, false, SQL_DECIMAL}, {DSI_PARAM_INPUT, 0, false, SQL_VARCHAR}}, "??");
    const std::vector<Tavro::Support::SqlTypeMetadata*>& expected = call->GetExpectedArgMetadata();
    ASSERT_EQ(2u, expected.size());
    // Index 0 holds the VARCHAR, which was listed second, so the expected types are placed by
    // parameter number. Arguments, in contrast, are matched by list position.
    EXPECT_EQ(SQL_VARCHAR, expected[0]->GetSqlType());
    // The length and encoding are checked on the character type, the precision and scale on the
    // decimal one.
    EXPECT_EQ(40u, expected[0]->GetLengthOrIntervalPrecision());
    EXPECT_EQ(Tavro::Support::ENC_UTF_16LE, expected[0]->GetEncoding());
    EXPECT_EQ(SQL_DECIMAL, expected[1]->GetSqlType());
    EXPECT_EQ(12, expected[1]->GetPrecision());
    EXPECT_EQ(3, expected[1]->GetScale());
}

TEST(ProcedureTest, ColumnsChildrenAndCopies)
{
    AutoPtr<AEProcedure> call = Call({RV0, IN1}, "m?");
    EXPECT_EQ(AE_NT_RX_PROCEDURE, call->GetNodeType());
    EXPECT_EQ("AEProcedure: ", call->GetLogString().GetAsUTF8());
    EXPECT_EQ(call.Get(), call->GetAsProcedure());
    EXPECT_FALSE(call->IsNamed());
    EXPECT_TRUE(call->HasReturnValue());
    EXPECT_TRUE(call->HasArguments());
    // The argument list is the single child, although it holds both the marker and the argument.
    ASSERT_EQ(1u, call->GetChildCount());
    EXPECT_EQ(call->GetArguments(), call->GetChild(0));
    EXPECT_EQ(call.Get(), call->GetArguments()->GetParent());
    EXPECT_THROW(call->GetChild(1), SEInvalidArgumentException);
    // The columns are those of the procedure's one result, counted from 0, so index 1 is "second".
    ASSERT_EQ(2u, call->GetColumnCount());
    tavro_wstring name;
    call->GetColumn(1)->GetName(name);
    EXPECT_EQ("second", name.GetAsUTF8());

    AutoPtr<AEProcedure> copy = CloneNode(*call);
    // A copy shares the procedure but has its own argument list and its own expected types, so
    // changing the arguments of one does not reach the other.
    EXPECT_EQ(call->GetProcedure(), copy->GetProcedure());
    EXPECT_NE(call->GetArguments(), copy->GetArguments());
    EXPECT_EQ(2u, copy->GetArguments()->GetChildCount());
    ASSERT_EQ(2u, copy->GetExpectedArgMetadata().size());
    EXPECT_NE(call->GetExpectedArgMetadata()[1], copy->GetExpectedArgMetadata()[1]);
    EXPECT_TRUE(copy->HasReturnValue());

    AutoPtr<AEProcedure> bare = Call({}, "");
    EXPECT_FALSE(bare->HasArguments());
    EXPECT_EQ(0u, bare->GetChildCount());
    // Without a list, index 0 is an invalid operation, whereas a call that has arguments reports a
    // wrong index as an invalid argument.
    EXPECT_THROW(bare->GetChild(0), SEInvalidOperationException);
    EXPECT_THROW(bare->GetArguments(), SEInvalidOperationException);
    std::vector<AENode*> dependencies;
    // The missing list is left out and not added as a null, so callers can follow each entry.
    bare->GetDirectDependencies(dependencies);
    EXPECT_TRUE(dependencies.empty());

    // The engine's row count has no columns.
    AutoPtr<AEProcedure> counted = Call({IN0}, "?", -1);
    // Such a call is accepted when built and raises only when its columns are asked for, so code
    // that may meet one must not ask for them unprepared.
    EXPECT_THROW(counted->GetColumnCount(), AEInvalidAetException);
    EXPECT_THROW(counted->GetColumn(0), AEInvalidAetException);
}

// A marker among the arguments takes the kind and type of the declared
// parameter it stands for, the written return-value marker the declared
// return value.
TEST(ProcedureTest, MarkersTakeTheDeclaredParameters)
{
    // The VARCHAR at the end differs from its neighbours, so a marker typed from the wrong
    // description would be noticed.
    AutoPtr<AEProcedure> call = Call({RV0, OUT1, {DSI_PARAM_INPUT, 2, false, SQL_VARCHAR}}, "m??");
    const DSIParameterType kinds[] = {DSI_PARAM_RETURN_VALUE, DSI_PARAM_OUTPUT, DSI_PARAM_INPUT};
    const int16_t types[] = {SQL_INTEGER, SQL_INTEGER, SQL_VARCHAR};
    for (uint16_t i = 0; i < 3; ++i)
    {
        // The three markers were built alike. The kinds and types compared here were given to them
        // while the call was constructed.
        AEParameter& marker = *call->GetArguments()->GetChild(i)->GetAsParameter();
        EXPECT_EQ(types[i], marker.GetMetadata()->GetSqlType()) << i;
        EXPECT_EQ(kinds[i], marker.GetParameterType()) << i;
    }
}

} // namespace
