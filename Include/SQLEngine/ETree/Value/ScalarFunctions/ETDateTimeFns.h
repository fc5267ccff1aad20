#pragma once

#include "SQLEngine/ETree/Value/ScalarFunctions/ETNullaryFn.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETScalarFnDeclaration.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETTernaryFnT.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETUnaryFnT.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstdint>
#include <ctime>

namespace Tavro {
namespace SQLEngine {

// The clock functions read the clock once per Open, in the process's local
// time zone, so every row of one execution sees the same value; the value
// stays valid between Close and the next Open.
class ETClockFn : public ETNullaryFn
{
public:
    void Open() override;

protected:
    ETClockFn();

    struct tm m_time;
};

// CURDATE(), CURRENT_DATE: the date.
class ETCurDateFn final : public ETClockFn
{
public:
    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;
};

// CURTIME(), CURRENT_TIME: the time with fraction 0.
class ETCurTimeFn final : public ETClockFn
{
public:
    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;
};

// CURRENT_TIMESTAMP: the timestamp with fraction 0.
class ETCurTimestampFn final : public ETClockFn
{
public:
    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;
};

// NOW(): the same value as CURRENT_TIMESTAMP.
class ETNowFn final : public ETClockFn
{
public:
    Support::tavro_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& io_request) override;
};

// The clock functions with a precision argument: the clock's microseconds
// as nanoseconds, cut (never rounded) to the precision read on every row; a
// negative precision counts as 0, one of 9 or more keeps all digits.
class ETPrecisionClockFn : public ETUnaryFnT<int>
{
public:
    void Open() override;

protected:
    ETPrecisionClockFn(std::vector<Support::SqlTypeMetadata*>& in_metadata, Support::AutoPtr<ETValueList> in_arguments);

    // The fraction cut to the precision argument's digits.
    uint32_t FractionAt(int in_precision) const;

    struct tm m_time;
    uint32_t m_nanoseconds;
};

// CURRENT_TIME(p).
class ETCurrentTime1Fn final : public ETPrecisionClockFn
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETCurrentTime1Fn);
};

// CURRENT_TIMESTAMP(p).
class ETCurTimestamp1Fn final : public ETPrecisionClockFn
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETCurTimestamp1Fn);
};

// The field functions of a timestamp, as a signed 32-bit integer: the year
// sign-extended, the quarter, month, week (Sunday weeks, week 1 holds 1
// January; 1 to 54), ISO 8601 week, day of year, month and week (1 Sunday to
// 7 Saturday), hour, minute and whole second.
#define ET_DATE_FIELD_FN_LIST(X) \
    X(ETYearFn)                  \
    X(ETQuarterFn)               \
    X(ETMonthFn)                 \
    X(ETWeekFn)                  \
    X(ETWeekIsoFn)               \
    X(ETDayOfYearFn)             \
    X(ETDayOfMonthFn)            \
    X(ETDayOfWeekFn)             \
    X(ETHourFn)                  \
    X(ETMinuteFn)                \
    X(ETSecondFn)

#define ET_DECLARE_DATE_FIELD_FN(cls)                          \
    class cls final : public ETUnaryFnT<Support::TDWTimestamp> \
    {                                                          \
        ET_DECLARE_SCALAR_FN_MEMBERS(cls);                     \
    };
ET_DATE_FIELD_FN_LIST(ET_DECLARE_DATE_FIELD_FN)
#undef ET_DECLARE_DATE_FIELD_FN

// The size of the buffer a weekday or month name is formatted into.
inline constexpr size_t ET_DATE_NAME_BUFFER_SIZE = 64;

// DAYNAME: the full weekday name of the current LC_TIME locale, as wide
// text; a name that does not fit the buffer gives an empty text.
class ETDayNameFn final : public ETUnaryFnT<Support::TDWTimestamp>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETDayNameFn);

private:
    struct tm m_time;
    char m_name[ET_DATE_NAME_BUFFER_SIZE];
};

// MONTHNAME: the full month name, as DAYNAME.
class ETMonthNameFn final : public ETUnaryFnT<Support::TDWTimestamp>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETMonthNameFn);

private:
    struct tm m_time;
};

// TIMESTAMPADD(keyword, count, timestamp): the timestamp moved by count
// units; the keyword (SQL_TSI_DAY ...) is read on every row, without case,
// as a whole. The carries run through the wider fields up to the year, which
// must stay in -9999 to 9999 and skips year 0; the day is clamped to its
// month's length. The counts are carried in 128 bits, so no count wraps.
class ETTimestampAddFn final : public ETTernaryFnT<unsigned char, long long, Support::TDWTimestamp>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETTimestampAddFn);

public:
    __extension__ typedef __int128 Count;

private:
    void AdjustFraction(Support::TDWTimestamp& io_value, Count in_count);
    void AdjustSecond(Support::TDWTimestamp& io_value, Count in_count);
    void AdjustMinute(Support::TDWTimestamp& io_value, Count in_count);
    void AdjustHour(Support::TDWTimestamp& io_value, Count in_count);
    void AdjustDay(Support::TDWTimestamp& io_value, Count in_count);
    void AdjustMonth(Support::TDWTimestamp& io_value, Count in_count);
    void AdjustYear(Support::TDWTimestamp& io_value, Count in_count);
};

// TIMESTAMPDIFF(keyword, start, end): the whole units from start to end,
// positive when end is later, as a signed 64-bit integer; a count that does
// not fit raises the range error of TIMESTAMPDIFF.
class ETTimestampDiffFn final : public ETTernaryFnT<unsigned char, Support::TDWTimestamp, Support::TDWTimestamp>
{
    ET_DECLARE_SCALAR_FN_MEMBERS(ETTimestampDiffFn);
};

} // namespace SQLEngine
} // namespace Tavro
