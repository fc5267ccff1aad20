// A warning listener that takes every record and keeps none, for benchmarks
// and tests where conversions report nothing or their reports do not matter.
#pragma once

#include "Support/IWarningListener.h"
#include "Support/SQLState.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FerrowTest {

using Tavro::Support::DiagState;
using Tavro::Support::ErrorException;
using Tavro::Support::SQLState;
using Tavro::Support::tavro_wstring;

class QuietWarningListener : public Tavro::Support::IWarningListener
{
public:
    std::string GetLocale() override { return "en-US"; }
    void PostError(DiagState, int32_t, const tavro_wstring&, const std::vector<tavro_wstring>&, int64_t,
                   int32_t) override
    {
    }
    void PostError(DiagState, int32_t, const tavro_wstring&, int64_t, int32_t) override {}
    void PostError(const SQLState&, int32_t, const tavro_wstring&, const std::vector<tavro_wstring>&, int64_t,
                   int32_t) override
    {
    }
    void PostError(const SQLState&, int32_t, const tavro_wstring&, int64_t, int32_t) override {}
    void PostError(ErrorException&) override {}
    void PostPreformattedError(DiagState, int32_t, const tavro_wstring&, int64_t, int32_t) override {}
    void PostPreformattedError(const SQLState&, int32_t, const tavro_wstring&, int64_t, int32_t) override {}
    void PostPreformattedWarning(DiagState, int32_t, const tavro_wstring&, int64_t, int32_t) override {}
    void PostPreformattedWarning(const SQLState&, int32_t, const tavro_wstring&, int64_t, int32_t) override {}
    void PostWarning(DiagState, int32_t, const tavro_wstring&, int64_t, int32_t) override {}
    void PostWarning(const SQLState&, int32_t, const tavro_wstring&, int64_t, int32_t) override {}
    void PostWarning(DiagState, int32_t, const tavro_wstring&, const std::vector<tavro_wstring>&, int64_t,
                     int32_t) override
    {
    }
    void PostWarning(const SQLState&, int32_t, const tavro_wstring&, const std::vector<tavro_wstring>&, int64_t,
                     int32_t) override
    {
    }
    void PostWarning(ErrorException&, DiagState) override {}
    void PostWarning(ErrorException&, const SQLState&) override {}
    void SetLocale(const std::string&) override {}
};

} // namespace FerrowTest
