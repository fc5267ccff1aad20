// Helpers for tests that check which error a call raises.
#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <string>

namespace FerrowTest
{

// The message key of the ErrorException the call raises, or "" when it raises
// none (other exception kinds pass through and fail the test).
template <typename Call>
std::string RaisedKey(Call in_call)
{
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        return e.GetMessageKeyOrText().GetAsUTF8();
    }
    return std::string();
}

// "component|key|parameter|parameter..." of the ErrorException the call
// raises, or "" when it raises none.
template <typename Call>
std::string RaisedErrorText(Call in_call)
{
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        std::string text = std::to_string(e.GetComponentId()) + "|" + e.GetMessageKeyOrText().GetAsUTF8();
        for (const Tavro::Support::tavro_wstring& parameter : e.GetMessageParams())
        {
            text += "|" + parameter.GetAsUTF8();
        }
        return text;
    }
    return std::string();
}

} // namespace FerrowTest
