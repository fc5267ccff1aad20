#include "SQLEngine/ETree/Value/AggregateFunctions/ETExtremeCharAggrFn.h"

#include "DSI/ICollation.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// The buffer before the first value: the operand's octet length, or 256.
const size_t DEFAULT_BUFFER_SIZE = 256;

int ByteOrder(const unsigned char* in_new, uint32_t in_newLength, const unsigned char* in_kept,
              uint32_t in_keptLength)
{
    const uint32_t common = std::min(in_newLength, in_keptLength);
    const int order = (0 == common) ? 0 : std::memcmp(in_new, in_kept, common);
    if (0 != order)
    {
        return order;
    }
    return (in_newLength > in_keptLength) - (in_newLength < in_keptLength);
}

int BinaryOrder(const unsigned char* in_keptBuffer, uint32_t in_keptLength, Support::SqlData* in_newData)
{
    TAVRO_ASSERT(in_keptBuffer);
    TAVRO_ASSERT(in_newData);
    return ByteOrder(static_cast<const unsigned char*>(in_newData->GetBuffer()), in_newData->GetLength(),
                     in_keptBuffer, in_keptLength);
}

// The kept length, which came from a uint32_t holder length.
uint32_t KeptLength(int64_t in_length)
{
    return Support::tavro_number_cast_throw<uint32_t>(in_length, __func__, __FILE__, __LINE__);
}

size_t InitialBufferSize(const Support::SqlTypeMetadata& in_metadata)
{
    const uint64_t octets = in_metadata.GetOctetLength();
    return (0 < octets) ? Support::tavro_number_cast_throw<size_t>(octets, __func__, __FILE__, __LINE__)
                        : DEFAULT_BUFFER_SIZE;
}

template <class F>
constexpr bool IS_BINARY_FUNCTOR = std::is_same_v<F, ETMaxBinaryFunctor> || std::is_same_v<F, ETMinBinaryFunctor>;

} // namespace

ETCollatedCharFunctor::ETCollatedCharFunctor(const DSI::DSIColumnMetadata& in_colMetadata,
                                             Support::EncodingType in_encoding)
{
    TAVRO_ASSERT(!in_colMetadata.m_collation.IsNull());
    m_collator = in_colMetadata.m_collation->CreateCollator(in_encoding);
}

int32_t ETCollatedCharFunctor::Compare(const unsigned char* in_keptBuffer, uint32_t in_keptLength,
                                       Support::SqlData* in_newData) const
{
    TAVRO_ASSERT(in_keptBuffer);
    TAVRO_ASSERT(in_newData);
    TAVRO_ASSERT(!m_collator.IsNull());
    return m_collator->Compare(static_cast<const unsigned char*>(in_newData->GetBuffer()), in_newData->GetLength(),
                               in_keptBuffer, in_keptLength);
}

bool ETMaxCharFunctor::operator()(const unsigned char* in_maxBuffer, uint32_t in_length,
                                  Support::SqlData* in_newData) const
{
    return Compare(in_maxBuffer, in_length, in_newData) > 0;
}

bool ETMinCharFunctor::operator()(const unsigned char* in_minBuffer, uint32_t in_length,
                                  Support::SqlData* in_newData) const
{
    return Compare(in_minBuffer, in_length, in_newData) < 0;
}

bool ETMaxBinaryFunctor::operator()(const unsigned char* in_maxBuffer, uint32_t in_length,
                                    Support::SqlData* in_newData) const
{
    return BinaryOrder(in_maxBuffer, in_length, in_newData) > 0;
}

bool ETMinBinaryFunctor::operator()(const unsigned char* in_minBuffer, uint32_t in_length,
                                    Support::SqlData* in_newData) const
{
    return BinaryOrder(in_minBuffer, in_length, in_newData) < 0;
}

template <class F>
ETExtremeCharAggrFn<F>::ETExtremeCharAggrFn(Support::SharedPtr<ETValueExpr> in_operand,
                                            Support::SqlTypeMetadata* in_metadata,
                                            const DSI::DSIColumnMetadata& in_colMetadata)
    : ETAggregateFn(std::move(in_operand), in_metadata, F::FUNCTION, SE_SET_QUANTIFIER_ALL),
      m_currentLength(-1),
      m_buffer(InitialBufferSize(*in_metadata)),
      m_functor(in_colMetadata, in_metadata->GetEncoding())
{
    // The extreme of long values is one whole value, told apart from the
    // others by all of its bytes: a prefix would answer a cut value.
    m_operandRequest.SetMaxSize(ETDataRequest::RETRIEVE_ALL_DATA);
}

template <class F>
ETExtremeCharAggrFn<F>::~ETExtremeCharAggrFn() = default;

template <class F>
Support::tavro_wstring ETExtremeCharAggrFn<F>::GetLogString() const
{
    return Support::tavro_wstring(IS_BINARY_FUNCTOR<F> ? L"ETExtremeBinaryAggrFn" : L"ETExtremeCharAggrFn");
}

template <class F>
void ETExtremeCharAggrFn<F>::Reset()
{
    m_currentLength = -1;
}

template <class F>
void ETExtremeCharAggrFn<F>::Update()
{
    if (!FetchOperand())
    {
        return;
    }
    Support::SqlData* data = m_operandRequest.GetSqlData();
    if ((-1 != m_currentLength) &&
        !m_functor(m_buffer.data(), KeptLength(m_currentLength), data))
    {
        return;
    }
    const uint32_t length = data->GetLength();
    if (length > m_buffer.size())
    {
        m_buffer.resize(2 * static_cast<size_t>(length));
    }
    if (0 < length)
    {
        std::memcpy(m_buffer.data(), data->GetBuffer(), length);
    }
    m_currentLength = length;
}

template <class F>
bool ETExtremeCharAggrFn<F>::RetrieveData(ETDataRequest& io_request)
{
    Support::SqlData* data = io_request.GetSqlData();
    if (-1 == m_currentLength)
    {
        data->SetNull(true);
        return false;
    }
    data->SetNull(false);
    if (0 == m_currentLength)
    {
        data->SetLength(0);
        return false;
    }
    return io_request.SatisfyWith(m_buffer.data(), KeptLength(m_currentLength));
}

template class ETExtremeCharAggrFn<ETMaxCharFunctor>;
template class ETExtremeCharAggrFn<ETMinCharFunctor>;
template class ETExtremeCharAggrFn<ETMaxBinaryFunctor>;
template class ETExtremeCharAggrFn<ETMinBinaryFunctor>;

} // namespace SQLEngine
} // namespace Tavro
