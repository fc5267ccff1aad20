#pragma once

#include "Support/AutoPtr.h"
#include "Support/IntervalParser/IntervalData.h"
#include "Support/IntervalParser/IntervalParser.h"

namespace Tavro {
namespace Support {

// The interval-literal parser as the converters use it: each converter that
// reads interval text owns one facade. Not for concurrent use.
class IntervalParserFacade
{
public:
    IntervalParserFacade();

    // True when the text begins with a well-formed interval literal (or holds
    // nothing but blanks); false on a syntax error, in which case the caller
    // reads the text as plain interval fields instead.
    bool Parse(const char* in_text, IntervalData& io_data);

private:
    AutoPtr<IntervalParser> m_intervalParser;
};

} // namespace Support
} // namespace Tavro
