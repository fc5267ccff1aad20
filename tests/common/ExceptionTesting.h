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

} // namespace FerrowTest
