/*
 * Keeps the last piece read from an expression so that repeated reads need not evaluate it again.
 * RetrieveData asks CanServe whether the held bytes will do, calls Refill if not, and answers
 * through Serve in both cases. The held bytes start at m_lastRetrievedOffset within the whole
 * value. Reset has to run before the expression's value changes, or the old value may be served
 * again.
 */
#include "SQLEngine/ETree/Value/ETCachedValueExpr.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/tavro_memcpy.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETCachedValueExpr::ETCachedValueExpr(Support::SharedPtr<ETValueExpr> in_expression)
    : m_expression(std::move(in_expression)),
      m_dataType(nullptr),
      m_isValid(false),
      m_hasMoreData(false),
      m_lastRetrievedOffset(0)
{
    if (m_expression.IsNull())
    {
        SETHROW_INVALID_ARG();
    }
}

ETCachedValueExpr::~ETCachedValueExpr() = default;

// Visitors are passed straight to the wrapped expression, and no visit method is called for the
// cache itself.
void ETCachedValueExpr::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    m_expression->AcceptVisitor(in_visitor);
}

ETNodeType ETCachedValueExpr::GetNodeType() const
{
    return ET_NT_VX_CACHED_VALUE;
}

Support::tavro_wstring ETCachedValueExpr::GetLogString() const
{
    return Support::tavro_wstring("ETCachedValueExpr");
}

ETNode* ETCachedValueExpr::GetChild(size_t in_index)
{
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG();
    }
    return m_expression.Get();
}

const ETParameter* ETCachedValueExpr::GetAsParameter() const
{
    return static_cast<const ETValueExpr*>(m_expression.Get())->GetAsParameter();
}

const ETColumnRef* ETCachedValueExpr::GetAsColumnRef() const
{
    return static_cast<const ETValueExpr*>(m_expression.Get())->GetAsColumnRef();
}

void ETCachedValueExpr::Reset()
{
    // Clearing the flag is enough to drop the value; the holder in m_data stays for the next
    // Refill.
    m_isValid = false;
    m_expression->Reset();
}

bool ETCachedValueExpr::RetrieveData(ETDataRequest& io_request)
{
    if (!CanServe(io_request))
    {
        Refill(io_request);
    }
    return Serve(io_request);
}

bool ETCachedValueExpr::CanServe(const ETDataRequest& in_request) const
{
    // Bytes before the cached start are not held, so an earlier offset forces a refill.
    if (!m_isValid || (in_request.GetOffset() < m_lastRetrievedOffset))
    {
        return false;
    }
    // The cache reaches the end of the value here, so a request for all data can be served too.
    if (!m_hasMoreData)
    {
        return true;
    }
    // A partial copy serves only pieces that lie wholly inside it.
    const uint64_t cachedFromOffset =
        m_data->GetSqlData()->GetLength() - static_cast<uint64_t>(in_request.GetOffset() - m_lastRetrievedOffset);
    // With 100 bytes cached from offset 0 and more to come, a request at 60 for 40 bytes finds 100
    // - 60 = 40 and is served, while one for 41 is fetched again.
    return (ETDataRequest::RETRIEVE_ALL_DATA != in_request.GetMaxSize()) &&
           (cachedFromOffset >= static_cast<uint64_t>(in_request.GetMaxSize()));
}

void ETCachedValueExpr::Refill(ETDataRequest& io_request)
{
    Support::SqlTypeMetadata* type = io_request.GetSqlData()->GetMetadata();
    // Types are compared by pointer, so another metadata object gets a new holder even if it
    // describes an equal type.
    if (m_data.IsNull() || (m_dataType != type))
    {
        m_data = Support::AutoPtr<ETDataRequest>(new ETDataRequest(type, true));
        m_dataType = type;
    }
    Support::SqlData* value = m_data->GetSqlData();
    value->SetNull(false);
    value->SetLength(0);
    m_data->SetOffset(io_request.GetOffset());
    m_data->SetMaxSize(io_request.GetMaxSize());
    // Cleared before the fetch and set after it, so that an exception from the expression leaves
    // no half-filled cache marked as valid.
    m_isValid = false;
    m_hasMoreData = m_expression->RetrieveData(*m_data);
    m_lastRetrievedOffset = io_request.GetOffset();
    m_isValid = true;
}

bool ETCachedValueExpr::Serve(ETDataRequest& io_request)
{
    Support::SqlData* cached = m_data->GetSqlData();
    Support::SqlData* target = io_request.GetSqlData();
    if (cached->IsNull())
    {
        target->SetNull(true);
        return false;
    }
    TAVRO_ASSERT(io_request.GetOffset() >= m_lastRetrievedOffset);
    // The request's offset counts from the start of the value, the cached bytes from
    // m_lastRetrievedOffset: a request at 30 against a cache fetched from 10 starts 20 bytes in.
    const uint64_t offsetDifference = static_cast<uint64_t>(io_request.GetOffset() - m_lastRetrievedOffset);
    TAVRO_ASSERT(offsetDifference <= cached->GetLength());
    uint64_t count = cached->GetLength() - offsetDifference;
    bool isCut = false;
    if ((ETDataRequest::RETRIEVE_ALL_DATA != io_request.GetMaxSize()) &&
        (count > static_cast<uint64_t>(io_request.GetMaxSize())))
    {
        count = static_cast<uint64_t>(io_request.GetMaxSize());
        isCut = true;
    }
    target->SetNull(false);
    target->SetLength(static_cast<uint32_t>(count));
    Support::tavro_memcpy(target->GetBuffer(), target->GetLength(),
                          static_cast<const unsigned char*>(cached->GetBuffer()) + offsetDifference,
                          static_cast<int64_t>(count));
    // More remains if the expression had data beyond the cache or if the caller's size limit cut
    // the cached bytes.
    return m_hasMoreData || isCut;
}

} // namespace SQLEngine
} // namespace Tavro
