// Piecewise conversion of text between two encodings: the caller hands in
// source pieces and target buffers of any size and never holds the whole
// text. AbstractWideStreamConverter keeps the bookkeeping shared by the
// three implementations (plain copy, byte converters, ICU).
#pragma once

#include "Support/EncodingInfo.h"

#include <cstdint>

namespace Tavro
{
namespace Support
{

/// Per text: SetSource, then SetTarget and Convert as often as targets fill,
/// then further SetSource calls for further pieces. Lengths are bytes; -3
/// measures NUL-terminated text. Used by one thread at a time.
class IWStreamConverter
{
public:
    virtual ~IWStreamConverter() = default;

    /// The next piece of source; it must stay valid while it is converted.
    virtual void SetSource(const uint8_t* in_sourceBuffer, int64_t in_sourceLength) = 0;

    /// The next target buffer.
    virtual void SetTarget(uint8_t* in_targetBuffer, int64_t in_targetLength) = 0;

    /// Whether this converter converts between the two encodings (it can then
    /// be reused after ReInitialize).
    virtual bool CanConvert(EncodingType in_source, EncodingType in_target) const = 0;

    /// Converts into the current target; in_flush says no source follows the
    /// current one. Returns the bytes written into the current target, or -1
    /// when the source is used up and more may follow (or, when measuring,
    /// that no more output is coming).
    virtual int32_t Convert(bool in_flush) = 0;

    /// True while another target buffer would receive more.
    virtual bool HasTargetDataLeft() const = 0;
    /// Bytes written into the current target so far, also after Convert
    /// answered -1 (source used up), so that a caller handing each source
    /// piece on as it arrives knows how much of the target it filled.
    virtual int64_t GetTargetBytesWritten() const = 0;

    /// Forgets all state of the current text.
    virtual void ReInitialize() = 0;
};

/// The shared state machine. With the terminate flag every target ends with
/// one zero code unit of the target encoding, not counted in the results.
class AbstractWideStreamConverter : public IWStreamConverter
{
public:
    ~AbstractWideStreamConverter() override;

    void SetSource(const uint8_t* in_sourceBuffer, int64_t in_sourceLength) override;
    void SetTarget(uint8_t* in_targetBuffer, int64_t in_targetLength) override;
    bool CanConvert(EncodingType in_source, EncodingType in_target) const override;
    int32_t Convert(bool in_flush) override;
    bool HasTargetDataLeft() const override;
    int64_t GetTargetBytesWritten() const override;
    void ReInitialize() override;

protected:
    AbstractWideStreamConverter(EncodingType in_sourceEncoding, EncodingType in_targetEncoding, bool in_terminate);

    AbstractWideStreamConverter(const AbstractWideStreamConverter&) = delete;
    AbstractWideStreamConverter& operator=(const AbstractWideStreamConverter&) = delete;

    /// Fills the current target as far as it goes.
    virtual void DoConvert() = 0;

    /// The same, leaving room for a terminator, which it then writes.
    virtual void DoConvertWithNul() = 0;

    /// Whether the converter holds the start of a character whose rest never
    /// came; a flushing Convert then converts once more so that it is not lost.
    virtual bool HoldsIncompleteInput() const { return false; }

    int64_t GetSourceRemaining() const { return m_sourceEnd - m_sourcePtr; }
    int64_t GetTargetRoom() const { return m_targetEnd - m_targetPtr; }

    /// Advances the write position over bytes just written.
    void AdvanceTarget(int64_t in_bytes)
    {
        m_targetPtr += in_bytes;
        m_bytesWritten += in_bytes;
    }

    /// One zero code unit at the write position (not counted).
    void WriteTerminator();

    const EncodingType m_sourceEnc;
    const EncodingType m_targetEnc;
    const bool m_terminate;
    const uint8_t m_targetCodeUnitSize;
    const uint8_t m_maxBytesInTargetCodePoint;

    bool m_finishedSource;
    bool m_targetFull;
    bool m_pendingOutput;
    bool m_flush;

    const uint8_t* m_sourceStart;
    const uint8_t* m_sourcePtr;
    const uint8_t* m_sourceEnd;

    uint8_t* m_targetStart;
    uint8_t* m_targetPtr;
    uint8_t* m_targetEnd;
    int64_t m_bytesWritten;
};

} // namespace Support
} // namespace Tavro
