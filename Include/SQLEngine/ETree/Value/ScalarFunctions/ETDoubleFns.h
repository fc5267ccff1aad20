#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETBinaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETUnaryFnT.h"

namespace Tavro {
namespace SQLEngine {

// The one-argument double functions, one line each: X(class, operation).
// Each operation checks its argument with the tree builder's validator
// (ACOS and ASIN -1 to 1, COT not 0, LOG and LOG10 above 0, SQRT not below
// 0), then computes with the platform's function of that name; DEGREES and
// RADIANS scale by the engine's constants.
#define ET_DOUBLE_FN_LIST(X)           \
    X(ETACosFn, ETACosOperation)       \
    X(ETASinFn, ETASinOperation)       \
    X(ETATanFn, ETATanOperation)       \
    X(ETCosFn, ETCosOperation)         \
    X(ETCotFn, ETCotOperation)         \
    X(ETDegreesFn, ETDegreesOperation) \
    X(ETExpFn, ETExpOperation)         \
    X(ETLogFn, ETLogOperation)         \
    X(ETLog10Fn, ETLog10Operation)     \
    X(ETRadiansFn, ETRadiansOperation) \
    X(ETSinFn, ETSinOperation)         \
    X(ETSqrtFn, ETSqrtOperation)       \
    X(ETTanFn, ETTanOperation)

// A one-argument double function over its operation, which gives the log
// string (LOG_NAME), the check (Validate) and the value (Compute).
template <class Operation>
class ETDoubleFnT final : public ETUnaryFnT<double>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETDoubleFnT);
};

#define ET_DECLARE_DOUBLE_FN(cls, operation)      \
    struct operation;                             \
    extern template class ETDoubleFnT<operation>; \
    using cls = ETDoubleFnT<operation>;
ET_DOUBLE_FN_LIST(ET_DECLARE_DOUBLE_FN)
#undef ET_DECLARE_DOUBLE_FN

// ATAN2(y, x), y the first argument; both zero raise the domain error.
class ETATan2Fn final : public ETBinaryFnT<double, double>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETATan2Fn);
};

} // namespace SQLEngine
} // namespace Tavro
