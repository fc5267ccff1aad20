// Runs one SQL-to-C functor the way its converter does: the functor built
// from real type metadata (through SqlToCFunctorState when it has state),
// one value in, the application's bytes, the length word and the outcome
// out.
#pragma once

#include "conversion_testing.h"
#include "posted_outcomes_testing.h"
#include "sql_to_c_testing.h"

#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace FerrowTest {

struct CellOutcome
{
    std::vector<unsigned char> bytes;
    int64_t length;
    std::string outcome;

    template <class T>
    T As() const
    {
        T value;
        std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    }

    /// The bytes up to a NUL, the 0xA5 filling or the end.
    std::string Text() const
    {
        std::string text;
        for (unsigned char byte : bytes)
        {
            if (0 == byte || 0xA5 == byte)
            {
                break;
            }
            text.push_back(static_cast<char>(byte));
        }
        return text;
    }
};

/// The metadata of one pair of types; the C metadata can be adjusted before
/// a functor is made from it.
class CellMetadata
{
public:
    CellMetadata(Tavro::Support::TDWType in_sql, Tavro::Support::TDWType in_c)
    {
        using Tavro::Support::TypeConversionInfo;
        m_sql = m_holders.m_sqlFactory.CreateNewSqlTypeMetadata(TypeConversionInfo::GetSqlTypeForTDWType(in_sql));
        m_c = m_holders.m_cFactory.CreateNewSqlCTypeMetadata(TypeConversionInfo::GetSqlTypeForTDWType(in_c));
    }

    Tavro::Support::SqlTypeMetadata& Sql() { return *m_sql; }
    Tavro::Support::SqlCTypeMetadata& C() { return *m_c; }

private:
    SqlToCHolders m_holders;
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> m_sql;
    Tavro::Support::AutoPtr<Tavro::Support::SqlCTypeMetadata> m_c;
};

/// The functor of cell (S, C) as its builder makes it.
template <Tavro::Support::TDWType S, Tavro::Support::TDWType C>
class CellRunner
{
public:
    typedef Tavro::Support::SqlToCFunctor<S, C> Functor;

    /// in_configure adjusts the metadata (precisions, buffer length) first.
    explicit CellRunner(const std::function<void(CellMetadata&)>& in_configure = {}) : m_metadata(S, C)
    {
        if (in_configure)
        {
            in_configure(m_metadata);
        }
        m_targetLength = Tavro::Support::GetSqlToCTargetLength(m_metadata.C());
        if constexpr (std::is_constructible<Functor, const Tavro::Support::SqlToCFunctorState&>::value)
        {
            m_functor = std::make_unique<Functor>(
                Tavro::Support::SqlToCFunctorState(m_metadata.Sql(), m_metadata.C()));
        }
        else
        {
            m_functor = std::make_unique<Functor>();
        }
    }

    /// Converts the source bytes into a buffer of in_bufferSize bytes filled
    /// with 0xA5 (the length word starts at the converter's length word); a
    /// size of -1 passes no target.
    template <class V>
    CellOutcome Run(const V& in_source, int64_t in_bufferSize = 64, int64_t in_lengthWord = -1)
    {
        CellOutcome out;
        out.bytes.assign(in_bufferSize < 0 ? 0 : static_cast<size_t>(in_bufferSize), 0xA5);
        out.length = (in_lengthWord < 0) ? m_targetLength : in_lengthWord;
        NamingConversionListener listener;
        Tavro::Support::InvokeConversionFunctor(*m_functor, &in_source, sizeof in_source,
                                                in_bufferSize < 0 ? nullptr : out.bytes.data(), out.length,
                                                listener);
        out.outcome = listener.Outcome();
        return out;
    }

    const Functor& GetFunctor() const { return *m_functor; }

private:
    CellMetadata m_metadata;
    int64_t m_targetLength;
    std::unique_ptr<Functor> m_functor;
};

/// One value through a functor built from the types' default metadata.
template <Tavro::Support::TDWType S, Tavro::Support::TDWType C, class V>
CellOutcome RunCell(const V& in_source, int64_t in_bufferSize = 64, int64_t in_lengthWord = -1)
{
    return CellRunner<S, C>().Run(in_source, in_bufferSize, in_lengthWord);
}

/// Whether a buffer still holds only the 0xA5 it was filled with.
inline bool Untouched(const CellOutcome& in_out)
{
    for (unsigned char byte : in_out.bytes)
    {
        if (0xA5 != byte)
        {
            return false;
        }
    }
    return true;
}

} // namespace FerrowTest

namespace FerrowTest {

/// Runs one C-to-SQL functor, made from the pair's metadata when it has
/// state, over one application value into an SQL value buffer of
/// in_capacity bytes (the length word starts there).
template <Tavro::Support::TDWType C, Tavro::Support::TDWType S, class V>
CellOutcome RunCToSql(const V& in_value, int64_t in_capacity,
                      const std::function<void(CellMetadata&)>& in_configure = {})
{
    typedef Tavro::Support::CToSqlFunctor<C, S> Functor;
    CellMetadata metadata(S, C);
    if (in_configure)
    {
        in_configure(metadata);
    }
    std::unique_ptr<Functor> functor;
    if constexpr (std::is_constructible<Functor, const Tavro::Support::SqlCTypeMetadata&,
                                        const Tavro::Support::SqlTypeMetadata&>::value)
    {
        functor = std::make_unique<Functor>(metadata.C(), metadata.Sql());
    }
    else if constexpr (std::is_constructible<Functor, const Tavro::Support::SqlCTypeMetadata&,
                                             const Tavro::Support::SqlTypeMetadata&, bool>::value)
    {
        // Rounding off, as the parameter dispatch builds them.
        functor = std::make_unique<Functor>(metadata.C(), metadata.Sql(), false);
    }
    else
    {
        functor = std::make_unique<Functor>();
    }
    CellOutcome out;
    out.bytes.assign(static_cast<size_t>(in_capacity), 0xA5);
    out.length = in_capacity;
    NamingConversionListener listener;
    Tavro::Support::InvokeConversionFunctor(*functor, &in_value, sizeof in_value, out.bytes.data(), out.length,
                                            listener);
    out.outcome = listener.Outcome();
    return out;
}

} // namespace FerrowTest
