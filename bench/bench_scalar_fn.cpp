// The result metadata of built-in scalar functions: a mix of 20 calls
// (string, numeric, date-time functions and CASTs) over typed columns and
// literals, beside creating as many SqlTypeMetadata through the type factory
// as the 20 calls hand out: within 4x.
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

#include <string>
#include <vector>

namespace {

using namespace Tavro::SQLEngine;
using Tavro::Support::AutoPtr;
using Tavro::Support::SharedPtr;
using Tavro::Support::SqlTypeMetadata;
using Tavro::Support::tavro_wstring;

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
            GetColumnMetadata()->m_charOrBinaryLength = static_cast<uint32_t>(in_length);
        }
        SetMetadata(std::move(type));
        GetColumnMetadata()->m_name = tavro_wstring("price");
    }
    Column(const Column&) = default;
    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new Column(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_VX_COLUMN; }
    tavro_wstring GetLogString() const override { return tavro_wstring("Column"); }
};

SharedPtr<AEValueExpr> Typed(int16_t in_sqlType, uint64_t in_length = 0)
{
    return SharedPtr<AEValueExpr>(new Column(in_sqlType, in_length));
}

SharedPtr<AEValueExpr> Literal(PSLiteralType in_type, const char* in_text)
{
    return SharedPtr<AEValueExpr>(new AELiteral(in_type, tavro_wstring(in_text), false, true));
}

struct Call
{
    SEScalarFnID m_id;
    tavro_wstring m_name;
    AutoPtr<AEValueList> m_arguments;
};

// The 20 calls, each with its own argument nodes.
std::vector<Call> Calls()
{
    const auto varchar = [] { return Typed(SQL_VARCHAR, 40); };
    const auto integer = [] { return Literal(PS_LT_UNSIGNED_INT, "3"); };
    const auto keyword = [](const char* in_text) { return Literal(PS_LT_KEYWORD, in_text); };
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
    calls.push_back(call(SE_FN_CAST, "CAST", {varchar(), keyword("VARCHAR"), Literal(PS_LT_UNSIGNED_INT, "20")}));
    calls.push_back(call(SE_FN_CAST, "CAST",
                         {Typed(SQL_INTEGER), keyword("DECIMAL"), Literal(PS_LT_UNSIGNED_INT, "10"), integer()}));
    return calls;
}

// The results and expected arguments of one pass, freed when it ends.
size_t MakeAll(std::vector<Call>& io_calls)
{
    size_t made = 0;
    std::vector<SqlTypeMetadata*> expected;
    expected.reserve(8);
    for (Call& call : io_calls)
    {
        AutoPtr<SqlTypeMetadata> result;
        AutoPtr<Tavro::DSI::DSIColumnMetadata> column;
        AEScalarFnMetadataFactory::MakeNewMetadata(nullptr, call.m_name, call.m_id, call.m_arguments.Get(), result,
                                                   column, expected);
        benchmark::DoNotOptimize(result.Get());
        made += 1 + expected.size();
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
    const size_t count = MakeAll(calls);
    Tavro::Support::SqlTypeMetadataFactory& factory =
        *Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance();
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            AutoPtr<SqlTypeMetadata> type = factory.CreateNewSqlTypeMetadata(SQL_VARCHAR);
            benchmark::DoNotOptimize(type.Get());
        }
    }
}

const bool s_registered = [] {
    FerrowBench::RegisterWithReference("BM_ScalarFnMetadataOf20Calls", BM_ScalarFnMetadataOf20Calls,
                                       "as many types from the factory", BM_TypeFactoryMetadata);
    return true;
}();

} // namespace
