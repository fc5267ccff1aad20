// Helpers for the interval value tests: the outcome of a call as one string.
#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <cstdint>

#include <string>

namespace IntervalTesting {

// "Key(parameter, ...)" of the ErrorException the call raises, or "" when it
// raises none.
template <typename Call>
std::string Raised(Call in_call)
{
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        std::string text = e.GetMessageKeyOrText().GetAsUTF8() + "(";
        const auto& parameters = e.GetMessageParams();
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            text += (i ? ", " : "") + parameters[i].GetAsUTF8();
        }
        return text + ")";
    }
    return std::string();
}

// The text of a parsed value, prefixed with "invalid:" when IsValid is false;
// or what the parse raised.
template <class Value, typename Parse, typename Format>
std::string ParseOutcome(Parse in_parse, Format in_format)
{
    Value value;
    const std::string raised = Raised([&] { in_parse(value); });
    if (!raised.empty())
    {
        return raised;
    }
    return (value.IsValid() ? "" : "invalid:") + in_format(value);
}

// The text the call computes, or what it raised.
template <typename Compute>
std::string TextOrRaised(Compute in_compute)
{
    std::string text;
    const std::string raised = Raised([&] { text = in_compute(); });
    return raised.empty() ? text : raised;
}

// A valid value from its text, for the classes without seconds.
template <class V>
V Val(const std::string& in_text)
{
    V value;
    value.Set(in_text.data(), in_text.size(), 9, true);
    return value;
}

// A valid value from its text, for the classes with seconds.
template <class V>
V Val(const std::string& in_text, int16_t in_precision)
{
    V value;
    value.Set(in_text.data(), in_text.size(), 9, static_cast<uint32_t>(in_precision), true);
    return value;
}

} // namespace IntervalTesting
