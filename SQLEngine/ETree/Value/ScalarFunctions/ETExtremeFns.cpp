/*
 * Returns the greatest or the least of two or more arguments, ignoring those that are NULL; the
 * result is NULL only when all of them are. Choose fetches every argument into its own request and
 * lets the comparator find the winner's position. RetrieveData then asks the winning argument
 * again, this time into the caller's request. The choice is made at offset 0 and remembered, so
 * reading a long value has to start there and later pieces come from the same argument.
 */
#include "SQLEngine/ETree/Value/ScalarFunctions/ETExtremeFns.h"

#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

// Until a first choice is made, m_isChosenNull is true, so a read at a later offset yields NULL
// instead of the argument at position 0. The metadata may have more entries than there are
// arguments; only the leading ones are used.
ETExtremeFn::ETExtremeFn(bool in_isGreatest, const std::vector<Support::SqlTypeMetadata*>& in_metadata,
                         Support::AutoPtr<ETValueList> in_arguments, Support::AutoPtr<ICellComparator> in_comparator)
    : m_isGreatest(in_isGreatest),
      m_arguments(std::move(in_arguments)),
      m_comparator(std::move(in_comparator)),
      m_chosen(0),
      m_isChosenNull(true)
{
    TAVRO_ASSERT(!m_arguments.IsNull() && !m_comparator.IsNull());
    const size_t count = m_arguments->GetChildCount();
    TAVRO_ASSERT((count >= 2) && (count <= in_metadata.size()));
    // Reserved first: a request copied by a growing vector would lose its holder.
    m_requests.reserve(count);
    for (size_t position = 0; position < count; ++position)
    {
        m_requests.emplace_back(in_metadata[position], true);
        // The comparison runs over complete buffers, so no argument may arrive cut short.
        m_requests.back().SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
    }
}

ETExtremeFn::~ETExtremeFn() = default;

size_t ETExtremeFn::GetChildCount() const
{
    return m_arguments->GetChildCount();
}

ETNode* ETExtremeFn::GetChild(size_t in_index)
{
    return m_arguments->GetChild(in_index);
}

Support::tavro_wstring ETExtremeFn::GetLogString() const
{
    return Support::tavro_wstring(m_isGreatest ? L"ETGreatestFn" : L"ETLeastFn");
}

void ETExtremeFn::Close()
{
    m_arguments->Close();
}

bool ETExtremeFn::IsOpen()
{
    return m_arguments->IsOpen();
}

void ETExtremeFn::Reset()
{
    m_arguments->Reset();
}

void ETExtremeFn::Open()
{
    m_arguments->Open();
}

// Both tests are strict, so an equal candidate does not replace the one already chosen and the
// earliest of equal arguments wins.
bool ETExtremeFn::Beats(const ETDataRequest& in_candidate, const ETDataRequest& in_chosen) const
{
    Support::SqlData& candidate = *in_candidate.GetSqlData();
    Support::SqlData& chosen = *in_chosen.GetSqlData();
    const int32_t order =
        m_comparator->Compare(static_cast<const unsigned char*>(candidate.GetBuffer()), candidate.GetLength(),
                              static_cast<const unsigned char*>(chosen.GetBuffer()), chosen.GetLength());
    return m_isGreatest ? (order > 0) : (order < 0);
}

bool ETExtremeFn::Choose(size_t& out_position)
{
    bool isFound = false;
    for (size_t position = 0; position < m_requests.size(); ++position)
    {
        ETDataRequest& request = m_requests[position];
        request.GetSqlData()->SetNull(false);
        m_arguments->RetrieveData(position, request);
        if (request.GetSqlData()->IsNull())
        {
            continue;
        }
        // The isFound test must come first, because out_position names no fetched value before
        // that. For the greatest of 3, NULL, 7 and 7, position 0 is taken without a comparison, 1
        // is skipped, 2 beats 0, and 3 only ties, so 2 is returned.
        if (!isFound || Beats(request, m_requests[out_position]))
        {
            out_position = position;
            isFound = true;
        }
    }
    return isFound;
}

bool ETExtremeFn::RetrieveData(ETDataRequest& io_request)
{
    if (0 == io_request.GetOffset())
    {
        m_isChosenNull = !Choose(m_chosen);
    }
    if (m_isChosenNull)
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }
    // The winner is evaluated a second time so that the caller's own offset and size limit apply
    // to it, and its return value is passed on unchanged.
    return m_arguments->RetrieveData(m_chosen, io_request);
}

} // namespace SQLEngine
} // namespace Tavro
