#pragma once

#include "Support/Exceptions/ErrorException.h"

namespace Tavro {
namespace Support {

// A general error of the product (state always DIAG_GENERAL_ERROR). A bare
// key is looked up in the support layer's messages (SUPPORT_ERROR).
class ProductException : public ErrorException
{
public:
    explicit ProductException(const tavro_wstring& in_msgKey);
    explicit ProductException(const LocalizableDiagnostic& in_diagnostic);
};

class StartupInitException : public ProductException
{
public:
    explicit StartupInitException(const tavro_wstring& in_msgKey) : ProductException(in_msgKey) {}
};

class NumberConversionException : public ProductException
{
public:
    explicit NumberConversionException(const tavro_wstring& in_msgKey) : ProductException(in_msgKey) {}
    explicit NumberConversionException(const LocalizableDiagnostic& in_diagnostic) : ProductException(in_diagnostic) {}
};

class NumberConversionInvalidDataException : public NumberConversionException
{
public:
    explicit NumberConversionInvalidDataException(const tavro_wstring& in_msgKey)
        : NumberConversionException(in_msgKey)
    {
    }
    explicit NumberConversionInvalidDataException(const LocalizableDiagnostic& in_diagnostic)
        : NumberConversionException(in_diagnostic)
    {
    }
};

class NumberConversionOutOfRangeException : public NumberConversionException
{
public:
    explicit NumberConversionOutOfRangeException(const LocalizableDiagnostic& in_diagnostic)
        : NumberConversionException(in_diagnostic)
    {
    }
};

} // namespace Support
} // namespace Tavro
