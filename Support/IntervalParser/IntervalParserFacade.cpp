#include "Support/IntervalParser/IntervalParserFacade.h"

#include "Support/Tavro.h"

namespace Tavro {
namespace Support {

IntervalParserFacade::IntervalParserFacade() : m_intervalParser(new IntervalParser())
{
}

bool IntervalParserFacade::Parse(const char* in_text, IntervalData& io_data)
{
    TAVRO_ASSERT(!m_intervalParser.IsNull());
    return m_intervalParser->Parse(in_text, io_data);
}

} // namespace Support
} // namespace Tavro
