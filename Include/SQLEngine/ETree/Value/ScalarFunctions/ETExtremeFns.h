#pragma once

#include "SQLEngine/DSIExtCellComparatorFactory.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/Value/ETScalarFn.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

// GREATEST(v1, v2, ...) and LEAST(v1, v2, ...): every argument arrives in the
// result's type and is compared by the comparator of that type; NULLs are
// passed over, so the result is NULL only when every argument is. Of equal
// values the first is chosen. The chosen argument is then read again
// straight into the caller's request, with its offset and maximum size, so
// that a long value comes in pieces, as IFNULL reads its choice.
class ETExtremeFn final : public ETScalarFn
{
public:
    // One expected type per argument (copied); the comparator is owned.
    ETExtremeFn(bool in_isGreatest, const std::vector<Support::SqlTypeMetadata*>& in_metadata,
                Support::AutoPtr<ETValueList> in_arguments, Support::AutoPtr<ICellComparator> in_comparator);
    ~ETExtremeFn() override;

    size_t GetChildCount() const override;
    ETNode* GetChild(size_t in_index) override;
    Support::tavro_wstring GetLogString() const override;
    void Close() override;
    bool IsOpen() override;
    void Reset() override;
    void Open() override;
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    // The position of the row's chosen argument, or none when all are NULL.
    bool Choose(size_t& out_position);
    // Whether the candidate's value beats the one chosen so far.
    bool Beats(const ETDataRequest& in_candidate, const ETDataRequest& in_chosen) const;

    bool m_isGreatest;
    Support::AutoPtr<ETValueList> m_arguments;
    std::vector<ETDataRequest> m_requests;
    Support::AutoPtr<ICellComparator> m_comparator;
    // The choice of the row whose value is being read, for its later pieces.
    size_t m_chosen;
    bool m_isChosenNull;
};

} // namespace SQLEngine
} // namespace Tavro
