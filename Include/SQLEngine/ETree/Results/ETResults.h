#pragma once

#include "DSI/IResults.h"
#include "Support/AutoPtr.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace SQLEngine {

// Several lists of results (of the statements of a batch, or of successive
// parts of one execution) read as one list.
class ETResults : public DSI::IResults
{
public:
    ETResults();
    ~ETResults() override;

    ETResults(const ETResults&) = delete;
    ETResults& operator=(const ETResults&) = delete;

    // Appended and owned; a null list is a programming error (an internal
    // assertion).
    void AddResults(Support::AutoPtr<DSI::IResults> in_results);

    DSI::IResult* GetCurrentResult() override;
    bool GetSourceParameterSet(uint64_t& out_index) const override;
    // The members' counts added up, at most 65535.
    uint16_t GetResultsCount() override;
    bool Next() override;
    void Reset() override;

private:
    Support::AutoVector<DSI::IResults> m_results;
    size_t m_position;
    uint16_t m_total;
};

} // namespace SQLEngine
} // namespace Tavro
