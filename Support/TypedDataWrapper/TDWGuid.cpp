// GUID values and hexadecimal text.

#include "Support/TypedDataWrapper/TDWGuid.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableString.h"
#include "Support/MurmurHashUtility.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypeConverter.h"
#include "Support/tavro_wstring.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace Tavro {
namespace Support {

// The type descriptors describe the stored GUID field by field.
static_assert(sizeof(TDWGuid) == 20, "stored GUIDs are 20 bytes");
static_assert(offsetof(TDWGuid, Data1) == 0, "Data1 at 0");
static_assert(offsetof(TDWGuid, Data2) == 4, "Data2 at 4");
static_assert(offsetof(TDWGuid, Data3) == 6, "Data3 at 6");
static_assert(offsetof(TDWGuid, Data4) == 8, "Data4 at 8");
static_assert(offsetof(TDWGuid, Valid) == 16, "Valid at 16");
static_assert(std::is_trivially_copyable<TDWGuid>::value, "stored as raw bytes");

namespace {

constexpr size_t DATA_BYTES = 16;

// Hexadecimal digit value, or -1.
inline int HexValue(char in_char)
{
    if ((in_char >= '0') && (in_char <= '9'))
    {
        return in_char - '0';
    }
    if ((in_char >= 'a') && (in_char <= 'f'))
    {
        return in_char - 'a' + 10;
    }
    if ((in_char >= 'A') && (in_char <= 'F'))
    {
        return in_char - 'A' + 10;
    }
    return -1;
}

// Little-endian bytes to a number.
template <class T>
T FromLittleEndian(const unsigned char* in_bytes)
{
    T value = 0;
    for (size_t i = sizeof(T); i > 0; --i)
    {
        value = static_cast<T>((value << 8) | in_bytes[i - 1]);
    }
    return value;
}

template <class T>
void ToBigEndianHex(T in_value, char* out_text)
{
    unsigned char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        bytes[i] = static_cast<unsigned char>(in_value >> (8 * (sizeof(T) - 1 - i)));
    }
    ToBinaryHex(bytes, sizeof(T), out_text, false);
}

[[noreturn]] void RaiseInvalidGuid(const char* in_text, size_t in_length)
{
    const tavro_wstring text(in_text, tavro_number_cast_throw<int32_t>(in_length, __func__, __FILE__, __LINE__));
    const std::vector<LocalizableString> parameters{LocalizableString(text)};
    TAVROTHROW(SupportException(SupportError(QI_ERR_INVALID_GUID_VALUE), parameters));
}

} // namespace

bool FromBinaryHex(const char* in_source, size_t in_sourceLength, unsigned char* in_target, bool in_reverse)
{
    TAVRO_ASSERT(in_source);
    TAVRO_ASSERT(in_target);
    TAVRO_ASSERT(0 == (in_sourceLength % 2));
    const size_t count = in_sourceLength / 2;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t pair = in_reverse ? count - 1 - i : i;
        const int high = HexValue(in_source[2 * pair]);
        const int low = HexValue(in_source[2 * pair + 1]);
        if ((high < 0) || (low < 0))
        {
            return false;
        }
        in_target[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return true;
}

void ToBinaryHex(const unsigned char* in_source, size_t in_sourceLength, char* in_target, bool in_reverse)
{
    TAVRO_ASSERT(in_source);
    TAVRO_ASSERT(in_target);
    TypeConverter::ConvertToHexString(in_source, in_sourceLength, in_target, in_reverse);
}

TDWGuid::TDWGuid() noexcept : Data1(0), Data2(0), Data3(0), Data4{}, Valid(false) {}

TDWGuid::TDWGuid(const char* in_text, bool in_throwOnError) : TDWGuid()
{
    Set(in_text, (nullptr == in_text) ? 0 : std::strlen(in_text), in_throwOnError);
}

TDWGuid::TDWGuid(const tavro_wstring& in_text, bool in_throwOnError) : TDWGuid()
{
    Set(in_text, in_throwOnError);
}

void TDWGuid::Set(const tavro_wstring& in_text, bool in_throwOnError)
{
    const std::string narrow = in_text.GetAsPlatformString();
    Set(narrow.data(), narrow.size(), in_throwOnError);
}

void TDWGuid::Set(const char* in_text, size_t in_length, bool in_throwOnError)
{
    // Blanks around the text are dropped; they are no part of the value.
    const char* text = (nullptr == in_text) ? "" : in_text;
    size_t begin = 0;
    size_t end = in_length;
    while ((begin < end) && (' ' == text[begin]))
    {
        ++begin;
    }
    while ((end > begin) && (' ' == text[end - 1]))
    {
        --end;
    }
    Valid = Parse(text + begin, end - begin);
    if (!Valid && in_throwOnError)
    {
        RaiseInvalidGuid(text + begin, end - begin);
    }
}

bool TDWGuid::Parse(const char* in_text, size_t in_length)
{
    const char* text = in_text;
    size_t length = in_length;
    if ((length > 0) && ('{' == text[0]))
    {
        if ((length < 2) || ('}' != text[length - 1]))
        {
            return false;
        }
        ++text;
        length -= 2;
    }
    if ((TEXT_LENGTH != length) || ('-' != text[8]) || ('-' != text[13]) || ('-' != text[18]) || ('-' != text[23]))
    {
        return false;
    }
    unsigned char data1[4];
    unsigned char data2[2];
    unsigned char data3[2];
    if (!FromBinaryHex(text, 8, data1, true))
    {
        return false;
    }
    Data1 = FromLittleEndian<uint32_t>(data1);
    if (!FromBinaryHex(text + 9, 4, data2, true))
    {
        return false;
    }
    Data2 = FromLittleEndian<uint16_t>(data2);
    if (!FromBinaryHex(text + 14, 4, data3, true))
    {
        return false;
    }
    Data3 = FromLittleEndian<uint16_t>(data3);
    return FromBinaryHex(text + 19, 4, Data4, false) && FromBinaryHex(text + 24, 12, Data4 + 2, false);
}

void TDWGuid::ToCharArray(char* out_buffer, bool in_terminate) const
{
    ToBigEndianHex(Data1, out_buffer);
    out_buffer[8] = '-';
    ToBigEndianHex(Data2, out_buffer + 9);
    out_buffer[13] = '-';
    ToBigEndianHex(Data3, out_buffer + 14);
    out_buffer[18] = '-';
    ToBinaryHex(Data4, 2, out_buffer + 19, false);
    out_buffer[23] = '-';
    ToBinaryHex(Data4 + 2, 6, out_buffer + 24, false);
    if (in_terminate)
    {
        out_buffer[TEXT_LENGTH] = '\0';
    }
}

std::string TDWGuid::ToString() const
{
    char text[TEXT_LENGTH];
    ToCharArray(text, false);
    return std::string(text, TEXT_LENGTH);
}

bool TDWGuid::operator==(const TDWGuid& in_other) const
{
    return (0 == CompareData(in_other)) && (Valid == in_other.Valid);
}

int TDWGuid::CompareData(const TDWGuid& in_other) const
{
    if (Data1 != in_other.Data1)
    {
        return (Data1 < in_other.Data1) ? -1 : 1;
    }
    if (Data2 != in_other.Data2)
    {
        return (Data2 < in_other.Data2) ? -1 : 1;
    }
    if (Data3 != in_other.Data3)
    {
        return (Data3 < in_other.Data3) ? -1 : 1;
    }
    const int order = std::memcmp(Data4, in_other.Data4, sizeof(Data4));
    return (order > 0) - (order < 0);
}

uint64_t TDWGuid::Hash(const unsigned char* in_data, unsigned int in_seed) const
{
    return MurmurHashUtility::Hash(in_data, DATA_BYTES, in_seed);
}

} // namespace Support
} // namespace Tavro
