#pragma once

// The string functions without a text form: CONCAT and REPEAT copy the raw
// bytes of either kind of text, CHAR and SPACE make text from a number.

#include "SQLEngine/ETree/Value/ScalarFunctions/ETBinaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETUnaryFnT.h"
#include "Support/EncodingInfo.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace SQLEngine {

// The most bytes a CONCAT or REPEAT result may have: the declared length of
// the call's result type times the largest character of its encoding, and
// never above 2^31 - 1. A longer result raises the right-truncation error
// before any byte is delivered, so neither a wrapped length nor a count from
// the application can make a whole-value fetch allocate gigabytes.
class ETResultByteCap
{
public:
    ETResultByteCap(uint64_t in_declaredLength, Support::EncodingType in_encoding);

    uint64_t GetBytes() const { return m_bytes; }

    // Raises the right-truncation error for a total above the cap.
    void Check(uint64_t in_total) const;

private:
    uint64_t m_bytes;
};

// CONCAT(first, second): the bytes of first, then those of second, in the
// encoding both arguments share. Only the requested part is copied, straight
// from the arguments; the whole result is never built.
class ETConcatFn final : public ETBinaryFnT<unsigned char, unsigned char>
{
public:
    // The declared length and the encoding of the call's result type cap the
    // result.
    ETConcatFn(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments,
               uint64_t in_resultLength, Support::EncodingType in_resultEncoding);

    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    const ETResultByteCap m_cap;
};

// REPEAT(text, count): the bytes of text count times; NULL for a negative
// count. Only the requested part is written, from the copy the offset falls
// in; the cost follows the bytes fetched.
class ETRepeatFn final : public ETBinaryFnT<unsigned char, int>
{
public:
    ETRepeatFn(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments,
               uint64_t in_resultLength, Support::EncodingType in_resultEncoding);

    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    const ETResultByteCap m_cap;
};

// CHAR(code): the ISO 8859-1 character of a code from 0 to 255, in the
// result's encoding; NULL for any other code.
class ETCharFn final : public ETUnaryFnT<int>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETCharFn);
};

// SPACE(count): count blanks, limited to 0..255, from 255 blanks encoded once
// in the result's encoding when the node is built.
class ETSpaceFn final : public ETUnaryFnT<int>
{
public:
    static constexpr int MAX_BLANKS = 255;

    ETSpaceFn(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments,
              Support::EncodingType in_resultEncoding);

    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;

private:
    const Support::EncodingType m_encoding;
    const std::string m_blanks;
    const uint32_t m_blankLength;
};

} // namespace SQLEngine
} // namespace Tavro
