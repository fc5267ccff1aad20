#pragma once

#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETUnaryValueExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tavro {
namespace Support {
class ConversionResult;
class ISqlToSqlConverter;
class IWStreamConverter;
class IWarningListener;
class SqlData;
} // namespace Support

namespace SQLEngine {

// The one conversion of a literal operand, kept for every later read: its
// bytes, its NULL flag, what the operand said about more data, and the
// conversion's outcome, which is checked again at every read (its warning
// posted, its error raised).
class ETConvertCacheInfo
{
public:
    // The listener must be given (an internal assertion).
    explicit ETConvertCacheInfo(Support::IWarningListener* in_warningListener);
    ~ETConvertCacheInfo();

    // Marks the cache evaluated; a given outcome replaces the stored one and
    // is checked at once (a warning posted, an error raised, the outcome
    // kept); then the flags and, for a value that is not NULL, its bytes.
    void Set(bool in_moreData, Support::AutoPtr<Support::ConversionResult> in_result, Support::SqlData* in_value);
    // The whole cached value, whatever offset and maximum size are asked;
    // returns the stored more-data flag. Only after Set (an internal
    // assertion).
    bool Retrieve(ETDataRequest& io_request) const;
    bool HasBeenEvaluated() const { return m_hasBeenEvaluated; }

private:
    uint32_t m_length;
    Support::AutoArrayPtr<unsigned char> m_bytes;
    Support::AutoPtr<Support::ConversionResult> m_result;
    Support::IWarningListener* m_warningListener;
    bool m_isNull;
    bool m_hasBeenEvaluated;
    bool m_moreData;
};

// Delivers its operand's value in the type of each request it is asked to
// fill. Whole values go through the typed-data model's SQL-to-SQL converter
// (made at the first conversion and kept), posting conversion warnings to the
// listener and raising conversion errors; a literal operand is converted once
// and served from its cache. Character and binary values asked for in pieces
// are read once from the operand and streamed piece by piece.
class ETConvert : public ETUnaryValueExpr
{
public:
    // The type is the one the operand delivers; it and the listener must be
    // given (internal assertions).
    ETConvert(Support::SqlTypeMetadata* in_operandType, Support::SharedPtr<ETValueExpr> in_operand,
              Support::IWarningListener* in_warningListener);
    ~ETConvert() override;

    ET_DECLARE_NODE_OPERATIONS();
    bool RetrieveData(ETDataRequest& io_request) override;

    // A character result longer than in_length characters (code units
    // outside UTF-8) is cut to the length, as a CAST to a shorter type is;
    // when in_isPadded (a fixed-length type, CHAR(n)), a shorter one is
    // filled with blanks up to the length.
    void SetLengthLimit(uint64_t in_length, bool in_isPadded = false);

    // One binary and one character side, in either order.
    static bool CheckConvertBetweenCharBinary(const Support::SqlData* in_sourceSqlData,
                                              const Support::SqlData* in_targetSqlData);

private:
    bool IsStreamed(const ETDataRequest& in_request) const;
    bool RetrievePlain(ETDataRequest& io_request);
    // Converts the whole value, applies the length limit, then hands out
    // the part the request asks for.
    bool RetrieveLimited(ETDataRequest& io_request);
    // Cuts the converted text to the limit, or pads it to the limit.
    void ApplyLengthLimit(Support::SqlData& io_target) const;
    bool RetrievePiece(ETDataRequest& io_request);
    // Reads the whole operand value and hands it to the stream converter,
    // positioned at the start of its converted text; false for NULL.
    bool LoadStreamSource(Support::SqlData& io_target);
    // Converts and drops the text before the offset.
    void SkipConvertedTo(int64_t in_offset);
    void PrepareStreamConverter(Support::EncodingType in_source, Support::EncodingType in_target);
    // Converts the whole text once into the node's own holder of the
    // target's type and checks the outcome once.
    void ConvertBetweenCharBinary(Support::SqlData& in_sourceSqlData, Support::SqlData& in_targetSqlData);
    Support::ISqlToSqlConverter& ConverterFor(Support::SqlData& in_source, Support::SqlData& in_target);

    ETDataRequest m_operandRequest;
    Support::IWarningListener* m_warningListener;
    Support::AutoPtr<Support::ISqlToSqlConverter> m_converter;
    ETConvertCacheInfo m_cache;
    const bool m_hasDirectLiteralChild;
    Support::AutoPtr<Support::IWStreamConverter> m_streamConverter;
    // The offset, in target bytes, at which the next piece is expected.
    int64_t m_streamOffset;
    // The whole converted value of a character-binary pair, streamed from.
    Support::AutoPtr<ETDataRequest> m_charBinaryData;
    // Where converted text before a restart's offset is dropped; made at the
    // first such restart.
    std::vector<uint8_t> m_skipBuffer;
    std::optional<uint64_t> m_lengthLimit;
    bool m_isPadded = false;
};

} // namespace SQLEngine
} // namespace Tavro
