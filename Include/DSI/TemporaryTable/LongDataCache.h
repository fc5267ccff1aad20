#pragma once

#include "Support/AutoPtr.h"
#include "Support/IFile.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace Support {
class SqlData;
class SqlTypeMetadata;
} // namespace Support

namespace DSI {

class IConnection;

// Copies long values, piece by piece, from a source into one cache file and
// hands back a 16-byte key per value (its total length and its position in
// the file, host byte order); any piece can then be read back by key. Values
// are never rewritten; the file grows for the life of the cache. Used by one
// thread at a time.
class LongDataCache
{
public:
    // The bytes of a key.
    static constexpr uint32_t KEY_SIZE = 16;

    LongDataCache();
    virtual ~LongDataCache();

    LongDataCache(const LongDataCache&) = delete;
    LongDataCache& operator=(const LongDataCache&) = delete;

    // A fresh cache file and key holder, with the factories of the
    // connection when given (the process's otherwise).
    void Init(IConnection* in_connection);

    // The piece size of copying from the source: the driver's long-data
    // retrieve size, 1 MiB when that is below 1.
    int32_t GetRetrieveSize() const { return m_retrieveSize; }

    // Copies the whole current value of the column from the source (through
    // io_data) and returns the key holder, filled with the value's key until
    // the next WriteData.
    Support::SqlData* WriteData(uint16_t in_column, Support::SqlData* io_data);

    // A piece of a cached value; true when the value continues beyond it. From
    // the end of the value on it delivers no bytes. A holder on an attached
    // buffer gets one that stays valid until the next read.
    bool RetrieveData(Support::SqlData* in_key, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize);

    // The source: at most in_maxSize bytes of the column's current value from
    // in_offset into io_data; true when the value continues beyond them.
    virtual bool RetrieveSourceDataToCache(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                           int64_t in_maxSize) = 0;

protected:
    Support::SqlData* GetKeyHolder() const { return m_key.Get(); }

private:
    Support::AutoPtr<Support::SqlTypeMetadata> m_keyMetadata;
    Support::AutoPtr<Support::SqlData> m_key;
    int32_t m_retrieveSize;
    Support::AutoPtr<Support::IFile> m_cacheFile;
    std::vector<unsigned char> m_scratch;
    int64_t m_writePosition;
};

} // namespace DSI
} // namespace Tavro
