// Makers of function, aggregate and CASE nodes for the algebraic tree's tests.
#pragma once

#include "ae_tree_testing.h"

#include "MemoryFunctions.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"

#include <sqlext.h>

#include <string>
#include <utility>
#include <vector>

namespace AETreeTesting {

// A built-in function of the given result type (INTEGER by default), whose
// expected argument types are VARCHAR, one per argument.
inline AutoPtr<AEScalarFn> MakeScalarFn(const std::string& in_name, SEScalarFnID in_id, AutoPtr<AEValueList> in_args,
                                        AutoPtr<Tavro::Support::SqlTypeMetadata> in_result = MakeType(SQL_INTEGER))
{
    std::vector<Tavro::Support::SqlTypeMetadata*> expected;
    for (size_t i = 0; !in_args.IsNull() && (i < in_args->GetChildCount()); ++i)
    {
        expected.push_back(MakeType(SQL_VARCHAR).Detach());
    }
    return AutoPtr<AEScalarFn>(new AEScalarFn(tavro_wstring(in_name), in_id, std::move(in_result),
                                              AutoPtr<Tavro::DSI::DSIColumnMetadata>(), std::move(in_args), expected));
}

inline AutoPtr<AECastFn> MakeCastFn(AutoPtr<AEValueList> in_args, const std::string& in_format = "")
{
    std::vector<Tavro::Support::SqlTypeMetadata*> expected;
    return AutoPtr<AECastFn>(new AECastFn(tavro_wstring("CAST"), SE_FN_CAST, MakeType(SQL_VARCHAR, -1, -1, 10),
                                          AutoPtr<Tavro::DSI::DSIColumnMetadata>(), std::move(in_args), expected,
                                          tavro_wstring(in_format)));
}

// The in-memory engine's driver function "ECHO" (a WVARCHAR(64) taking two
// WVARCHAR arguments) and aggregate "FIRST_VALUE" (a WVARCHAR(64)).
inline SharedPtr<Tavro::SQLEngine::DSIExtScalarFunction> EchoFunction()
{
    return SharedPtr<Tavro::SQLEngine::DSIExtScalarFunction>(
        new FerrowTest::MemoryScalarFunction("ECHO", SQL_WVARCHAR, 64, {SQL_WVARCHAR, SQL_WVARCHAR}));
}

inline SharedPtr<Tavro::SQLEngine::DSIExtAggregateFunction>
FirstValueFunction(Tavro::SQLEngine::SESetQuantifier in_setQuantifier = Tavro::SQLEngine::SE_SET_QUANTIFIER_ALL)
{
    return SharedPtr<Tavro::SQLEngine::DSIExtAggregateFunction>(
        new FerrowTest::MemoryAggregateFunction("FIRST_VALUE", in_setQuantifier, SQL_WVARCHAR, 64));
}

inline SharedPtr<AEValueExpr> NullValue() { return SharedPtr<AEValueExpr>(new AENull()); }

// A list of typed leaves, INTEGER each.
inline AutoPtr<AEValueList> TypedList(const std::vector<const char*>& in_names)
{
    AutoPtr<AEValueList> list(new AEValueList());
    for (const char* name : in_names)
    {
        list->AddNode(Typed(name, SQL_INTEGER));
    }
    return list;
}

// WHEN TRUE THEN value, for each value in order.
inline AutoPtr<AEValueList> SearchedWhens(std::vector<SharedPtr<AEValueExpr>> in_thenValues)
{
    AutoPtr<AEValueList> list(new AEValueList());
    for (SharedPtr<AEValueExpr>& then : in_thenValues)
    {
        list->AddNode(SharedPtr<AEValueExpr>(new AESearchedWhenClause(AutoPtr<AEBooleanExpr>(new BooleanLeaf()), then)));
    }
    return list;
}

// WHEN value THEN value, for each pair in order.
inline AutoPtr<AEValueList> SimpleWhens(std::vector<std::pair<SharedPtr<AEValueExpr>, SharedPtr<AEValueExpr>>> in_pairs)
{
    AutoPtr<AEValueList> list(new AEValueList());
    for (auto& pair : in_pairs)
    {
        list->AddNode(SharedPtr<AEValueExpr>(new AESimpleWhenClause(pair.first, pair.second)));
    }
    return list;
}

} // namespace AETreeTesting
