// The process's wide-string converter: ICU converters kept in one pool per
// encoding, with the byte converters of the tools layer and plain copies as
// short cuts for the common encodings.
#pragma once

#include "Support/CriticalSection.h"
#include "Support/ICU/IWStringConverter.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

struct UConverter;

namespace Tavro {
namespace Support {

class WideStringConverter : public IWStringConverter
{
public:
    /// Idle ICU converters of one encoding. Opening a converter is expensive,
    /// so converters are opened on demand and kept: a pool holds as many as
    /// were ever in use at once. The idle converters are spread over shards,
    /// each thread keeping to its own, so that threads converting at once
    /// neither queue on one lock nor pass one cache line around; a thread
    /// whose shard is empty takes an idle converter from another before it
    /// opens one. A lock is held only while a list changes, never during a
    /// conversion.
    class ConverterPool
    {
    public:
        explicit ConverterPool(EncodingType in_encoding);
        ~ConverterPool();

        ConverterPool(const ConverterPool&) = delete;
        ConverterPool& operator=(const ConverterPool&) = delete;

        /// The most recently returned idle converter of the thread's shard,
        /// else one of another shard, else a new one. Raises
        /// "ICUCreateUConverterErr" when ICU cannot open one.
        UConverter* Take();

        /// Gives a converter back to the thread's shard; it must be in its
        /// initial state.
        void Return(UConverter* in_converter) noexcept;

        EncodingType GetEncoding() const { return m_encoding; }
        size_t GetIdleCount();

    private:
        static constexpr size_t SHARDS = 16;

        // A cache line of its own, so that shards in use by different
        // threads never share one.
        struct alignas(64) Shard
        {
            CriticalSection m_lock;
            std::vector<UConverter*> m_idle;
        };

        static UConverter* TakeFrom(Shard& in_shard);

        const EncodingType m_encoding;
        Shard m_shards[SHARDS];
    };

    /// One converter taken from a pool for the extent of a block: the holder's
    /// thread uses it alone. A converter marked dirty (left inside a
    /// conversion) is reset before it goes back.
    class AutoPoolConverter
    {
    public:
        explicit AutoPoolConverter(ConverterPool& in_pool);
        ~AutoPoolConverter();

        AutoPoolConverter(const AutoPoolConverter&) = delete;
        AutoPoolConverter& operator=(const AutoPoolConverter&) = delete;

        UConverter* Get() const { return m_converter; }
        void MarkDirty() { m_dirty = true; }

    private:
        ConverterPool& m_pool;
        UConverter* m_converter;
        bool m_dirty;
    };

    WideStringConverter();
    ~WideStringConverter() override;

    WideStringConverter(const WideStringConverter&) = delete;
    WideStringConverter& operator=(const WideStringConverter&) = delete;

    void ConvertToWString(const uint8_t* in_source, int32_t in_byteLength, EncodingType in_encoding,
                          tavro_wstring& out_string) override;

    int32_t GetUpperBoundLengthAsEncoding(const tavro_wstring& in_text, EncodingType in_encoding) override;
    int32_t GetUpperBoundLengthAsEncoding(const void* in_utf16, uint32_t in_unitCount,
                                          EncodingType in_encoding) override;

    int32_t GetLengthAsEncoding(const tavro_wstring& in_text, EncodingType in_encoding) override;
    int32_t GetLengthAsEncoding(const void* in_utf16, uint32_t in_unitCount, EncodingType in_encoding) override;

    int32_t ConvertFromWString(const tavro_wstring& in_text, uint8_t* in_buffer, int32_t in_bufferBytes,
                               EncodingType in_encoding, bool& out_truncated) override;
    int32_t ConvertFromWString(const void* in_utf16, uint32_t in_unitCount, uint8_t* in_buffer, int32_t in_bufferBytes,
                               EncodingType in_encoding, bool& out_truncated) override;

    int64_t GetNulTerminatedStringLength(const void* in_text, EncodingType in_encoding) override;

    bool ConvertFromASCIIString(const char* in_ascii, int32_t in_asciiLength, void* in_buffer, int32_t in_bufferBytes,
                                EncodingType in_encoding, bool in_addTerminator) override;

    bool ConvertToASCIIString(const void* in_text, int32_t in_byteLength, EncodingType in_encoding, char* in_buffer,
                              int32_t in_bufferLength) override;

    /// The idle converters of an encoding's pool.
    size_t GetPooledConverterCount(EncodingType in_encoding);

    /// The byte-converter code of an encoding (0 to 6), or 7 when the tools
    /// layer has no converter for it. IBM-5348 is converted as CP1252.
    static unsigned GetToolsEncoding(EncodingType in_encoding);

private:
    ConverterPool& GetPool(EncodingType in_encoding);

    // UTF-16BE and UTF-32 bytes decoded here, as ICU would decode them.
    static void DecodeDirectly(const uint8_t* in_source, int32_t in_byteLength, EncodingType in_encoding,
                               tavro_wstring& out_string);

    /// Decodes with the tools layer's byte converter; false when there is none
    /// or it did not convert the whole input.
    static bool FastConvertToWString(const uint8_t* in_source, int32_t in_byteLength, EncodingType in_encoding,
                                     tavro_wstring& out_string);

    // One pool per EncodingType value, indexed by it, made when the encoding
    // first needs an ICU converter: a pool holds sixteen locks, and most
    // encodings are never converted through ICU (the driver is made on each
    // connect the driver manager makes after the last disconnect).
    std::array<std::atomic<ConverterPool*>, ENC_MAX + 1> m_pools{};
};

} // namespace Support
} // namespace Tavro
