// Helpers of the numeric conversion tests: a listener that keeps every
// posted outcome with its side, functor state made from real metadata, and
// runners of one result or parameter functor.
#pragma once

#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/IConversionListener.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace FerrowTest {

/// One posted outcome: its state and both sides.
struct Outcome
{
    Tavro::Support::ConversionState state;
    int32_t side;

    bool operator==(const Outcome& in_other) const { return state == in_other.state && side == in_other.side; }
};

inline std::ostream& operator<<(std::ostream& io_stream, const Outcome& in_outcome)
{
    return io_stream << "{state " << in_outcome.state << ", side " << in_outcome.side << "}";
}

// The outcomes a test expects, by name.
inline Outcome OutOfRange(Tavro::Support::TypeConversionOverflowSpecifier in_side)
{
    return {Tavro::Support::CONV_NUMERIC_OUT_OF_RANGE, in_side};
}
inline Outcome FieldOverflow(Tavro::Support::TypeConversionOverflowSpecifier in_side)
{
    return {Tavro::Support::CONV_INTERVAL_FIELD_OVERFLOW, in_side};
}
inline Outcome FractionCut(Tavro::Support::TypeConversionFractionalTruncationSpecifier in_side)
{
    return {Tavro::Support::CONV_FRACTIONAL_TRUNCATION, in_side};
}
inline Outcome TextCut()
{
    return {Tavro::Support::CONV_STRING_TRUNCATION, 0};
}

/// Keeps what was posted, in order.
class OutcomeListener : public Tavro::Support::IConversionListener
{
public:
    void Post(const Tavro::Support::ConversionResult& in_result) override
    {
        using namespace Tavro::Support;
        const ConversionState state = in_result.GetConversionState();
        int32_t side = 0;
        if (CONV_NUMERIC_OUT_OF_RANGE == state || CONV_INTERVAL_FIELD_OVERFLOW == state)
        {
            side = in_result.GetOverflowSpecifier();
        }
        else if (CONV_FRACTIONAL_TRUNCATION == state)
        {
            side = in_result.GetFractionalTruncationSpecifier();
        }
        m_posted.push_back({state, side});
    }

    std::vector<Outcome> m_posted;
};

/// The state a builder would copy from real metadata of SQL_INTEGER and
/// SQL_C_CHAR; tests then set the members the pair under test reads.
class FunctorStateMaker
{
public:
    FunctorStateMaker()
    {
        m_sqlFactory.SetSqlDataTypeUtilities(&m_utilities);
        m_cFactory.SetSqlCDataTypeUtilities(&m_cUtilities);
    }

    Tavro::Support::SqlToCFunctorState Make(int16_t in_sqlType = SQL_INTEGER, int16_t in_cType = SQL_C_CHAR)
    {
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> sqlMeta =
            m_sqlFactory.CreateNewSqlTypeMetadata(in_sqlType);
        Tavro::Support::AutoPtr<Tavro::Support::SqlCTypeMetadata> cMeta = m_cFactory.CreateNewSqlCTypeMetadata(in_cType);
        return Tavro::Support::SqlToCFunctorState(*sqlMeta, *cMeta);
    }

private:
    Tavro::Support::SqlDataTypeUtilities m_utilities;
    Tavro::Support::SqlCDataTypeUtilities m_cUtilities;
    Tavro::Support::SqlTypeMetadataFactory m_sqlFactory;
    Tavro::Support::SqlCTypeMetadataFactory m_cFactory;
};

/// The result functor of (S, C), made from the state when it has any.
template <Tavro::Support::TDWType S, Tavro::Support::TDWType C>
Tavro::Support::SqlToCFunctor<S, C> MakeResultFunctor(const Tavro::Support::SqlToCFunctorState& in_state)
{
    typedef Tavro::Support::SqlToCFunctor<S, C> Functor;
    if constexpr (std::is_constructible<Functor, const Tavro::Support::SqlToCFunctorState&>::value)
    {
        return Functor(in_state);
    }
    else
    {
        (void)in_state;
        return Functor();
    }
}

/// Runs a functor of any shape over one value.
template <class F, class Source>
void RunFunctor(F& in_functor, const Source& in_source, void* in_target, int64_t& io_length,
                OutcomeListener& in_listener)
{
    Tavro::Support::InvokeConversionFunctor(in_functor, &in_source, sizeof(Source), in_target, io_length, in_listener);
}

} // namespace FerrowTest
