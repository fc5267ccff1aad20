/*
 * Does decimal arithmetic on strings of digits, so no value passes through a double on the way to
 * its result, and registers it with SQLite as functions. A registered function turns its arguments
 * into text and a DecimalShape, and a text operand is then parsed into a WideDecimal, computed at
 * whatever length it needs, and rounded and range-checked by Finished. Failure travels as nullopt:
 * text that is no number, a zero divisor or a result too wide for its type ends as SQL NULL,
 * except in CellFunction, which raises an error for a value too wide. The shape functions near the
 * end work out result types only and touch no values. Nothing is shared between calls.
 */
#include "DecimalValues.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace FerrowTestServer {

const char* const kDecimalOperation = "spark_decimal_op";
const char* const kDecimalCast = "spark_decimal_cast";
const char* const kDecimalFloor = "spark_decimal_floor";
const char* const kDecimalCeil = "spark_decimal_ceil";
const char* const kDecimalRound = "spark_decimal_round";
const char* const kDecimalBround = "spark_decimal_bround";
const char* const kDecimalCell = "spark_decimal_cell";
const char* const kNumericOutOfRange = "[NUMERIC_VALUE_OUT_OF_RANGE] ";

namespace {

constexpr int kMaxPrecision = 38;
// Spark keeps at least six digits after the point when a result type is cut
// to 38 digits.
constexpr int kMinimumAdjustedScale = 6;
// Beyond this exponent a text is no value any DECIMAL holds.
constexpr int kMaxExponent = 400;
// Any decimal of up to 15 significant digits survives the trip to a double and back unchanged;
// with more digits, two different decimals can land on the same double.
constexpr std::size_t kDoubleDigits = 15;

// A decimal of any length: its magnitude's digits (no leading zeros, empty
// for zero) and the count of them after the point.
struct WideDecimal
{
    // Kept false for zero: each step that can reach zero clears it, so PlainText never writes "-0"
    // and Sum never compares the signs of two zeros that differ.
    bool negative = false;
    std::string digits;
    // The value is digits divided by ten to this power, so 0.05 is "5" with scale 2, and digits
    // may be shorter than the scale. ParseWide and CutAt fold a negative scale into trailing
    // zeros, because PlainText casts this to an unsigned size.
    int scale = 0;
};

bool IsDigit(char c)
{
    // A plain range test holds for any char, negative ones included, and does not depend on the
    // locale.
    return c >= '0' && c <= '9';
}

std::string WithoutLeadingZeros(std::string digits)
{
    // For an empty or all-zero string the search gives npos, which min turns into the full length,
    // so "000" becomes the empty string that stands for zero.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    return digits;
}

int CompareMagnitudes(const std::string& left, const std::string& right)
{
    // Length decides first, which is right only because neither side has leading zeros; at equal
    // length the order of the characters is the numeric order.
    if (left.size() != right.size())
    {
        return left.size() < right.size() ? -1 : 1;
    }
    const int order = left.compare(right);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::string AddMagnitudes(const std::string& left, const std::string& right)
{
    std::string sum;
    int carry = 0;
    // Digits are taken from the right and a missing one counts as 0. The loop runs on while a
    // carry is left, so 99 + 1 gets its third digit; the sum is built backwards and reversed
    // afterwards.
    for (std::size_t i = 0; i < std::max(left.size(), right.size()) || carry != 0; ++i)
    {
        const int a = i < left.size() ? left[left.size() - 1 - i] - '0' : 0;
        const int b = i < right.size() ? right[right.size() - 1 - i] - '0' : 0;
        sum.push_back(static_cast<char>('0' + (a + b + carry) % 10));
        carry = (a + b + carry) / 10;
    }
    std::reverse(sum.begin(), sum.end());
    return WithoutLeadingZeros(sum);
}

// left - right, left not the smaller.
std::string SubtractMagnitudes(const std::string& left, const std::string& right)
{
    std::string difference = left;
    int borrow = 0;
    for (std::size_t i = 0; i < difference.size(); ++i)
    {
        char& digit = difference[difference.size() - 1 - i];
        // With a borrow of 1 from the column to the right, 0 - 0 gives -1, which is stored as 9
        // and borrows again. A borrow left after the first digit would be lost, hence the rule
        // that left is not the smaller.
        int value = digit - '0' - borrow - (i < right.size() ? right[right.size() - 1 - i] - '0' : 0);
        borrow = value < 0 ? 1 : 0;
        digit = static_cast<char>('0' + value + borrow * 10);
    }
    return WithoutLeadingZeros(difference);
}

std::string MultiplyMagnitudes(const std::string& left, const std::string& right)
{
    if (left.empty() || right.empty())
    {
        return "";
    }
    // Two numbers of m and n digits have a product of at most m + n digits. Columns collect plain
    // sums first and carries are settled in one pass from the right: 12 * 34 gives 0, 3, 10, 8,
    // which becomes 0408 and then "408".
    std::vector<int> product(left.size() + right.size(), 0);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        for (std::size_t j = 0; j < right.size(); ++j)
        {
            product[i + j + 1] += (left[i] - '0') * (right[j] - '0');
        }
    }
    for (std::size_t k = product.size() - 1; k > 0; --k)
    {
        product[k - 1] += product[k] / 10;
        product[k] %= 10;
    }
    std::string digits;
    for (const int digit : product)
    {
        digits.push_back(static_cast<char>('0' + digit));
    }
    return WithoutLeadingZeros(digits);
}

// The quotient and remainder of long division; the divisor is not zero.
std::pair<std::string, std::string> DivideMagnitudes(const std::string& dividend, const std::string& divisor)
{
    std::string quotient;
    std::string remainder;
    for (const char digit : dividend)
    {
        // The remainder is below the divisor before each digit is brought down, so at most nine
        // subtractions follow and times stays one digit. For 75 / 20 the digit 7 gives 0, then 75
        // gives 3 with 15 left.
        remainder = WithoutLeadingZeros(remainder + digit);
        int times = 0;
        // An empty divisor, meaning zero, would keep this loop going forever, as subtracting it
        // changes nothing; Quotient and Remainder turn zero away before they call.
        while (CompareMagnitudes(remainder, divisor) >= 0)
        {
            remainder = SubtractMagnitudes(remainder, divisor);
            ++times;
        }
        quotient.push_back(static_cast<char>('0' + times));
    }
    return {WithoutLeadingZeros(quotient), remainder};
}

std::string Shifted(const std::string& digits, int places)
{
    // Zero stays empty instead of becoming a row of zeros, which the length comparison in
    // CompareMagnitudes would take for a large number. The count of places must not be negative,
    // since it is cast to an unsigned size.
    return digits.empty() ? digits : digits + std::string(static_cast<std::size_t>(places), '0');
}

// The value with at least `scale` digits after the point.
WideDecimal Aligned(WideDecimal value, int scale)
{
    // Only ever adds zeros: a value that already has more places keeps them, so the value itself
    // never changes here.
    if (value.scale < scale)
    {
        value.digits = Shifted(value.digits, scale - value.scale);
        value.scale = scale;
    }
    return value;
}

// Accepts blanks around the number, one sign, digits with an optional point on either side ("5."
// and ".5" both pass) and an exponent. A lone sign or point, or any other character, gives
// nullopt.
std::optional<WideDecimal> ParseWide(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos)
    {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
    WideDecimal value;
    if (text.front() == '-' || text.front() == '+')
    {
        value.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::size_t exponentAt = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponentAt);
    const std::size_t point = mantissa.find('.');
    const std::string_view integer = mantissa.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    const auto allDigits = [](std::string_view digits) { return std::all_of(digits.begin(), digits.end(), IsDigit); };
    if ((integer.empty() && fraction.empty()) || !allDigits(integer) || !allDigits(fraction))
    {
        return std::nullopt;
    }
    int exponent = 0;
    if (exponentAt != std::string_view::npos)
    {
        std::string_view digits = text.substr(exponentAt + 1);
        const bool negativeExponent = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        {
            digits.remove_prefix(1);
        }
        // Four digits at most keep std::stoi from overflowing, and the range check after it bounds
        // how many zeros an exponent can add.
        if (digits.empty() || digits.size() > 4 || !allDigits(digits))
        {
            return std::nullopt;
        }
        exponent = std::stoi(std::string(digits)) * (negativeExponent ? -1 : 1);
        if (exponent > kMaxExponent || exponent < -kMaxExponent)
        {
            return std::nullopt;
        }
    }
    value.digits = WithoutLeadingZeros(std::string(integer) + std::string(fraction));
    // The exponent moves the point: "1.25e3" has digits 125 and scale 2 - 3 = -1, which the next
    // step turns into 1250 with scale 0. A negative exponent just makes the scale larger.
    value.scale = static_cast<int>(fraction.size()) - exponent;
    if (value.scale < 0)
    {
        value.digits = Shifted(value.digits, -value.scale);
        value.scale = 0;
    }
    value.negative = value.negative && !value.digits.empty();
    return value;
}

enum class Cut
{
    // Ties go away from zero, whatever the sign: 2.5 becomes 3 and -2.5 becomes -3.
    HalfUp,
    HalfEven, // the nearer, a tie to the even neighbour
    Down, // towards negative infinity
    Up    // towards positive infinity
};

// The value at `scale` digits after the point (a negative scale cuts before
// it, leaving zeros), rounded as asked.
WideDecimal CutAt(WideDecimal value, int scale, Cut cut)
{
    // Nothing to cut, so the value is only padded. A negative scale never gets in here, as
    // value.scale is zero or more, so at least one place is dropped below.
    if (value.scale <= scale)
    {
        return Aligned(value, scale);
    }
    const std::size_t dropped = static_cast<std::size_t>(value.scale - scale);
    // When more places are dropped than there are digits, none are kept and the tail is shorter
    // than dropped. The missing leading digits are zeros: 0.05 cut to whole numbers drops two
    // places but has the tail "5", which is under half. That is why the half tests ask for
    // tail.size() == dropped.
    const std::size_t kept = value.digits.size() > dropped ? value.digits.size() - dropped : 0;
    const std::string tail = value.digits.substr(kept);
    const bool inexact = tail.find_first_not_of('0') != std::string::npos;
    bool away = false;
    switch (cut)
    {
    case Cut::HalfUp:
        away = tail.size() == dropped && tail[0] >= '5';
        break;
    case Cut::HalfEven:
    {
        const bool beyondHalf =
            tail.size() == dropped &&
            (tail[0] > '5' || (tail[0] == '5' && tail.find_first_not_of('0', 1) != std::string::npos));
        const bool tie = tail.size() == dropped && tail[0] == '5' && !beyondHalf;
        // With no digit kept the kept part is zero, which is even, so 0.5 goes to 0 while 1.5 goes
        // to 2.
        const bool oddKept = kept > 0 && (value.digits[kept - 1] - '0') % 2 == 1;
        away = beyondHalf || (tie && oddKept);
        break;
    }
    case Cut::Down:
        // Digits hold only the magnitude, so moving towards negative infinity means growing it for
        // negative values: -2.1 becomes -3, while 2.1 is simply cut to 2. Up is the mirror image.
        away = inexact && value.negative;
        break;
    case Cut::Up:
        away = inexact && !value.negative;
        break;
    }
    value.digits = value.digits.substr(0, kept);
    if (away)
    {
        // Works on an empty kept part as well, so 0.5 rounded half up becomes "1", and a carry may
        // lengthen the number, as 9.9 does on its way to 10.
        value.digits = AddMagnitudes(value.digits, "1");
    }
    value.scale = scale;
    if (scale < 0)
    {
        // Puts back the places cut before the point: 1250 at scale -2 keeps "12", rounds half up
        // to "13" and ends as 1300 with scale 0.
        value.digits = Shifted(value.digits, -scale);
        value.scale = 0;
    }
    // Rounding can reach zero, as -0.4 does at scale 0, and zero carries no sign.
    value.negative = value.negative && !value.digits.empty();
    return value;
}

std::string PlainText(const WideDecimal& value)
{
    std::string digits = value.digits;
    const auto scale = static_cast<std::size_t>(value.scale);
    // Pads so that at least one digit stands before the point: "5" with scale 2 becomes "005" and
    // then "0.05", and zero with scale 2 becomes "0.00".
    if (digits.size() <= scale)
    {
        digits.insert(0, scale + 1 - digits.size(), '0');
    }
    if (scale > 0)
    {
        digits.insert(digits.size() - scale, ".");
    }
    return (value.negative ? "-" : "") + digits;
}

// The value rounded half up to the type's scale, as its text; nullopt when
// it needs more whole digits than the type holds.
std::optional<std::string> Finished(const WideDecimal& value, DecimalShape shape)
{
    // Rounding comes before the width check because it can add a whole digit: 9.995 as
    // DECIMAL(3,2) rounds to 10.00, which has 4 - 2 = 2 whole digits where the type holds one, so
    // the answer is nullopt.
    const WideDecimal rounded = CutAt(value, shape.scale, Cut::HalfUp);
    const int wholeDigits = static_cast<int>(rounded.digits.size()) - rounded.scale;
    if (wholeDigits > shape.precision - shape.scale)
    {
        return std::nullopt;
    }
    return PlainText(rounded);
}

WideDecimal Sum(WideDecimal left, WideDecimal right)
{
    // Both sides need the same scale before their digits can be added or compared column by
    // column: 1.5 + 0.25 is worked as 150 + 25 with scale 2.
    const int scale = std::max(left.scale, right.scale);
    left = Aligned(left, scale);
    right = Aligned(right, scale);
    WideDecimal sum;
    sum.scale = scale;
    if (left.negative == right.negative)
    {
        sum.digits = AddMagnitudes(left.digits, right.digits);
        sum.negative = left.negative;
    }
    else
    {
        // With differing signs the smaller magnitude is taken from the larger, as
        // SubtractMagnitudes requires, and the result takes the larger one's sign.
        const bool leftLarger = CompareMagnitudes(left.digits, right.digits) >= 0;
        sum.digits = leftLarger ? SubtractMagnitudes(left.digits, right.digits)
                                : SubtractMagnitudes(right.digits, left.digits);
        sum.negative = leftLarger ? left.negative : right.negative;
    }
    sum.negative = sum.negative && !sum.digits.empty();
    return sum;
}

std::optional<WideDecimal> Quotient(const WideDecimal& left, const WideDecimal& right, int scale)
{
    if (right.digits.empty())
    {
        return std::nullopt;
    }
    // One digit beyond the scale, for the rounding that follows.
    const int shift = scale + 1 + right.scale - left.scale;
    // The side that is short of places gets the zeros, so that the whole-number quotient has scale
    // + 1 places. For 2 / 3 at scale 6 the shift is 7 and 20000000 / 3 gives 6666666, which
    // Finished rounds to 0.666667. Cutting the quotient off after one extra digit is enough, as
    // rounding half up looks only at the first digit dropped.
    const std::string dividend = shift >= 0 ? Shifted(left.digits, shift) : left.digits;
    const std::string divisor = shift >= 0 ? right.digits : Shifted(right.digits, -shift);
    WideDecimal quotient;
    quotient.digits = DivideMagnitudes(dividend, divisor).first;
    quotient.scale = scale + 1;
    quotient.negative = left.negative != right.negative && !quotient.digits.empty();
    return quotient;
}

// The remainder of a truncating division: the dividend's sign.
std::optional<WideDecimal> Remainder(WideDecimal left, WideDecimal right)
{
    if (right.digits.empty())
    {
        return std::nullopt;
    }
    // At a common scale the remainder of the digits is the remainder of the values: 5.5 % 2
    // becomes 55 % 20 = 15, which reads as 1.5.
    const int scale = std::max(left.scale, right.scale);
    left = Aligned(left, scale);
    right = Aligned(right, scale);
    WideDecimal remainder;
    remainder.digits = left.digits.empty() ? "" : DivideMagnitudes(left.digits, right.digits).second;
    remainder.scale = scale;
    remainder.negative = left.negative && !remainder.digits.empty();
    return remainder;
}

std::optional<WideDecimal> Computed(char operation, WideDecimal left, WideDecimal right, DecimalShape result)
{
    switch (operation)
    {
    case '+':
        return Sum(left, right);
    case '-':
        // Subtraction is addition with the right side's sign turned; the test for digits keeps a
        // zero from becoming negative.
        right.negative = !right.negative && !right.digits.empty();
        return Sum(left, right);
    case '*':
        // The product is exact, its scale the sum of both scales; rounding happens once, later, in
        // Finished.
        return WideDecimal{left.negative != right.negative && !left.digits.empty() && !right.digits.empty(),
                           MultiplyMagnitudes(left.digits, right.digits), left.scale + right.scale};
    case '/':
        // Division needs the result's scale here, because a quotient may have no end.
        return Quotient(left, right, result.scale);
    case '%':
        return Remainder(left, right);
    default:
        return std::nullopt;
    }
}

DecimalShape Adjusted(int precision, int scale)
{
    if (precision <= kMaxPrecision)
    {
        return {precision, scale};
    }
    const int wholeDigits = precision - scale;
    // Past 38 digits, places after the point give way to whole digits, but not below six or the
    // scale itself if that is smaller. (41,20) has 21 whole digits and becomes (38,17); (77,20)
    // has 57 and becomes (38,6), which can no longer hold every result.
    const int minimumScale = std::min(scale, kMinimumAdjustedScale);
    return {kMaxPrecision, std::max(kMaxPrecision - wholeDigits, minimumScale)};
}

// --- the SQL functions ---

std::string_view TextOf(sqlite3_value* value)
{
    // The view points into memory SQLite owns and is not a copy. Callers check for SQLITE_TEXT
    // first, since asking for the text of another type would convert the value.
    return std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                            static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

// An operand as decimal text: integers and text as they are, a double in
// its shortest exact form; nullopt for NULL and what is no number.
std::optional<std::string> OperandText(sqlite3_value* value)
{
    switch (sqlite3_value_type(value))
    {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
    {
        const double real = sqlite3_value_double(value);
        // Infinity has no decimal digits, so it is treated like NULL.
        if (!std::isfinite(real))
        {
            return std::nullopt;
        }
        char buffer[64];
        // Without a format or precision, to_chars writes the shortest text that reads back as the
        // same double: 0.1 gives "0.1", not its long binary expansion. Large values may come with
        // an exponent such as "1e+20", which ParseWide reads.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, real);
        return std::string(buffer, written.ptr);
    }
    case SQLITE_TEXT:
        return std::string(TextOf(value));
    default:
        return std::nullopt;
    }
}

std::optional<DecimalShape> ShapeArgument(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_TEXT ? ParseDecimalShape(TextOf(value)) : std::nullopt;
}

// A result of up to 15 digits goes out as a double, so that SQLite compares
// and sorts it as a number; a wider one keeps its text. Either carries the
// subtype that tells SUM and AVG to add it exactly.
void AnswerDecimal(sqlite3_context* context, const std::optional<std::string>& text)
{
    if (!text)
    {
        sqlite3_result_null(context);
        return;
    }
    const std::size_t first = text->find_first_of("123456789");
    // Counts from the first nonzero digit, leaving out a point that follows it: "0.05" has 1 digit
    // and "12.50" has 4, trailing zeros included. Zero has none and goes out as a double.
    const std::size_t digits =
        first == std::string::npos ? 0 : text->size() - first - (text->find('.', first) == std::string::npos ? 0 : 1);
    if (digits <= kDoubleDigits)
    {
        sqlite3_result_double(context, std::strtod(text->c_str(), nullptr));
    }
    else
    {
        sqlite3_result_text(context, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    }
    // Must come after the result is set, since it marks the result the context holds at that
    // moment.
    sqlite3_result_subtype(context, kExactDecimalSubtype);
}

void OperationFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const std::optional<std::string> left = OperandText(arguments[1]);
    const std::optional<std::string> right = OperandText(arguments[2]);
    const std::optional<DecimalShape> shape = ShapeArgument(arguments[3]);
    // The operation has to be text of exactly one character; anything else answers NULL, like a
    // NULL operand.
    const std::string_view operation = sqlite3_value_type(arguments[0]) == SQLITE_TEXT ? TextOf(arguments[0]) : "";
    if (!left || !right || !shape || operation.size() != 1)
    {
        sqlite3_result_null(context);
        return;
    }
    AnswerDecimal(context, DecimalOperation(operation[0], *left, *right, *shape));
}

void CastFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const std::optional<std::string> value = OperandText(arguments[0]);
    const std::optional<DecimalShape> shape = ShapeArgument(arguments[1]);
    AnswerDecimal(context, value && shape ? DecimalCast(*value, *shape) : std::nullopt);
}

// spark_decimal_round(x, places, 'DECIMAL(p,s)') and the bround form: x
// rounded half up, or half to even, at the places.
template <bool kEven>
void RoundFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const std::optional<std::string> value = OperandText(arguments[0]);
    const std::optional<DecimalShape> shape = ShapeArgument(arguments[2]);
    // The places must arrive as an SQLite integer; a real such as 2.0 answers NULL.
    if (!value || !shape || sqlite3_value_type(arguments[1]) != SQLITE_INTEGER)
    {
        sqlite3_result_null(context);
        return;
    }
    // Clamping as 64 bits first keeps the cast to int from changing the number, and limits how
    // many zeros CutAt may append.
    const int places =
        static_cast<int>(std::clamp<sqlite3_int64>(sqlite3_value_int64(arguments[1]), -kMaxPrecision, kMaxPrecision));
    AnswerDecimal(context, DecimalRound(*value, places, kEven, *shape));
}

// One body serves both directions: true rounds up for CEIL, false rounds down for FLOOR, chosen
// where the functions are registered.
template <bool kUp>
void CutFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const std::optional<std::string> value = OperandText(arguments[0]);
    const std::optional<DecimalShape> shape = ShapeArgument(arguments[2]);
    if (!value || !shape || sqlite3_value_type(arguments[1]) != SQLITE_INTEGER)
    {
        sqlite3_result_null(context);
        return;
    }
    const int places = static_cast<int>(std::clamp<sqlite3_int64>(sqlite3_value_int64(arguments[1]), -kMaxPrecision,
                                                                   kMaxPrecision));
    AnswerDecimal(context, DecimalCut(*value, places, kUp, *shape));
}

void CellFunction(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const std::optional<DecimalShape> shape = ShapeArgument(arguments[1]);
    const std::optional<std::string> text = OperandText(arguments[0]);
    const std::optional<WideDecimal> value = text ? ParseWide(*text) : std::nullopt;
    // NULL, blobs and text that is no number pass through unchanged, as does everything when the
    // shape cannot be read.
    if (!shape || !value)
    {
        sqlite3_result_value(context, arguments[0]);
        return;
    }
    const std::optional<std::string> kept = Finished(*value, *shape);
    if (!kept)
    {
        // Spark's store assignment casts as ANSI mode does, whatever the
        // session's mode: a value too wide for the column fails the write.
        const std::string refusal = std::string(kNumericOutOfRange) + *text + " cannot be represented as Decimal(" +
                                    std::to_string(shape->precision) + ", " + std::to_string(shape->scale) +
                                    "). If necessary set \"spark.sql.ansi.enabled\" to \"false\" to bypass this "
                                    "error, and return NULL instead.";
        sqlite3_result_error(context, refusal.c_str(), static_cast<int>(refusal.size()));
        return;
    }
    // A plain decimal that needs no rounding stays as it was written. A
    // double does not: its shortest text ("5") is not what the column's
    // text affinity would make of it ("5.0"), so it is kept as its digits.
    const bool plain =
        text->find_first_of("eE") == std::string::npos && sqlite3_value_type(arguments[0]) != SQLITE_FLOAT;
    // For DECIMAL(10,2) the text "1.5" is therefore stored as it came, while "1.555" is stored as
    // "1.56".
    if (plain && value->scale <= shape->scale)
    {
        sqlite3_result_value(context, arguments[0]);
        return;
    }
    // Stored as text with the column's full scale: the double 5.0 becomes "5.00" for
    // DECIMAL(10,2).
    sqlite3_result_text(context, kept->c_str(), static_cast<int>(kept->size()), SQLITE_TRANSIENT);
}

} // namespace

// Gives the type of an operation from its operands' types alone. For DECIMAL(10,2) and
// DECIMAL(5,1), a product is (16,3), a quotient (17,8), a remainder (6,2), and a sum or difference
// (11,2).
DecimalShape ArithmeticResultShape(char operation, DecimalShape left, DecimalShape right)
{
    const int p1 = left.precision;
    const int s1 = left.scale;
    const int p2 = right.precision;
    const int s2 = right.scale;
    switch (operation)
    {
    case '*':
        return Adjusted(p1 + p2 + 1, s1 + s2);
    case '/':
    {
        const int scale = std::max(kMinimumAdjustedScale, s1 + p2 + 1);
        // The whole digits grow by the divisor's scale, since dividing by 0.1 makes a number ten
        // times larger.
        return Adjusted(p1 - s1 + s2 + scale, scale);
    }
    case '%':
    {
        const int scale = std::max(s1, s2);
        // A remainder is smaller than the divisor and no larger than the dividend, so the fewer
        // whole digits of the two are enough.
        return Adjusted(std::min(p1 - s1, p2 - s2) + scale, scale);
    }
    default:
    {
        const int scale = std::max(s1, s2);
        return Adjusted(std::max(p1 - s1, p2 - s2) + scale + 1, scale);
    }
    }
}

DecimalShape CutResultShape(DecimalShape value, int places)
{
    // Cutting may carry into one more whole digit: CEIL(9.9, 0) is 10.
    const int wholeDigits = value.precision - value.scale + 1;
    if (places < 0)
    {
        // A cut before the point can yield a one followed by -places zeros: CEIL of 5.0 at -3 is
        // 1000, so a DECIMAL(3,1) needs 4 digits there, not 3.
        return {std::min(std::max(wholeDigits, 1 - places), kMaxPrecision), 0};
    }
    const int scale = std::min(value.scale, places);
    return {std::min(wholeDigits + scale, kMaxPrecision), scale};
}

std::string DecimalShapeName(DecimalShape shape)
{
    return "DECIMAL(" + std::to_string(shape.precision) + "," + std::to_string(shape.scale) + ")";
}

// Reads the form DecimalShapeName writes: upper case and without blanks, so "DECIMAL(10, 2)" is
// refused.
std::optional<DecimalShape> ParseDecimalShape(std::string_view name)
{
    const std::string_view head = "DECIMAL(";
    const std::size_t comma = name.find(',');
    // The head is compared first, so name.back() is reached only when the name is not empty.
    if (name.substr(0, head.size()) != head || comma == std::string_view::npos || name.back() != ')')
    {
        return std::nullopt;
    }
    DecimalShape shape;
    const char* end = name.data() + name.size() - 1;
    const auto precision = std::from_chars(name.data() + head.size(), name.data() + comma, shape.precision);
    const auto scale = std::from_chars(name.data() + comma + 1, end, shape.scale);
    // Each number has to end exactly at its comma or bracket, which refuses trailing characters
    // such as "10x", and the shape must satisfy 0 <= scale <= precision with a precision from 1 to
    // 38.
    if (precision.ec != std::errc() || scale.ec != std::errc() || precision.ptr != name.data() + comma ||
        scale.ptr != end || shape.precision < 1 || shape.precision > kMaxPrecision || shape.scale < 0 ||
        shape.scale > shape.precision)
    {
        return std::nullopt;
    }
    return shape;
}

std::optional<std::string> DecimalOperation(char operation, std::string_view left, std::string_view right,
                                            DecimalShape result)
{
    const std::optional<WideDecimal> a = ParseWide(left);
    const std::optional<WideDecimal> b = ParseWide(right);
    if (!a || !b)
    {
        return std::nullopt;
    }
    const std::optional<WideDecimal> value = Computed(operation, *a, *b, result);
    return value ? Finished(*value, result) : std::nullopt;
}

std::optional<std::string> DecimalCast(std::string_view value, DecimalShape target)
{
    const std::optional<WideDecimal> parsed = ParseWide(value);
    return parsed ? Finished(*parsed, target) : std::nullopt;
}

std::optional<std::string> DecimalCut(std::string_view value, int places, bool up, DecimalShape result)
{
    const std::optional<WideDecimal> parsed = ParseWide(value);
    if (!parsed)
    {
        return std::nullopt;
    }
    // The cut at the asked places comes first; Finished then fits the value to the type, which
    // changes nothing more if the type's scale is no smaller than the places.
    return Finished(CutAt(*parsed, places, up ? Cut::Up : Cut::Down), result);
}

std::optional<std::string> DecimalRound(std::string_view value, int places, bool halfEven, DecimalShape result)
{
    const std::optional<WideDecimal> parsed = ParseWide(value);
    if (!parsed)
    {
        return std::nullopt;
    }
    return Finished(CutAt(*parsed, places, halfEven ? Cut::HalfEven : Cut::HalfUp), result);
}

void RegisterDecimalValues(sqlite3* db)
{
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
#ifdef SQLITE_RESULT_SUBTYPE
    // Newer SQLite versions want functions that set a subtype to declare it; older headers lack
    // the flag, hence the #ifdef.
    flags |= SQLITE_RESULT_SUBTYPE;
#endif
    sqlite3_create_function(db, kDecimalOperation, 4, flags, nullptr, OperationFunction, nullptr, nullptr);
    sqlite3_create_function(db, kDecimalCast, 2, flags, nullptr, CastFunction, nullptr, nullptr);
    sqlite3_create_function(db, kDecimalFloor, 3, flags, nullptr, CutFunction<false>, nullptr, nullptr);
    sqlite3_create_function(db, kDecimalCeil, 3, flags, nullptr, CutFunction<true>, nullptr, nullptr);
    sqlite3_create_function(db, kDecimalRound, 3, flags, nullptr, RoundFunction<false>, nullptr, nullptr);
    sqlite3_create_function(db, kDecimalBround, 3, flags, nullptr, RoundFunction<true>, nullptr, nullptr);
    // Registered without the subtype flag, as CellFunction does not go through AnswerDecimal and
    // sets no subtype itself.
    sqlite3_create_function(db, kDecimalCell, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, CellFunction, nullptr,
                            nullptr);
}

} // namespace FerrowTestServer
