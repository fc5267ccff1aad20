/*
 * Evaluates the scalar functions that work on double arguments. One table gives each one-argument
 * function its operation type, log name, argument check and formula, a macro turns every row into
 * a struct, and ETDoubleFnT is instantiated over those structs. For a row of data, RetrieveData
 * fetches the argument, and Deliver then either marks the result NULL or stores what Compute
 * returns. The two-argument arctangent stands outside the table because it needs a binary holder
 * and a check over both values.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETDoubleFns.h"

#include "ETNumericFnSupport.h"
#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnConstants.h"

#include <cmath>

namespace Tavro {
namespace SQLEngine {

using namespace ScalarFnImpl;

namespace {

// Fills the check column for operations that accept any double, so that every table row expands to
// the same check(x) call.
void NoCheck(double) {}

} // namespace

// X(operation, log string, check, value)
#define ET_DOUBLE_OPERATIONS(X)                                                                   \
    X(ETACosOperation, "ETACosFn", AEScalarFnMetadataFactory::ValidateACosArgs, std::acos(x))     \
    X(ETASinOperation, "ETASinFn", AEScalarFnMetadataFactory::ValidateASinArgs, std::asin(x))     \
    X(ETATanOperation, "ETATanFn", NoCheck, std::atan(x))                                         \
    X(ETCosOperation, "ETCosFn", NoCheck, std::cos(x))                                            \
    X(ETCotOperation, "ETCotFn", AEScalarFnMetadataFactory::ValidateCotArgs, 1.0 / std::tan(x))   \
    X(ETDegreesOperation, "ETDegreesFn", NoCheck, x* SE_RADIANS_TO_DEGREES)                       \
    X(ETExpOperation, "ETExpFn", NoCheck, std::exp(x))                                            \
    X(ETLogOperation, "ETLogFn", AEScalarFnMetadataFactory::ValidateLogArgs, std::log(x))         \
    X(ETLog10Operation, "ETLog10Fn", AEScalarFnMetadataFactory::ValidateLog10Args, std::log10(x)) \
    X(ETRadiansOperation, "ETRadiansFn", NoCheck, x* SE_DEGREES_TO_RADIANS)                       \
    X(ETSinOperation, "ETSinFn", NoCheck, std::sin(x))                                            \
    X(ETSqrtOperation, "ETSqrtFn", AEScalarFnMetadataFactory::ValidateSqrtArgs, std::sqrt(x))     \
    X(ETTanOperation, "ETTanFn", NoCheck, std::tan(x))

// The value column is pasted in as text and refers to x, so the parameter of Compute has to keep
// that name. The check comes before the formula: when it throws, no value is computed.
#define ET_DEFINE_DOUBLE_OPERATION(operation, logName, check, value) \
    struct operation                                                 \
    {                                                                \
        static constexpr const wchar_t* LOG_NAME = L"" logName;      \
        static double Compute(double x)                              \
        {                                                            \
            check(x);                                                \
            return value;                                            \
        }                                                            \
    };
ET_DOUBLE_OPERATIONS(ET_DEFINE_DOUBLE_OPERATION)
#undef ET_DEFINE_DOUBLE_OPERATION

ET_DEFINE_SCALAR_FN_TEMPLATE_CONSTRUCTOR(ETDoubleFnT, ETUnaryFnT<double>)

template <class T>
Support::tavro_wstring ETDoubleFnT<T>::GetLogString() const
{
    return Support::tavro_wstring(T::LOG_NAME);
}

template <class T>
bool ETDoubleFnT<T>::RetrieveData(ETDataRequest& io_request)
{
    // FetchArguments runs before Deliver is entered, and the lambda runs only if it returned true.
    // So m_value is read after the fetch, and a NULL argument never reaches the check or the
    // formula.
    return Deliver<double>(this->FetchArguments(), io_request, [this] { return T::Compute(*m_value); });
}

// The cls column of the list is not needed here; only the operation selects the instantiation.
#define ET_INSTANTIATE_DOUBLE_FN(cls, operation) template class ETDoubleFnT<operation>;
ET_DOUBLE_FN_LIST(ET_INSTANTIATE_DOUBLE_FN)
#undef ET_INSTANTIATE_DOUBLE_FN

ETATan2Fn::ETATan2Fn(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments)
    : ETBinaryFnT<double, double>(in_metadata, std::move(in_arguments))
{
}

Support::tavro_wstring ETATan2Fn::GetLogString() const
{
    return Support::tavro_wstring(L"ETATan2Fn");
}

bool ETATan2Fn::RetrieveData(ETDataRequest& io_request)
{
    return Deliver<double>(FetchArguments(), io_request, [this] {
        AEScalarFnMetadataFactory::ValidateATan2Args(*m_firstValue, *m_secondValue);
        // std::atan2 takes the ordinate first, so the order of the arguments matters: 1 and 0 give
        // about 1.5708, while 0 and 1 give 0.
        return std::atan2(*m_firstValue, *m_secondValue);
    });
}

} // namespace SQLEngine
} // namespace Tavro
