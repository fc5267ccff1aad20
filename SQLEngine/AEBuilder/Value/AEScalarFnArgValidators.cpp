#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"

#include "SQLEngine/SESqlEngineException.h"

#include <cmath>

namespace Tavro {
namespace SQLEngine {

namespace {

[[noreturn]] void ThrowDomainError(const SENameConstant& in_function)
{
    SETHROW(SE_ERR_SCALAR_FN_DOMAIN_ERROR, in_function.Get());
}

void ValidateUnitRange(double in_value, const SENameConstant& in_function)
{
    if ((in_value < -1.0) || (in_value > 1.0))
    {
        ThrowDomainError(in_function);
    }
}

void ValidatePositive(double in_value, const SENameConstant& in_function)
{
    if (in_value <= 0.0)
    {
        ThrowDomainError(in_function);
    }
}

} // namespace

void AEScalarFnMetadataFactory::ValidateACosArgs(double in_value)
{
    ValidateUnitRange(in_value, SE_ACOS_STR);
}

void AEScalarFnMetadataFactory::ValidateASinArgs(double in_value)
{
    ValidateUnitRange(in_value, SE_ASIN_STR);
}

void AEScalarFnMetadataFactory::ValidateATan2Args(double in_y, double in_x)
{
    if ((0.0 == in_y) && (0.0 == in_x))
    {
        ThrowDomainError(SE_ATAN2_STR);
    }
}

void AEScalarFnMetadataFactory::ValidateCotArgs(double in_value)
{
    if (0.0 == in_value)
    {
        ThrowDomainError(SE_COT_STR);
    }
}

void AEScalarFnMetadataFactory::ValidateLogArgs(double in_value)
{
    ValidatePositive(in_value, SE_LOG_STR);
}

void AEScalarFnMetadataFactory::ValidateLog10Args(double in_value)
{
    ValidatePositive(in_value, SE_LOG10_STR);
}

void AEScalarFnMetadataFactory::ValidateSqrtArgs(double in_value)
{
    if (in_value < 0.0)
    {
        ThrowDomainError(SE_SQRT_STR);
    }
}

template <class Exponent>
void AEScalarFnMetadataFactory::ValidatePowerArgs(double in_base, Exponent in_exponent)
{
    const double exponent = static_cast<double>(in_exponent);
    double integral = 0.0;
    // A NaN exponent passes, as NaN passes every check.
    const bool isFractional = std::isfinite(exponent) && (0.0 != std::modf(exponent, &integral));
    if (((0.0 == in_base) && (exponent < 0.0)) || ((in_base < 0.0) && isFractional))
    {
        ThrowDomainError(SE_POWER_STR);
    }
}

template void AEScalarFnMetadataFactory::ValidatePowerArgs<int>(double, int);
template void AEScalarFnMetadataFactory::ValidatePowerArgs<double>(double, double);

void AEScalarFnMetadataFactory::ValidateModArgs(double in_divisor)
{
    if (0.0 == in_divisor)
    {
        SETHROW(SE_ERR_DIVISION_BY_ZERO);
    }
}

void AEScalarFnMetadataFactory::ValidateModArgs(const Support::TDWExactNumericType& in_divisor)
{
    if (in_divisor.IsZero())
    {
        SETHROW(SE_ERR_DIVISION_BY_ZERO);
    }
}

} // namespace SQLEngine
} // namespace Tavro
