// The result metadata of built-in scalar functions: a mix of 20 calls
// (string, numeric, date-time functions and CASTs) over typed columns and
// literals, beside creating as many SqlTypeMetadata through the type factory
// as the 20 calls hand out: within 4x. And the domain checks the engine runs
// per computed value, each over 1M passing doubles beside a loop that sums
// the same values: at most 2 ns more per value, without allocation; the
// exact-numeric MOD check over 1M exact values, beside the same sum.
#include "bench_reference.h"

#include "typed_data_singletons.h"

#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <benchmark/benchmark.h>

#include <sqlext.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

// The function-local static is built on the first call and lives until the process ends. Each
// benchmark that builds Columns calls this first, since the Column constructor fetches the type
// factory through its singleton.
const FerrowTest::TypedDataSingletons& Singletons()
{
    static const FerrowTest::TypedDataSingletons singletons;
    return singletons;
}

// A named column of the type's defaults (precision 12 and scale 3 for the
// numbers), of the given length when not 0.
class Column : public AETerminalExprT<AEValueExpr>
{
public:
    // A length of 0 means "keep the factory's default", so a column of length zero cannot be asked
    // for. Precision and scale are overwritten just for the types that report themselves as exact
    // numerics.
    Column(int16_t in_sqlType, uint64_t in_length)
    {
        AutoPtr<SqlTypeMetadata> type =
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(in_sqlType);
        if (type->IsExactNumericType())
        {
            type->SetPrecision(12);
            type->SetScale(3);
        }
        if (0 != in_length)
        {
            type->SetLengthOrIntervalPrecision(in_length);
            // The length goes into the column metadata as well as the type, so that both tell the
            // same size. The cast narrows it to 32 bits, which the lengths used here, 20 and 40,
            // fit.
            GetColumnMetadata()->m_charOrBinaryLength = static_cast<uint32_t>(in_length);
        }
        // The setters above have to run before this line, because the move gives the type away and
        // leaves the local pointer without it.
        SetMetadata(std::move(type));
        GetColumnMetadata()->m_name = tavro_wstring("price");
    }
    Column(const Column&) = default;
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    // The clone goes through the defaulted copy constructor, so a member added to this class needs
    // a copy that suits a second, independent node.
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new Column(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_VX_COLUMN; }
    tavro_wstring GetLogString() const override { return tavro_wstring("Column"); }
};

SharedPtr<AEValueExpr> Typed(int16_t in_sqlType, uint64_t in_length = 0)
{
    return SharedPtr<AEValueExpr>(new Column(in_sqlType, in_length));
}

// Numbers and keywords alike are handed over as text: the number three is "3", and the unit of
// EXTRACT is "SECOND".
SharedPtr<AEValueExpr> Literal(PSLiteralType in_type, const char* in_text)
{
    return SharedPtr<AEValueExpr>(new AELiteral(in_type, tavro_wstring(in_text), false, true));
}

// The argument list is owned here, so the nodes live as long as the vector of calls. MakeAll lends
// the list out as a raw pointer and does not give it away.
struct Call
{
    SEScalarFnID m_id;
    tavro_wstring m_name;
    AutoPtr<AEValueList> m_arguments;
};

// The 20 calls, each with its own argument nodes.
std::vector<Call> Calls()
{
    // These make a new node on each use instead of sharing one: REPLACE below calls varchar three
    // times and gets three separate columns.
    const auto varchar = [] { return Typed(SQL_VARCHAR, 40); };
    const auto integer = [] { return Literal(PS_LT_UNSIGNED_INT, "3"); };
    const auto keyword = [](const char* in_text) { return Literal(PS_LT_KEYWORD, in_text); };
    // Arguments enter the list in the order they are written, which has to be the order of the SQL
    // function's parameters.
    const auto call = [](SEScalarFnID in_id, const char* in_name, std::vector<SharedPtr<AEValueExpr>> in_arguments) {
        AutoPtr<AEValueList> list(new AEValueList());
        for (SharedPtr<AEValueExpr>& argument : in_arguments)
        {
            list->AddNode(argument);
        }
        return Call{in_id, tavro_wstring(in_name), std::move(list)};
    };
    std::vector<Call> calls;
    calls.push_back(call(SE_FN_CONCAT, "CONCAT", {varchar(), Typed(SQL_WVARCHAR, 20)}));
    calls.push_back(call(SE_FN_INSERT, "INSERT", {varchar(), integer(), integer(), varchar()}));
    calls.push_back(call(SE_FN_LCASE, "LCASE", {varchar()}));
    calls.push_back(call(SE_FN_UCASE, "UCASE", {varchar()}));
    calls.push_back(call(SE_FN_LEFT, "LEFT", {varchar(), integer()}));
    calls.push_back(call(SE_FN_SUBSTRING3, "SUBSTRING", {varchar(), integer(), integer()}));
    calls.push_back(call(SE_FN_REPLACE, "REPLACE", {varchar(), varchar(), varchar()}));
    calls.push_back(call(SE_FN_LOCATE2, "LOCATE", {varchar(), varchar()}));
    calls.push_back(call(SE_FN_LTRIM, "LTRIM", {varchar()}));
    calls.push_back(call(SE_FN_REPEAT, "REPEAT", {varchar(), integer()}));
    calls.push_back(call(SE_FN_ABS, "ABS", {Typed(SQL_DECIMAL)}));
    calls.push_back(call(SE_FN_MOD, "MOD", {Typed(SQL_INTEGER), Typed(SQL_DECIMAL)}));
    calls.push_back(call(SE_FN_ROUND, "ROUND", {Typed(SQL_DOUBLE), integer()}));
    calls.push_back(call(SE_FN_SIGN, "SIGN", {Typed(SQL_INTEGER)}));
    calls.push_back(call(SE_FN_ACOS, "ACOS", {Typed(SQL_DOUBLE)}));
    calls.push_back(call(SE_FN_EXTRACT, "EXTRACT", {keyword("SECOND"), Typed(SQL_TYPE_TIMESTAMP)}));
    calls.push_back(
        call(SE_FN_TIMESTAMPADD, "TIMESTAMPADD", {keyword("SQL_TSI_DAY"), integer(), Typed(SQL_TYPE_TIMESTAMP)}));
    calls.push_back(call(SE_FN_DAYNAME, "DAYNAME", {Typed(SQL_TYPE_TIMESTAMP)}));
    // The target type of a CAST follows the value as a keyword and then its numbers: this one is
    // VARCHAR(20), the next DECIMAL(10, 3), whose scale comes from the integer literal "3".
    calls.push_back(call(SE_FN_CAST, "CAST", {varchar(), keyword("VARCHAR"), Literal(PS_LT_UNSIGNED_INT, "20")}));
    calls.push_back(call(SE_FN_CAST, "CAST",
                         {Typed(SQL_INTEGER), keyword("DECIMAL"), Literal(PS_LT_UNSIGNED_INT, "10"), integer()}));
    return calls;
}

// The results and expected arguments of one pass, freed when it ends.
size_t MakeAll(std::vector<Call>& io_calls)
{
    // Counts the types handed out: one result per call plus its expected argument types, so a call
    // that reports two of them adds 3. BM_TypeFactoryMetadata sizes its loop by this total.
    size_t made = 0;
    std::vector<SqlTypeMetadata*> expected;
    // Clearing the vector keeps its capacity, so this one allocation serves the whole pass as long
    // as no call reports more than eight types.
    expected.reserve(8);
    for (Call& call : io_calls)
    {
        // Declared inside the loop, so each call starts with empty pointers and its result and
        // column are released before the next call.
        AutoPtr<SqlTypeMetadata> result;
        AutoPtr<Tavro::DSI::DSIColumnMetadata> column;
        AEScalarFnMetadataFactory::MakeNewMetadata(nullptr, call.m_name, call.m_id, call.m_arguments.Get(), result,
                                                   column, expected);
        benchmark::DoNotOptimize(result.Get());
        made += 1 + expected.size();
        // The vector holds plain pointers that this function has to free. Each one is deleted as
        // its temporary owner goes out of scope, and the clear below must follow, or the next
        // call's pass over the vector would delete the same types again.
        for (SqlTypeMetadata* type : expected)
        {
            const AutoPtr<SqlTypeMetadata> owned(type);
        }
        expected.clear();
    }
    return made;
}

void BM_ScalarFnMetadataOf20Calls(benchmark::State& state)
{
    Singletons();
    // Built outside the timed loop, so that the cost of making nodes and lists is not counted.
    // Every pass works on the same nodes.
    std::vector<Call> calls = Calls();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(MakeAll(calls));
    }
}

void BM_TypeFactoryMetadata(benchmark::State& state)
{
    Singletons();
    std::vector<Call> calls = Calls();
    // One untimed pass finds out how many types the 20 calls hand out, so a change to the list of
    // calls adjusts the reference by itself.
    const size_t count = MakeAll(calls);
    Tavro::Support::SqlTypeMetadataFactory& factory =
        *Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance();
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            // The type is freed at the end of each round, as in MakeAll, so both sides pay for
            // creation and release.
            AutoPtr<SqlTypeMetadata> type = factory.CreateNewSqlTypeMetadata(SQL_VARCHAR);
            benchmark::DoNotOptimize(type.Get());
        }
    }
}

constexpr size_t DOMAIN_VALUES = 1000000;

// Values in (0, 1) that pass every domain check (POWER's base and exponent alike).
const std::vector<double>& DomainValues()
{
    static const std::vector<double> values = [] {
        std::vector<double> made(DOMAIN_VALUES);
        for (size_t index = 0; index < made.size(); ++index)
        {
            // The remainder runs from 0 to 996, so the values run from 0.001 to 0.997 and then
            // repeat: index 996 gives 0.997 and index 997 gives 0.001 again. Zero would fail as a
            // logarithm's argument or a divisor, and anything above 1 as an arc cosine's.
            made[index] = double(index % 997 + 1) / 1000.0;
        }
        return made;
    }();
    return values;
}

void SumValues(benchmark::State& state)
{
    const std::vector<double>& values = DomainValues();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const double value : values)
        {
            sum += value;
        }
        // Without this use of the sum the optimizer could remove the whole loop.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

// The check is a template argument, so that it is inlined into the loop as
// the execution tree's calls are.
template <void (*Check)(double)>
void CheckAndSumValues(benchmark::State& state)
{
    const std::vector<double>& values = DomainValues();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const double value : values)
        {
            // The check returns nothing, and the addition below is the same as in SumValues, so
            // the difference in time per item is the cost of the check.
            Check(value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

void BM_ModExactCheck(benchmark::State& state)
{
    std::vector<Tavro::Support::TDWExactNumericType> values;
    values.reserve(DOMAIN_VALUES);
    for (size_t index = 0; index < DOMAIN_VALUES; ++index)
    {
        // Adding 1 keeps zero out, since these values stand as divisors of MOD.
        values.emplace_back(int64_t(index % 997 + 1), 3);
    }
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const Tavro::Support::TDWExactNumericType& value : values)
        {
            AEScalarFnMetadataFactory::ValidateModArgs(value);
            // A constant is added instead of the value, so that no conversion from exact numeric
            // to double is timed along with the check.
            sum += 1.0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

struct DomainCheck
{
    const char* m_name;
    void (*m_benchmark)(benchmark::State&);
};

// CheckAndSumValues takes a function of one double, so this and the adapters below supply the
// second argument or choose the argument type.
void PowerDouble(double in_value)
{
    AEScalarFnMetadataFactory::ValidatePowerArgs<double>(in_value, in_value);
}

// A negative base takes the fractional-part test of an integral exponent.
void PowerDoubleNegativeBase(double in_value)
{
    // The exponent is 2.0 for every finite value, yet it is computed from the argument, so under
    // strict floating-point rules the compiler cannot treat it as a constant. For 0.5 the check
    // sees base -0.5 and exponent 2.0.
    AEScalarFnMetadataFactory::ValidatePowerArgs<double>(-in_value, 2.0 + in_value * 0.0);
}

void PowerInteger(double in_value)
{
    // A negative exponent divides by the base, so the base must not be zero; DomainValues starts
    // at 0.001.
    AEScalarFnMetadataFactory::ValidatePowerArgs<int>(in_value, -2);
}

void ATan2(double in_value)
{
    AEScalarFnMetadataFactory::ValidateATan2Args(in_value, in_value);
}

void ModDouble(double in_value)
{
    AEScalarFnMetadataFactory::ValidateModArgs(in_value);
}

using Factory = AEScalarFnMetadataFactory;

// Each row instantiates the timed loop for one check. A new check needs just a row here, provided
// that all of DomainValues passes it.
const DomainCheck DOMAIN_CHECKS[] = {
    {"BM_DomainCheckACos", CheckAndSumValues<&Factory::ValidateACosArgs>},
    {"BM_DomainCheckASin", CheckAndSumValues<&Factory::ValidateASinArgs>},
    {"BM_DomainCheckATan2", CheckAndSumValues<&ATan2>},
    {"BM_DomainCheckCot", CheckAndSumValues<&Factory::ValidateCotArgs>},
    {"BM_DomainCheckLog", CheckAndSumValues<&Factory::ValidateLogArgs>},
    {"BM_DomainCheckLog10", CheckAndSumValues<&Factory::ValidateLog10Args>},
    {"BM_DomainCheckSqrt", CheckAndSumValues<&Factory::ValidateSqrtArgs>},
    {"BM_DomainCheckModDouble", CheckAndSumValues<&ModDouble>},
    {"BM_DomainCheckPowerInteger", CheckAndSumValues<&PowerInteger>},
    {"BM_DomainCheckPowerDouble", CheckAndSumValues<&PowerDouble>},
    {"BM_DomainCheckPowerDoubleNegativeBase", CheckAndSumValues<&PowerDoubleNegativeBase>},
};

// The initializer runs before main, which is when the benchmarks have to be registered; the value
// itself carries no information.
const bool s_registered = [] {
    FerrowBench::RegisterWithReference("BM_ScalarFnMetadataOf20Calls", BM_ScalarFnMetadataOf20Calls,
                                       "as many types from the factory", BM_TypeFactoryMetadata);
    for (const DomainCheck& check : DOMAIN_CHECKS)
    {
        FerrowBench::RegisterWithReference(check.m_name, check.m_benchmark, "the sum of the same 1M doubles",
                                           SumValues);
    }
    FerrowBench::RegisterWithReference("BM_DomainCheckModExact", BM_ModExactCheck, "the sum of the same 1M doubles",
                                       SumValues);
    return true;
}();

} // namespace
