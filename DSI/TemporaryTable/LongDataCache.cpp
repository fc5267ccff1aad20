// Long values copied piece by piece into a cache file and read back by key.
#include "DSI/TemporaryTable/LongDataCache.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/FileFactory.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <cstring>

namespace Tavro {
namespace DSI {

namespace {

const int32_t FALLBACK_RETRIEVE_SIZE = 1048576;
const uint32_t KEY_LENGTH = LongDataCache::KEY_SIZE;
const int16_t SQL_BINARY_TYPE = -2;

// An empty value read into an attached holder still needs an address.
unsigned char g_emptyValue = 0;

int32_t RetrieveSizeOfDriver()
{
    IDriver* driver = DSIDriverSingleton::GetDSIDriver();
    const Support::AttributeData* size =
        nullptr == driver ? nullptr : driver->GetProperty(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE);
    const int32_t value = nullptr == size ? 0 : size->GetInt32Value();
    return value < 1 ? FALLBACK_RETRIEVE_SIZE : value;
}

struct Key
{
    int64_t m_length;
    int64_t m_position;
};

Key ReadKey(Support::SqlData& in_key)
{
    TAVRO_ASSERT(in_key.GetLength() >= KEY_LENGTH);
    Key key;
    const unsigned char* bytes = static_cast<const unsigned char*>(in_key.GetBuffer());
    std::memcpy(&key.m_length, bytes, sizeof key.m_length);
    std::memcpy(&key.m_position, bytes + sizeof key.m_length, sizeof key.m_position);
    return key;
}

} // namespace

LongDataCache::LongDataCache() : m_retrieveSize(0), m_writePosition(0)
{
    Init(nullptr);
}

LongDataCache::~LongDataCache()
{
    m_scratch.clear();
    m_cacheFile.Attach(nullptr);
    m_key.Attach(nullptr);
    m_keyMetadata.Attach(nullptr);
}

void LongDataCache::Init(IConnection* in_connection)
{
    m_retrieveSize = RetrieveSizeOfDriver();
    Support::AutoPtr<Support::IFile> file = FileFactory::Create(nullptr);
    file->SetErrorMode(Support::IFile::ERRORMODE_EXCEPTIONS);

    Support::SqlTypeMetadataFactory* types = nullptr != in_connection
                                                 ? in_connection->GetSqlTypeMetadataFactory()
                                                 : Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
    Support::SqlDataFactory* values = nullptr != in_connection
                                          ? in_connection->GetSqlDataFactory()
                                          : Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance();
    Support::AutoPtr<Support::SqlTypeMetadata> metadata =
        types->CreateNewSqlTypeMetadata(SQL_BINARY_TYPE, false, Support::TDW_BUFFER_OWNED);
    metadata->SetLengthOrIntervalPrecision(KEY_LENGTH);
    Support::AutoPtr<Support::SqlData> key = values->CreateNewSqlData(metadata.Get());
    key->SetNull(false);
    key->SetLength(KEY_LENGTH);

    m_cacheFile = std::move(file);
    m_writePosition = 0;
    m_key.Attach(nullptr);
    m_keyMetadata = std::move(metadata);
    m_key = std::move(key);
}

Support::SqlData* LongDataCache::WriteData(uint16_t in_column, Support::SqlData* io_data)
{
    TAVRO_ASSERT(nullptr != io_data);
    m_cacheFile->Seek(m_writePosition, Support::IFile::DIRECTION_FROM_START);
    int64_t total = 0;
    bool more = true;
    while (more)
    {
        more = RetrieveSourceDataToCache(in_column, io_data, total, m_retrieveSize);
        const int64_t length = io_data->IsNull() ? 0 : io_data->GetLength();
        if (more && 0 == length)
        {
            // A source that promises more but delivers nothing would never end.
            TAVROTHROW_INVALID_OPR(L"LongDataCache::WriteData");
        }
        if (0 < length)
        {
            m_cacheFile->Write(io_data->GetBuffer(), length);
        }
        total += length;
    }
    // Only a value copied whole is kept; a failure above leaves its bytes to
    // be overwritten by the next value.
    const Key key{total, m_writePosition};
    m_writePosition += total;
    TAVRO_ASSERT(m_key->GetLength() >= KEY_LENGTH);
    unsigned char* bytes = static_cast<unsigned char*>(m_key->GetBuffer());
    std::memcpy(bytes, &key.m_length, sizeof key.m_length);
    std::memcpy(bytes + sizeof key.m_length, &key.m_position, sizeof key.m_position);
    m_key->SetNull(false);
    return m_key.Get();
}

bool LongDataCache::RetrieveData(Support::SqlData* in_key, Support::SqlData* io_data, int64_t in_offset,
                                 int64_t in_maxSize)
{
    if (nullptr == in_key || in_key->IsNull() || nullptr == io_data || in_offset < 0 || in_maxSize < -1)
    {
        TAVROTHROW_INVALID_ARG();
    }
    const Key key = ReadKey(*in_key);
    // From the end of the value on there is nothing more to read.
    int64_t count = std::max<int64_t>(0, key.m_length - in_offset);
    bool more = false;
    if (-1 != in_maxSize)
    {
        more = in_maxSize < count;
        count = std::min(count, in_maxSize);
    }
    const uint32_t length = Support::tavro_number_cast_throw<uint32_t>(count, __func__, __FILE__, __LINE__);
    io_data->SetNull(false);
    if (0 < length)
    {
        m_cacheFile->Seek(key.m_position + in_offset, Support::IFile::DIRECTION_FROM_START);
    }
    if (Support::TDW_BUFFER_ATTACHED == io_data->GetMetadata()->GetBufferOwnership())
    {
        if (m_scratch.size() < length)
        {
            m_scratch.assign(length, 0);
        }
        if (0 < length)
        {
            m_cacheFile->ReadFully(m_scratch.data(), length);
        }
        io_data->AttachBuffer(0 < length ? m_scratch.data() : &g_emptyValue, length);
    }
    else
    {
        io_data->SetLength(length);
        if (0 < length)
        {
            m_cacheFile->ReadFully(io_data->GetBuffer(), length);
        }
    }
    // No seek back to the end: WriteData seeks there before it writes, and
    // a sort's tie-breaks read values one after the other.
    return more;
}

} // namespace DSI
} // namespace Tavro
