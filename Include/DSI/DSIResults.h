#pragma once

#include "DSI/IResults.h"
#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {

// The results of one execution in the order they were added, each with the
// parameter set it came from, walked by a cursor. Owns every result.
class DSIResults : public IResults
{
public:
    DSIResults();
    // Room for in_capacity results is reserved up front.
    explicit DSIResults(size_t in_capacity);
    ~DSIResults() override;

    DSIResults(const DSIResults&) = delete;
    DSIResults& operator=(const DSIResults&) = delete;

    // Takes the result over; it comes from no parameter set.
    void AddResult(IResult* in_result);
    // Takes the result over; parameter set 0 means none.
    void AddResult(Support::AutoPtr<IResult> in_result, uint64_t in_parameterSet);

    // Null once the sequence is exhausted (or when it is empty).
    IResult* GetCurrentResult() override;
    // With a current result, stores its parameter set and answers whether it
    // is one (not 0); without one, answers false and leaves the output alone.
    bool GetSourceParameterSet(uint64_t& out_index) const override;
    uint16_t GetResultsCount() override;
    // Whether a following result became current; stays exhausted at the end.
    bool Next() override;
    // The first result becomes current again.
    void Reset() override;

    // One result with the parameter set it came from.
    struct Record
    {
        Record(Support::AutoPtr<IResult>&& in_result, uint64_t in_parameterSet);
        ~Record();

        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;
        Record(Record&&) noexcept = default;
        Record& operator=(Record&&) noexcept = default;

        Support::AutoPtr<IResult> m_result;
        uint64_t m_parameterSet;
    };

private:
    bool HasCurrent() const { return m_currentIndex < m_results.size(); }

    // Held by value: a result costs one allocation, not two.
    std::vector<Record> m_results;
    size_t m_currentIndex;
};

} // namespace DSI
} // namespace Tavro
