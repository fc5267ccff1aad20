// A listener for conversion tests that names every outcome posted to it by
// SQLSTATE and side ("22003 too large", "01S07 down"), so that tables of
// cases state the expected outcome in one short string. The routines post
// the shared instances, which are told apart by identity.
#pragma once

#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/IConversionListener.h"

#include <string>
#include <vector>

namespace FerrowTest {

inline std::string NameOfOutcome(const Tavro::Support::ConversionResult& in_result)
{
    using Tavro::Support::ConversionResult;
    using namespace Tavro::Support;
    const struct
    {
        const ConversionResult* result;
        const char* name;
    } known[] = {
        {&ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_LARGE), "22003 too large"},
        {&ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_TOO_SMALL), "22003 too small"},
        {&ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(CONV_OVERFLOW_INVALID), "22003 invalid"},
        {&ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_DOWN), "01S07 down"},
        {&ConversionResult::MAKE_FRACTIONAL_TRUNCATION(CONV_TRUNCATION_ROUNDED_UP), "01S07 up"},
        {&ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_TOO_LARGE), "22015 too large"},
        {&ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_TOO_SMALL), "22015 too small"},
        {&ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(CONV_OVERFLOW_INVALID), "22015 invalid"},
        {&ConversionResult::MAKE_INVALID_FRACTIONAL_PRECISION(), "22015 fractional precision"},
        {&ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW(), "22008"},
        {&ConversionResult::MAKE_STRING_TRUNCATION(), "01004"},
        {&ConversionResult::MAKE_STRING_TRUNCATION_ERR(), "22001"},
    };
    for (const auto& entry : known)
    {
        if (entry.result == &in_result)
        {
            return entry.name;
        }
    }
    return "unexpected " + in_result.GetMessageKey().GetAsUTF8();
}

class NamingConversionListener : public Tavro::Support::IConversionListener
{
public:
    void Post(const Tavro::Support::ConversionResult& in_result) override { m_posted.push_back(NameOfOutcome(in_result)); }

    /// The single outcome posted, "" when none; every outcome joined by ", "
    /// when there were several.
    std::string Outcome() const
    {
        std::string joined;
        for (const std::string& name : m_posted)
        {
            joined += (joined.empty() ? "" : ", ") + name;
        }
        return joined;
    }

    std::vector<std::string> m_posted;
};

} // namespace FerrowTest
