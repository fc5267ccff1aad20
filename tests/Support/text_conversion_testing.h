// Helpers of the tests of text parsed into values and of binary and GUID
// values: outcomes written as short codes, and ASCII text widened into the
// code units of an encoding.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/IConversionListener.h"

#include <string>
#include <vector>

namespace FerrowTest {

// Every outcome posted, as its SQLSTATE with the side: "22003>" too large,
// "22003<" too small, "22003?" invalid side; "01S07v" rounded down, "01S07^"
// rounded up; "22015>" and so on for interval fields.
class OutcomeListener : public Tavro::Support::IConversionListener
{
public:
    void Post(const Tavro::Support::ConversionResult& in_result) override { m_codes.push_back(CodeOf(in_result)); }

    // The codes joined by blanks; empty when nothing was posted.
    std::string Outcomes() const
    {
        std::string joined;
        for (const std::string& code : m_codes)
        {
            joined += (joined.empty() ? "" : " ") + code;
        }
        return joined;
    }

    void Clear() { m_codes.clear(); }

    static std::string CodeOf(const Tavro::Support::ConversionResult& in_result)
    {
        using namespace Tavro::Support;
        switch (in_result.GetConversionState())
        {
        case CONV_INVALID_CHAR_VAL_FOR_CAST:
            return "22018";
        case CONV_NUMERIC_OUT_OF_RANGE:
            return "22003" + Side(in_result.GetOverflowSpecifier());
        case CONV_INTERVAL_FIELD_OVERFLOW:
            return "22015" + Side(in_result.GetOverflowSpecifier());
        case CONV_FRACTIONAL_TRUNCATION:
            return CONV_TRUNCATION_ROUNDED_DOWN == in_result.GetFractionalTruncationSpecifier() ? "01S07v" : "01S07^";
        case CONV_STRING_TRUNCATION:
            return "01004";
        case CONV_STRING_TRUNCATION_ERR:
            return "22001";
        case CONV_DATETIME_FIELD_OVERFLOW:
            return "22008";
        default:
            return "state " + std::to_string(in_result.GetConversionState());
        }
    }

    std::vector<std::string> m_codes;

private:
    static std::string Side(Tavro::Support::TypeConversionOverflowSpecifier in_side)
    {
        using namespace Tavro::Support;
        return CONV_OVERFLOW_TOO_LARGE == in_side ? ">" : CONV_OVERFLOW_TOO_SMALL == in_side ? "<" : "?";
    }
};

// The bytes of ASCII text (or Latin-1 bytes) as code units of the encoding:
// the byte in the unit's low byte, the other bytes zero.
inline std::string Widen(const std::string& in_text, Tavro::Support::EncodingType in_encoding)
{
    using namespace Tavro::Support;
    const size_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const bool bigEndian = ENC_UTF_16BE == in_encoding || ENC_UTF_32BE == in_encoding;
    std::string wide(in_text.size() * unit, '\0');
    for (size_t i = 0; i < in_text.size(); ++i)
    {
        wide[i * unit + (bigEndian ? unit - 1 : 0)] = in_text[i];
    }
    return wide;
}

// The wide encodings every text table also runs in.
inline const std::vector<Tavro::Support::EncodingType>& WideEncodings()
{
    static const std::vector<Tavro::Support::EncodingType> encodings{
        Tavro::Support::ENC_UTF_16LE, Tavro::Support::ENC_UTF_32LE, Tavro::Support::ENC_UTF_16BE};
    return encodings;
}

} // namespace FerrowTest
