#pragma once

#include "SQLEngine/ETree/Value/AggregateFunctions/ETAggrUtilities.h"
#include "SQLEngine/ETree/Value/ETAggregateFn.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Tavro {
namespace SQLEngine {

// The fixed-size value types MIN and MAX run over (23: GUID has no order).
#define ET_AGGR_EXTREME_TYPES(X)                                                                                    \
    X(signed char)                                                                                                  \
    X(unsigned char) X(short) X(unsigned short) X(int) X(unsigned int) X(long long) X(unsigned long long) X(float) \
        X(double) X(::Tavro::Support::TDWExactNumericType) X(::Tavro::Support::TDWDate)                             \
            X(::Tavro::Support::TDWTime) X(::Tavro::Support::TDWTimestamp)                                          \
                X(::Tavro::Support::TDWSingleFieldInterval) X(::Tavro::Support::TDWDayHourInterval)                 \
                    X(::Tavro::Support::TDWDayMinuteInterval) X(::Tavro::Support::TDWDaySecondInterval)             \
                        X(::Tavro::Support::TDWHourMinuteInterval) X(::Tavro::Support::TDWHourSecondInterval)       \
                            X(::Tavro::Support::TDWMinuteSecondInterval) X(::Tavro::Support::TDWSecondInterval)     \
                                X(::Tavro::Support::TDWYearMonthInterval)

// The orders of MAX and MIN: whether the running value stays against a new
// one. Only a running value strictly beyond the new one stays, so a NaN on
// either side gives way to the newer value, and of equal values of the TDW
// classes the later one is kept.
struct ETMaxOrder
{
    static constexpr SEAggrFunctionID FUNCTION = SE_FUNCT_MAX;
    static const wchar_t* LogString() { return L"ETMaxAggrFn"; }

    template <class T>
    static bool Keeps(const T& in_running, const T& in_new)
    {
        return in_running > in_new;
    }
};

struct ETMinOrder
{
    static constexpr SEAggrFunctionID FUNCTION = SE_FUNCT_MIN;
    static const wchar_t* LogString() { return L"ETMinAggrFn"; }

    template <class T>
    static bool Keeps(const T& in_running, const T& in_new)
    {
        return in_running < in_new;
    }
};

// MIN or MAX over fixed-size values of type T, in the operand's type; NULL
// for a group without a non-NULL value. The operand value is read through a
// pointer into the node's own value holder, which never moves for these
// types: Update allocates nothing and makes no virtual call but the fetch.
template <class T, class Order>
class ETExtremeValueAggrFn : public ETAggregateFn
{
public:
    ETExtremeValueAggrFn(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata);
    ~ETExtremeValueAggrFn() override;

    Support::tavro_wstring GetLogString() const override;
    void Reset() override;
    bool RetrieveData(ETDataRequest& io_request) override;
    void Update() override;

private:
    T m_running;
    const T* m_value;
    bool m_hasValue;
};

template <class T>
using ETMaxAggrFn = ETExtremeValueAggrFn<T, ETMaxOrder>;
template <class T>
using ETMinAggrFn = ETExtremeValueAggrFn<T, ETMinOrder>;

} // namespace SQLEngine
} // namespace Tavro
