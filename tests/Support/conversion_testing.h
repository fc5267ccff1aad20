// Helpers shared by the tests of the value conversions: a listener that
// records every outcome posted to it, in order, and the platform set up
// with its stream converters.
#pragma once

#include "Support/ICU/IWStreamConverterFactory.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/IConversionListener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace FerrowTest {

// Message keys of the posted outcomes, in the order they came.
class RecordingConversionListener : public Tavro::Support::IConversionListener
{
public:
    void Post(const Tavro::Support::ConversionResult& in_result) override
    {
        m_keys.push_back(in_result.GetMessageKey().GetAsUTF8());
        m_states.push_back(in_result.GetConversionState());
    }

    std::vector<std::string> m_keys;
    std::vector<Tavro::Support::ConversionState> m_states;
};

// The platform object for the lifetime of a test, with the tools layer's
// byte converters switched on or off (off: every transcoding goes through
// ICU). The switch is restored afterwards.
class PlatformForConversions
{
public:
    explicit PlatformForConversions(bool in_useByteConverters = true)
        : m_platform(Tavro::Support::Platform::InitializePlatform())
    {
        m_platform->GetWStreamConverterFactory()->SetUseSiconv(in_useByteConverters);
    }

    ~PlatformForConversions()
    {
        m_platform->GetWStreamConverterFactory()->SetUseSiconv(true);
        Tavro::Support::Platform::UninitializePlatform();
    }

    PlatformForConversions(const PlatformForConversions&) = delete;
    PlatformForConversions& operator=(const PlatformForConversions&) = delete;

private:
    Tavro::Support::Platform* m_platform;
};

} // namespace FerrowTest
