// The application's 8-bit encoding held for one test, shared by the fixtures
// of the in-process tests and of the exported functions.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/tavro_wstring.h"

namespace FerrowTest {

/// The application's 8-bit encoding for one test, put back after it.
class ScopedAppEncoding
{
public:
    explicit ScopedAppEncoding(Tavro::Support::EncodingType in_encoding)
        : m_previous(Tavro::Support::tavro_wstring::s_appCharEncoding.load())
    {
        Tavro::Support::tavro_wstring::s_appCharEncoding.store(in_encoding);
    }
    ~ScopedAppEncoding() { Tavro::Support::tavro_wstring::s_appCharEncoding.store(m_previous); }

    ScopedAppEncoding(const ScopedAppEncoding&) = delete;
    ScopedAppEncoding& operator=(const ScopedAppEncoding&) = delete;

private:
    Tavro::Support::EncodingType m_previous;
};

} // namespace FerrowTest
