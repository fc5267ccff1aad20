#pragma once

#include "Support/Exceptions/ErrorException.h"
#include "Support/SupportError.h"

#include <vector>

namespace Tavro {
namespace Support {

// A support-layer error: the state and key of a SupportError, component
// SUPPORT_ERROR, row and column unknown.
class SupportException : public ErrorException
{
public:
    explicit SupportException(const SupportError& in_error,
                              const std::vector<LocalizableString>& in_parameters = std::vector<LocalizableString>());
};

// The diagnostic of a SupportError with the given parameters.
LocalizableDiagnostic MakeSupportDiagnostic(const SupportError& in_error,
                                            const std::vector<LocalizableString>& in_parameters);

class InvalidTypeConversionException : public SupportException
{
public:
    InvalidTypeConversionException(const SupportError& in_error,
                                   const std::vector<LocalizableString>& in_parameters)
        : SupportException(in_error, in_parameters)
    {
    }
};

class BadTypeMetadataException : public SupportException
{
public:
    explicit BadTypeMetadataException(
        const SupportError& in_error,
        const std::vector<LocalizableString>& in_parameters = std::vector<LocalizableString>())
        : SupportException(in_error, in_parameters)
    {
    }
};

class BadPrecisionException : public BadTypeMetadataException
{
public:
    explicit BadPrecisionException(
        const SupportError& in_error,
        const std::vector<LocalizableString>& in_parameters = std::vector<LocalizableString>())
        : BadTypeMetadataException(in_error, in_parameters)
    {
    }
};

class BadScaleException : public BadTypeMetadataException
{
public:
    explicit BadScaleException(const SupportError& in_error) : BadTypeMetadataException(in_error) {}
};

} // namespace Support
} // namespace Tavro
