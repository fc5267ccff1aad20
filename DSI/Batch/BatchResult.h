// The outcomes a batch gathers while it runs and then hands to its caller.
#pragma once

#include "DSI/IBatchResult.h"

#include <utility>

namespace Tavro {
namespace DSI {

class BatchResult : public IBatchResult
{
public:
    enum Type
    {
        KNOWN_ROWCOUNT = 0,
        UNKNOWN_ROWCOUNT = 1,
        ERRORS = 2
    };

    /// The entry type's name; any other value ends the process.
    static const char* ResultToString(Type in_type);

    /// An empty result that takes entries, with room for the given number.
    explicit BatchResult(size_t in_expectedEntries);

    ~BatchResult() override;

    BatchResult(const BatchResult&) = delete;
    BatchResult& operator=(const BatchResult&) = delete;

    // While the batch runs.
    void AddRowCount(uint64_t in_rowCount);
    void AddUnknownRowCount();
    /// Takes the errors, leaving the given list empty.
    void AddErrors(std::vector<Support::ErrorException>& io_errors);
    /// Ends the adding and places the cursor before the first entry.
    void FinishAdding();

    MoveResult MoveNext() override;
    bool GetCurrentRowCount(uint64_t& out_rowCount) const override;
    const std::vector<Support::ErrorException>& GetCurrentErrors() const override;

private:
    enum AddState
    {
        ADDING = 0,
        READY = 1,    // before the first entry or after the last
        RETURNING = 2 // on an entry
    };

    typedef std::vector<std::pair<Type, uint64_t>> Entries;
    typedef std::vector<std::vector<Support::ErrorException>> ErrorLists;

    Entries m_results;
    ErrorLists m_errorLists;
    Entries::const_iterator m_resultItr;
    ErrorLists::const_iterator m_errorItr;
    AddState m_addState;
};

} // namespace DSI
} // namespace Tavro
