/*
 * Couples a SqlData that receives a value with the offset and maximum size of the part wanted. A
 * request either borrows the SqlData from its creator or owns one made from metadata, which it may
 * in turn own or borrow. The raw pointers are what the code works through, while the owning
 * pointers beside them only control lifetime. Assignment and CreateSqlData build a complete new
 * request first and then swap it in.
 */
#include "SQLEngine/ETDataRequest.h"

#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

using Support::SqlData;
using Support::SqlTypeMetadata;

namespace {

Support::SqlTypeMetadataFactory& MetadataFactory()
{
    return *Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
}

Support::AutoPtr<SqlData> NewSqlData(SqlTypeMetadata* in_metadata)
{
    return Support::SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(in_metadata);
}

// A new metadata of the source's type with its sizes and user type.
Support::AutoPtr<SqlTypeMetadata> CopyOf(const SqlTypeMetadata& in_source)
{
    Support::AutoPtr<SqlTypeMetadata> copy = MetadataFactory().CreateNewSqlTypeMetadata(
        in_source.GetSqlType(), in_source.IsUnsigned(), Support::TDW_BUFFER_OWNED);
    // The factory gets only type and signedness, so each further property has to be carried over
    // by hand; one left out would keep the factory's value.
    copy->SetEncoding(in_source.GetEncoding());
    copy->SetLengthOrIntervalPrecision(in_source.GetLengthOrIntervalPrecision());
    copy->SetOctetLength(in_source.GetOctetLength());
    copy->SetPrecision(in_source.GetPrecision());
    copy->SetScale(in_source.GetScale());
    copy->SetUserDataType(in_source.GetUserDataType());
    return copy;
}

} // namespace

// Borrows the SqlData, which must outlive the request. m_metadata stays null, and the copy
// constructor asserts that for requests that own no data.
ETDataRequest::ETDataRequest(SqlData* in_sqlData, int64_t in_offset, int64_t in_maxSize)
    : m_metadata(nullptr), m_sqlData(in_sqlData), m_offset(in_offset), m_maxSize(in_maxSize), m_isDefault(false)
{
    TAVRO_ASSERT(in_sqlData);
}

// Without in_copyMetadata the request keeps the caller's pointer, so that metadata must outlive
// it.
ETDataRequest::ETDataRequest(SqlTypeMetadata* in_metadata, bool in_copyMetadata)
    : m_metadata(nullptr), m_sqlData(nullptr), m_offset(0), m_maxSize(0), m_isDefault(false)
{
    Initialize(in_metadata, in_copyMetadata);
}

// Members are initialised in the order the class declares them, so m_ownedMetadata has to be
// declared before m_metadata, which reads it.
ETDataRequest::ETDataRequest(int16_t in_sqlType, bool in_isUnsigned)
    : m_ownedMetadata(MetadataFactory().CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned, Support::TDW_BUFFER_OWNED)),
      m_metadata(m_ownedMetadata.Get()),
      m_sqlData(nullptr),
      m_offset(0),
      m_maxSize(0),
      m_isDefault(false)
{
    m_ownedSqlData = NewSqlData(m_metadata);
    m_sqlData = m_ownedSqlData.Get();
}

// A request that owns its data gives the copy a new SqlData of the same type, without the value
// held; a borrowing one shares the same SqlData with its copy.
ETDataRequest::ETDataRequest(const ETDataRequest& in_other)
    : m_metadata(nullptr),
      m_sqlData(nullptr),
      m_offset(in_other.m_offset),
      m_maxSize(in_other.m_maxSize),
      m_isDefault(in_other.m_isDefault)
{
    if (in_other.OwnsSqlData())
    {
        Initialize(in_other.m_metadata, in_other.OwnsMetadata());
        return;
    }
    TAVRO_ASSERT(!in_other.m_metadata);
    m_sqlData = in_other.m_sqlData;
}

// If making the copy throws, this request is unchanged; self-assignment needs no special case.
ETDataRequest& ETDataRequest::operator=(const ETDataRequest& in_other)
{
    ETDataRequest copy(in_other);
    Swap(copy);
    return *this;
}

ETDataRequest::~ETDataRequest() = default;

// Offset and maximum size go back to 0, and the old owned objects are released on return. Metadata
// owned by this request must therefore be passed with in_copyMetadata true.
void ETDataRequest::CreateSqlData(SqlTypeMetadata* in_metadata, bool in_copyMetadata)
{
    ETDataRequest fresh(in_metadata, in_copyMetadata);
    Swap(fresh);
}

void ETDataRequest::CreateSqlData(int16_t in_sqlType, bool in_isUnsigned)
{
    ETDataRequest fresh(in_sqlType, in_isUnsigned);
    Swap(fresh);
}

bool ETDataRequest::SatisfyWith(const Support::tavro_wstring& in_string)
{
    if (in_string.IsNull())
    {
        m_sqlData->SetNull(true);
        return false;
    }
    return DSI::DSITypeUtilities::OutputWVarCharStringData(in_string, m_sqlData, m_offset, m_maxSize);
}

bool ETDataRequest::SatisfyWith(const void* in_bytes, uint32_t in_length)
{
    // A null pointer means SQL NULL whatever the length; zero bytes behind a valid pointer still
    // go to the output call.
    if (nullptr == in_bytes)
    {
        m_sqlData->SetNull(true);
        return false;
    }
    return DSI::DSITypeUtilities::OutputVarBinaryData(in_bytes, in_length, m_sqlData, m_offset, m_maxSize);
}

// Owners and raw pointers must move together, or m_sqlData would point into the other request. A
// new field has to be added here too, or assignment would drop it.
void ETDataRequest::Swap(ETDataRequest& io_other) noexcept
{
    std::swap(m_ownedMetadata, io_other.m_ownedMetadata);
    std::swap(m_ownedSqlData, io_other.m_ownedSqlData);
    std::swap(m_metadata, io_other.m_metadata);
    std::swap(m_sqlData, io_other.m_sqlData);
    std::swap(m_offset, io_other.m_offset);
    std::swap(m_maxSize, io_other.m_maxSize);
    std::swap(m_isDefault, io_other.m_isDefault);
}

void ETDataRequest::Initialize(SqlTypeMetadata* in_metadata, bool in_copyMetadata)
{
    TAVRO_ASSERT(!m_metadata && !m_sqlData);
    if (nullptr == in_metadata)
    {
        SETHROW_INVALID_ARG();
    }
    if (in_copyMetadata)
    {
        m_ownedMetadata = CopyOf(*in_metadata);
    }
    SqlTypeMetadata* metadata = in_copyMetadata ? m_ownedMetadata.Get() : in_metadata;
    // The raw members are set only once the SqlData exists, so a throw here leaves them null.
    m_ownedSqlData = NewSqlData(metadata);
    m_metadata = metadata;
    m_sqlData = m_ownedSqlData.Get();
    m_isDefault = false;
}

} // namespace SQLEngine
} // namespace Tavro
