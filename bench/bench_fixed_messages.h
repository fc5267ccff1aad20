// A message source for benchmarks whose diagnostics need one but whose
// figures must not include loading message files.
#pragma once

#include "Support/IMessageSource.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace FerrowBench
{

// A fixed text for every key.
class FixedMessages : public Tavro::Support::IMessageSource
{
public:
    using WString = Tavro::Support::tavro_wstring;
    using Parameters = std::vector<WString>;

    int32_t GetNativeErrorCode(const WString&, int32_t) override { return 1; }
    void LoadMessage(const std::string&, const WString&, int32_t, WString& out) override { out = m_text; }
    void LoadMessage(const std::string&, const WString&, int32_t, WString& out, int32_t& code) override
    {
        out = m_text;
        code = 1;
    }
    void LoadMessage(const std::string&, const WString&, int32_t, const Parameters&, WString& out) override
    {
        out = m_text;
    }
    void LoadMessage(const std::string&, const WString&, int32_t, const Parameters&, WString& out,
                     int32_t& code) override
    {
        out = m_text;
        code = 1;
    }

private:
    const WString m_text{L"[Ferrow] String data, right truncated."};
};

} // namespace FerrowBench
