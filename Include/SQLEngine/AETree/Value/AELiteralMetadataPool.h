#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "Support/AutoPtr.h"
#include "Support/SharedObject.h"
#include "SQLEngine/Parser/PSTypes.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstdint>
#include <map>
#include <tuple>

namespace Tavro {
namespace SQLEngine {

// The metadata the literals of one tree build share. A statement of many
// literals has few distinct literal types, yet each literal owning its own
// SQL type and column metadata costs the allocator four blocks and the cache
// two cold objects per literal, most of it once the tree outgrows the cache.
// A literal made while a pool is open on its thread takes an immutable share
// from it; it gets copies of its own only when a writable object is asked
// for (copy-on-write), and retyping switches it to another share, so no
// literal ever sees another one change. Literals made outside a build own
// their metadata as before.
//
// The pool is used by the one thread building; the shares it hands out are
// counted atomically, since trees and their clones may end on other threads,
// and outlive the pool.
class AELiteralMetadataPool
{
public:
    // An immutable SQL type, with the literal kind its type gives a literal
    // (or none: the literal keeps its kind).
    class SharedType : public Support::ThreadSafeSharedObject
    {
    public:
        SharedType(Support::AutoPtr<Support::SqlTypeMetadata> in_type, bool in_isKindSet, PSLiteralType in_kind);

        const Support::SqlTypeMetadata& GetType() const { return *m_type; }
        bool IsKindSet() const { return m_isKindSet; }
        PSLiteralType GetKind() const { return m_kind; }

    private:
        const Support::AutoPtr<Support::SqlTypeMetadata> m_type;
        const bool m_isKindSet;
        const PSLiteralType m_kind;
    };

    // Immutable column metadata.
    class SharedColumnMetadata : public Support::ThreadSafeSharedObject
    {
    public:
        explicit SharedColumnMetadata(const DSI::DSIColumnMetadata& in_metadata) : m_metadata(in_metadata) {}

        const DSI::DSIColumnMetadata& GetMetadata() const { return m_metadata; }

    private:
        const DSI::DSIColumnMetadata m_metadata;
    };

    // What makes two literal types alike: the type asked for and the
    // adjustments a literal applies to the factory's type.
    struct TypeKey
    {
        int16_t m_sqlType;
        bool m_isUnsigned;
        int16_t m_scale;
        int16_t m_precision;
        uint64_t m_length;

        bool operator<(const TypeKey& in_other) const
        {
            return std::tie(m_sqlType, m_isUnsigned, m_scale, m_precision, m_length) <
                   std::tie(in_other.m_sqlType, in_other.m_isUnsigned, in_other.m_scale, in_other.m_precision,
                            in_other.m_length);
        }
    };

    // Opens a pool on this thread for its lifetime, unless one is open
    // already (a nested build shares its caller's).
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Support::AutoPtr<AELiteralMetadataPool> m_pool;
    };

    // The pool open on this thread, or null.
    static AELiteralMetadataPool* Current();

    // The factory's type for the SQL type and sign, before any literal's
    // adjustment: read by literals to work out their key.
    const Support::SqlTypeMetadata& GetFactoryType(int16_t in_sqlType, bool in_isUnsigned);

    // The share made for the key, or null.
    Support::SharedPtr<const SharedType> FindType(const TypeKey& in_key) const;
    Support::SharedPtr<const SharedType> AddType(const TypeKey& in_key, Support::AutoPtr<SharedType> in_type);

    // The share of the literal column metadata for the length, made on first
    // request by in_make.
    template <class MakeFn>
    Support::SharedPtr<const SharedColumnMetadata> GetColumnMetadata(uint32_t in_length, MakeFn in_make)
    {
        auto found = m_columnMetadata.find(in_length);
        if (found == m_columnMetadata.end())
        {
            Support::SharedPtr<const SharedColumnMetadata> made(new SharedColumnMetadata(in_make()));
            found = m_columnMetadata.emplace(in_length, std::move(made)).first;
        }
        return found->second;
    }

private:
    AELiteralMetadataPool() = default;

    std::map<std::pair<int16_t, bool>, Support::AutoPtr<Support::SqlTypeMetadata>> m_factoryTypes;
    std::map<TypeKey, Support::SharedPtr<const SharedType>> m_types;
    std::map<uint32_t, Support::SharedPtr<const SharedColumnMetadata>> m_columnMetadata;
};

} // namespace SQLEngine
} // namespace Tavro
