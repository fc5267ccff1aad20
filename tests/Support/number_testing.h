// Helpers shared by the number converter tests.
#pragma once

#include "Support/Exceptions/ProductException.h"
#include "Support/NumberConverter.h"

#include <gtest/gtest.h>

#include <string>

namespace NumberTesting
{

using Tavro::Support::ErrorException;
using Tavro::Support::tavro_wstring;

// The message key and the parameters (logging texts, UTF-8) of a raised
// number conversion error, or "<none>" when the call returned.
struct RaisedError
{
    std::string type;
    std::string key;
    std::vector<std::string> parameters;
};

inline RaisedError Describe(const ErrorException& in_error, const char* in_type)
{
    RaisedError raised{in_type, in_error.GetLocalizableDiagnostic().GetMessageKey().GetAsUTF8(), {}};
    for (const auto& parameter : in_error.GetLocalizableDiagnostic().GetMessageParameters())
    {
        raised.parameters.push_back(parameter.GetStringForLogging().GetAsUTF8());
    }
    return raised;
}

template <class F>
RaisedError Capture(F&& in_call)
{
    try
    {
        in_call();
    }
    catch (const Tavro::Support::NumberConversionInvalidDataException& e)
    {
        return Describe(e, "InvalidData");
    }
    catch (const Tavro::Support::NumberConversionOutOfRangeException& e)
    {
        return Describe(e, "OutOfRange");
    }
    return RaisedError{"<none>", "", {}};
}

// Expects an InvalidData ("StrToNumConvFailed") or OutOfRange error with the
// given key and the single parameter in_parameter.
template <class F>
::testing::AssertionResult Raises(F&& in_call, const std::string& in_key, const std::string& in_parameter)
{
    const RaisedError raised = Capture(in_call);
    const std::string expectedType = in_key == "StrToNumConvFailed" ? "InvalidData" : "OutOfRange";
    if (raised.type != expectedType || raised.key != in_key || raised.parameters.size() != 1 ||
        raised.parameters[0] != in_parameter)
    {
        std::string got = raised.type + " " + raised.key;
        for (const auto& p : raised.parameters)
        {
            got += " [" + p + "]";
        }
        return ::testing::AssertionFailure() << "expected " << expectedType << " " << in_key << " [" << in_parameter
                                             << "], got " << got;
    }
    return ::testing::AssertionSuccess();
}

} // namespace NumberTesting
