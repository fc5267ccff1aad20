// Helpers shared by the tests of the typed value classes: which error a call
// raises, with its parameters as UTF-8 text.
#pragma once

#include "Support/Exceptions/ErrorException.h"

#include <string>
#include <vector>

namespace ValueTesting {

struct Raised
{
    std::string key; // empty when nothing was raised
    std::vector<std::string> params;
};

template <typename Call>
Raised RaisedBy(Call in_call)
{
    Raised raised;
    try
    {
        in_call();
    }
    catch (const Tavro::Support::ErrorException& e)
    {
        raised.key = e.GetMessageKeyOrText().GetAsUTF8();
        for (const Tavro::Support::tavro_wstring& parameter : e.GetMessageParams())
        {
            raised.params.push_back(parameter.GetAsUTF8());
        }
    }
    return raised;
}

inline std::vector<std::string> Params(std::vector<std::string> in_params)
{
    return in_params;
}

} // namespace ValueTesting
