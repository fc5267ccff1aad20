#pragma once

#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

class AEQueryScope;
class AEValueList;
class DSIExtAggregateFunction;
class DSIExtScalarFunction;

// Builds one function call (a PS_NT_SCALAR_OR_AGGR_FN node). The driver is
// offered the call first, as a scalar function of that many arguments and
// then, with one argument, as an aggregate; only a call the driver does not
// take is a built-in, so a driver function hides a built-in of its name. An
// aggregate written with DISTINCT or ALL can only be the driver's.
class AEScalarOrAggrFnBuilder : public AEBuilderBaseT<AEValueExpr, Support::SharedPtr<AEValueExpr>>
{
public:
    explicit AEScalarOrAggrFnBuilder(Support::SharedPtr<AEQueryScope> in_queryScope);
    ~AEScalarOrAggrFnBuilder() override;

    // The built-in function of the name (in any letter case) for a call of
    // in_argumentCount arguments, or SE_FN_NOT_BUILT_IN for a name that is no
    // built-in. LOCATE, SUBSTRING, CURRENT_TIME, CURRENT_TIMESTAMP and RAND
    // name a variant per count and raise SE_ERR_INVALID_SCALAR_FN_ARG_COUNT
    // with their name for any other count; the other functions' counts are
    // checked with their arguments.
    static SEScalarFnID GetScalarFnID(const Support::tavro_wstring& in_name, unsigned long in_argumentCount);

protected:
    void VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node) override;

    // A call of a built-in function: CAST becomes an AECastFn, every other
    // function (CONVERT included) an AEScalarFn, typed and then checked by
    // the function metadata rules. The FORMAT literal of a CAST is the
    // node's format, not an argument; the parse tree is left as it is.
    void BuildScalarFn(PSNonTerminalParseNode* in_node);
    // The arguments of the list node (owned by the caller), none for the
    // null parse node. The type arguments of CAST and CONVERT are checked
    // before any argument is built, and a type name parsed as a column is
    // taken as the name's text.
    Support::AutoPtr<AEValueList> BuildArguments(PSParseNode* in_arguments, SEScalarFnID in_functionId);
    // Calls of the driver's functions, typed by the driver's objects, which
    // are told the arguments' types.
    void BuildCustomScalarFn(Support::SharedPtr<DSIExtScalarFunction> in_function, PSParseNode* in_arguments);
    void BuildCustomAggregateFn(Support::SharedPtr<DSIExtAggregateFunction> in_aggregate, PSParseNode* in_arguments);

private:
    // The first in_count arguments of the list node.
    Support::AutoPtr<AEValueList> BuildLeadingArguments(PSParseNode* in_arguments, size_t in_count,
                                                        SEScalarFnID in_functionId);
    // An aggregate written with a set quantifier, which only the driver has.
    void BuildQuantifiedAggregate(PSNonTerminalParseNode* in_function);
    // Argument 1 of CAST or CONVERT as the type name it holds.
    Support::SharedPtr<AEValueExpr> BuildTypeNameArgument(PSParseNode* in_argument, SEScalarFnID in_functionId);

    Support::SharedPtr<AEQueryScope> m_queryScope;
};

} // namespace SQLEngine
} // namespace Tavro
