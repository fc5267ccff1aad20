// The binary collation, counting the patterns it compiles (and keeping them)
// and the values its matchers are asked to match: how LIKE's tests and
// benchmark see that a pattern is compiled only when it may have changed.
#pragma once

#include "DSI/DSIBinaryCollation.h"
#include "DSI/ILikeMatcher.h"
#include "Support/AutoPtr.h"

#include <string>
#include <utility>
#include <vector>

namespace ETreeTesting {

class CountingCollation : public Tavro::DSI::DSIBinaryCollation
{
public:
    Tavro::Support::AutoPtr<Tavro::DSI::ILikeMatcher> CreateLikeMatcher(const unsigned char* in_pattern,
                                                                        uint32_t in_patternLength,
                                                                        const unsigned char* in_escape,
                                                                        uint32_t in_escapeLength,
                                                                        Tavro::Support::EncodingType in_encoding) const override
    {
        ++m_compilations;
        m_patterns.push_back(std::string(reinterpret_cast<const char*>(in_pattern), in_patternLength));
        return Tavro::Support::AutoPtr<Tavro::DSI::ILikeMatcher>(new CountingMatcher(
            DSIBinaryCollation::CreateLikeMatcher(in_pattern, in_patternLength, in_escape, in_escapeLength,
                                                  in_encoding),
            m_matches));
    }

    mutable size_t m_compilations = 0;
    mutable size_t m_matches = 0;
    mutable std::vector<std::string> m_patterns;

private:
    class CountingMatcher : public Tavro::DSI::ILikeMatcher
    {
    public:
        CountingMatcher(Tavro::Support::AutoPtr<Tavro::DSI::ILikeMatcher> in_matcher, size_t& io_matches)
            : m_matcher(std::move(in_matcher)), m_matches(io_matches)
        {
        }
        bool Match(const void* in_value, uint32_t in_length) const override
        {
            ++m_matches;
            return m_matcher->Match(in_value, in_length);
        }

    private:
        Tavro::Support::AutoPtr<Tavro::DSI::ILikeMatcher> m_matcher;
        size_t& m_matches;
    };
};

} // namespace ETreeTesting
