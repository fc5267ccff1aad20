#include "DSI/DSIResults.h"

#include "DSI/IResult.h"
#include "Support/NumberCast.h"

namespace Tavro {
namespace DSI {

DSIResults::Record::Record(Support::AutoPtr<IResult>&& in_result, uint64_t in_parameterSet)
    : m_result(std::move(in_result)), m_parameterSet(in_parameterSet)
{
}

DSIResults::Record::~Record() = default;

DSIResults::DSIResults() : m_currentIndex(0) {}

DSIResults::DSIResults(size_t in_capacity) : m_currentIndex(0)
{
    if (0 != in_capacity)
    {
        m_results.reserve(in_capacity);
    }
}

DSIResults::~DSIResults() = default;

void DSIResults::AddResult(IResult* in_result)
{
    AddResult(Support::AutoPtr<IResult>(in_result), 0);
}

void DSIResults::AddResult(Support::AutoPtr<IResult> in_result, uint64_t in_parameterSet)
{
    TAVRO_ASSERT(!in_result.IsNull());
    // The result moves into the record only once room for it is made, so it
    // is freed if appending fails.
    m_results.emplace_back(std::move(in_result), in_parameterSet);
}

IResult* DSIResults::GetCurrentResult()
{
    return HasCurrent() ? m_results[m_currentIndex].m_result.Get() : nullptr;
}

bool DSIResults::GetSourceParameterSet(uint64_t& out_index) const
{
    if (!HasCurrent())
    {
        return false;
    }
    out_index = m_results[m_currentIndex].m_parameterSet;
    return 0 != out_index;
}

uint16_t DSIResults::GetResultsCount()
{
    return Support::tavro_number_cast_throw<uint16_t>(m_results.size(), __func__, __FILE__, __LINE__);
}

bool DSIResults::Next()
{
    if (!HasCurrent())
    {
        return false;
    }
    ++m_currentIndex;
    return HasCurrent();
}

void DSIResults::Reset()
{
    m_currentIndex = 0;
}

} // namespace DSI
} // namespace Tavro
