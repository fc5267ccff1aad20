/*
 * Gives the thread one pool of type metadata for the length of a build, so that types are made
 * once and shared. The outermost Scope creates the pool and publishes it in t_currentPool, where
 * Current finds it; outside a Scope, Current returns null. GetFactoryType fills its cache itself,
 * while FindType only looks and leaves adding to AddType.
 */
#include "SQLEngine/AETree/Value/AELiteralMetadataPool.h"

#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// The pool of the build running on this thread.
thread_local AELiteralMetadataPool* t_currentPool = nullptr;

} // namespace

AELiteralMetadataPool::SharedType::SharedType(Support::AutoPtr<Support::SqlTypeMetadata> in_type, bool in_isKindSet,
                                              PSLiteralType in_kind)
    : m_type(std::move(in_type)), m_isKindSet(in_isKindSet), m_kind(in_kind)
{
}

AELiteralMetadataPool::Scope::Scope()
{
    if (nullptr == t_currentPool)
    {
        m_pool.Attach(new AELiteralMetadataPool());
        t_currentPool = m_pool.Get();
    }
}

AELiteralMetadataPool::Scope::~Scope()
{
    // Only the Scope that made the pool holds it, so the end of a nested one leaves the outer pool
    // current.
    if (!m_pool.IsNull())
    {
        t_currentPool = nullptr;
    }
}

AELiteralMetadataPool* AELiteralMetadataPool::Current()
{
    return t_currentPool;
}

const Support::SqlTypeMetadata& AELiteralMetadataPool::GetFactoryType(int16_t in_sqlType, bool in_isUnsigned)
{
    const std::pair<int16_t, bool> key(in_sqlType, in_isUnsigned);
    auto found = m_factoryTypes.find(key);
    if (found == m_factoryTypes.end())
    {
        Support::AutoPtr<Support::SqlTypeMetadata> type =
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                in_sqlType, in_isUnsigned, Support::TDW_BUFFER_OWNED);
        found = m_factoryTypes.emplace(key, std::move(type)).first;
    }
    // The reference is to the object the map entry owns, so later insertions do not move it.
    return *found->second;
}

Support::SharedPtr<const AELiteralMetadataPool::SharedType> AELiteralMetadataPool::FindType(
    const TypeKey& in_key) const
{
    const auto found = m_types.find(in_key);
    return (found == m_types.end()) ? Support::SharedPtr<const SharedType>() : found->second;
}

Support::SharedPtr<const AELiteralMetadataPool::SharedType> AELiteralMetadataPool::AddType(
    const TypeKey& in_key, Support::AutoPtr<SharedType> in_type)
{
    Support::SharedPtr<const SharedType> shared(in_type.Detach());
    // A second type under the same key replaces the first; holders of the first keep it through
    // their own pointers.
    m_types[in_key] = shared;
    return shared;
}

} // namespace SQLEngine
} // namespace Tavro
