#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEValueList;
class DSIExtDataEngineContext;

// The metadata rules of the engine's scalar functions: the result type, the
// result's column metadata and the type expected of each argument, and the
// checks of a call's argument count and types. Until the function metadata
// rules are written, both operations raise SE_ERR_OPT_FEAT_NOT_IMPL.
class AEScalarFnMetadataFactory
{
public:
    // The three outputs must be empty on entry. A name the engine does not
    // know raises SE_ERR_INVALID_SCALAR_FN_NAME with the name.
    static void MakeNewMetadata(DSIExtDataEngineContext* in_context, const Support::tavro_wstring& in_name,
                                SEScalarFnID in_functionId, AEValueList* in_arguments,
                                Support::AutoPtr<Support::SqlTypeMetadata>& out_resultType,
                                Support::AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata,
                                std::vector<Support::SqlTypeMetadata*>& out_expectedArgMetadata);

    // Raises the engine error of the first violation of the call's argument
    // count or types.
    static void ValidateMetadata(DSIExtDataEngineContext* in_context, const Support::tavro_wstring& in_name,
                                 SEScalarFnID in_functionId, AEValueList* in_arguments);

    // The argument checks of the numeric functions, applied to literal
    // arguments when the tree is built and to every row's values when the
    // engine evaluates the function. Each raises SE_ERR_SCALAR_FN_DOMAIN_ERROR
    // with the function's name (MOD: SE_ERR_DIVISION_BY_ZERO) and returns
    // otherwise; a NaN passes every check.
    static void ValidateACosArgs(double in_value);
    static void ValidateASinArgs(double in_value);
    static void ValidateATan2Args(double in_y, double in_x);
    static void ValidateCotArgs(double in_value);
    static void ValidateLogArgs(double in_value);
    static void ValidateLog10Args(double in_value);
    // Negative zero is not below zero.
    static void ValidateSqrtArgs(double in_value);
    // A zero base with a negative exponent, or a negative base with a
    // fractional exponent.
    template <class Exponent>
    static void ValidatePowerArgs(double in_base, Exponent in_exponent);
    static void ValidateModArgs(double in_divisor);
    static void ValidateModArgs(const Support::TDWExactNumericType& in_divisor);
};

} // namespace SQLEngine
} // namespace Tavro
