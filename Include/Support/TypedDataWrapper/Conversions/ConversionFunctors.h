// The conversion routines of single values are small function objects
// ("functors"), one class per pair of types and direction:
//
//   SqlToCFunctor<S, C>   an SQL value of TDWType S into an application
//                         buffer of C type C (result data);
//   CToSqlFunctor<C, S>   an application value of C type C into an SQL value
//                         holder of type S (parameter data).
//
// Each pair's family specialises the template. Every functor is called alike:
//
//   (const void* source, int64_t sourceLength, void* target,
//    int64_t& length, IConversionListener& listener)
//
// On entry the length word holds the room in the target; on return the
// length the caller reports (for results, the length of the whole converted
// value whether or not it fitted). Outcomes are posted to the listener,
// never thrown.
//
// A functor has one of three shapes: a plain class with a non-virtual
// operator(), without state or with state its builder sets; or a class
// derived from SqlToCFunctorHelper<F, S, C> (CToSqlFunctorHelper<F, C, S>),
// whose one virtual Convert holds the body (the family specialises
// Convert for F and reads F's members through GetFunctor()). Callers are
// templates over the functor type and call that Convert statically, never
// through the virtual table; the helpers have no virtual destructor, so
// classes derived from them are declared final.
#pragma once

#include "Support/TypedDataWrapper/IConversionListener.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace Tavro {
namespace Support {

template <TDWType S, TDWType C, class = void>
class SqlToCFunctor;

template <TDWType C, TDWType S, class = void>
class CToSqlFunctor;

template <class F, TDWType S, TDWType C, class = void>
class SqlToCFunctorHelper
{
public:
    typedef SqlToCFunctorHelper HelperType;

    virtual void Convert(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                         IConversionListener& in_listener);

protected:
    SqlToCFunctorHelper() = default;
    SqlToCFunctorHelper(const SqlToCFunctorHelper&) = default;
    SqlToCFunctorHelper& operator=(const SqlToCFunctorHelper&) = default;
    ~SqlToCFunctorHelper() = default;

    F& GetFunctor() { return static_cast<F&>(*this); }
};

template <class F, TDWType C, TDWType S, class = void>
class CToSqlFunctorHelper
{
public:
    typedef CToSqlFunctorHelper HelperType;

    virtual void Convert(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                         IConversionListener& in_listener);

protected:
    CToSqlFunctorHelper() = default;
    CToSqlFunctorHelper(const CToSqlFunctorHelper&) = default;
    CToSqlFunctorHelper& operator=(const CToSqlFunctorHelper&) = default;
    ~CToSqlFunctorHelper() = default;

    F& GetFunctor() { return static_cast<F&>(*this); }
};

namespace Impl {

template <class F, class = void>
struct IsHelperDerived : std::false_type
{
};

template <class F>
struct IsHelperDerived<F, std::void_t<typename F::HelperType>> : std::is_base_of<typename F::HelperType, F>
{
};

} // namespace Impl

/// Whether F holds its body in a helper's Convert.
template <class F>
constexpr bool IsHelperDerivedFunctor = Impl::IsHelperDerived<F>::value;

/// Runs a functor of any shape, without virtual dispatch.
template <class F>
inline void InvokeConversionFunctor(F& in_functor, const void* in_source, int64_t in_sourceLength, void* in_target,
                                    int64_t& io_length, IConversionListener& in_listener)
{
    if constexpr (IsHelperDerivedFunctor<F>)
    {
        typedef typename F::HelperType Helper;
        static_cast<Helper&>(in_functor).Helper::Convert(in_source, in_sourceLength, in_target, io_length, in_listener);
    }
    else
    {
        in_functor(in_source, in_sourceLength, in_target, io_length, in_listener);
    }
}

/// The capacity or length a routine takes from a signed length word: the
/// word itself when not negative, its magnitude when negative, and 0 for the
/// six most negative values, which the bulk layer reserves as markers (the
/// most negative marks a null value).
constexpr int64_t GetUsableLength(int64_t in_length)
{
    constexpr int64_t lowestMarkerAbove = std::numeric_limits<int64_t>::min() + 5;
    if (0 <= in_length)
    {
        return in_length;
    }
    return lowestMarkerAbove < in_length ? -in_length : 0;
}

} // namespace Support
} // namespace Tavro
