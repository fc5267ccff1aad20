#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "DSI/ICollator.h"
#include "SQLEngine/ETree/Value/ETAggregateFn.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// The character orders: the collator of the result column's collation, for
// the operand's encoding. With the binary collation values that differ only
// in trailing blanks and tabs are equal.
class ETCollatedCharFunctor
{
public:
    ETCollatedCharFunctor(const DSI::DSIColumnMetadata& in_colMetadata, Support::EncodingType in_encoding);

protected:
    // The collator's order of the new value against the kept one.
    int32_t Compare(const unsigned char* in_keptBuffer, uint32_t in_keptLength,
                    Support::SqlData* in_newData) const;

private:
    Support::AutoPtr<DSI::ICollator> m_collator;
};

// True when the new value orders after the kept one.
class ETMaxCharFunctor : public ETCollatedCharFunctor
{
public:
    static constexpr SEAggrFunctionID FUNCTION = SE_FUNCT_MAX;
    using ETCollatedCharFunctor::ETCollatedCharFunctor;
    bool operator()(const unsigned char* in_maxBuffer, uint32_t in_length, Support::SqlData* in_newData) const;
};

// True when the new value orders before the kept one.
class ETMinCharFunctor : public ETCollatedCharFunctor
{
public:
    static constexpr SEAggrFunctionID FUNCTION = SE_FUNCT_MIN;
    using ETCollatedCharFunctor::ETCollatedCharFunctor;
    bool operator()(const unsigned char* in_minBuffer, uint32_t in_length, Support::SqlData* in_newData) const;
};

// The byte-string orders of BINARY and VARBINARY: memcmp over the shorter
// length, then the longer is the greater. Every byte counts, trailing 0x20
// included, and no collation applies.
class ETMaxBinaryFunctor
{
public:
    static constexpr SEAggrFunctionID FUNCTION = SE_FUNCT_MAX;
    ETMaxBinaryFunctor(const DSI::DSIColumnMetadata&, Support::EncodingType) {}
    bool operator()(const unsigned char* in_maxBuffer, uint32_t in_length, Support::SqlData* in_newData) const;
};

class ETMinBinaryFunctor
{
public:
    static constexpr SEAggrFunctionID FUNCTION = SE_FUNCT_MIN;
    ETMinBinaryFunctor(const DSI::DSIColumnMetadata&, Support::EncodingType) {}
    bool operator()(const unsigned char* in_minBuffer, uint32_t in_length, Support::SqlData* in_newData) const;
};

// MIN or MAX over variable-length values, ordered by the functor F, each
// operand value fetched whole, long values too. The kept
// value is copied into a buffer of the node's own, which starts at the
// operand's octet length (256 bytes without one) and grows to twice a longer
// value's length; a value that does not win is never copied, and of equal
// values the first stays. The result is delivered from the buffer, in pieces
// when the request limits its size; an empty value stays an empty value.
template <class F>
class ETExtremeCharAggrFn : public ETAggregateFn
{
public:
    ETExtremeCharAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata,
                        const DSI::DSIColumnMetadata& in_colMetadata);
    ~ETExtremeCharAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    void Reset() override;
    bool RetrieveData(ETDataRequest& io_request) override;
    void Update() override;

private:
    // -1 while the group has no non-NULL value.
    int64_t m_currentLength;
    std::vector<unsigned char> m_buffer;
    F m_functor;
};

} // namespace SQLEngine
} // namespace Tavro
