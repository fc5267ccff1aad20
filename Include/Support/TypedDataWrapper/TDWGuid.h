// The value of the SQL GUID type. The first four fields have the layout of
// the ODBC SQLGUID structure; the value is stored as raw bytes (20 bytes,
// Valid at 16) by the value holders and described by the type descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavro {
namespace Support {

class tavro_wstring;

class TDWGuid
{
public:
    // Characters of the text form (groups 8-4-4-4-12), without a NUL.
    static constexpr size_t TEXT_LENGTH = 36;

    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    unsigned char Data4[8]; // fourth group (2 bytes) and fifth (6), in text order
    bool Valid;             // taken from text, or copied from a valid GUID

    // All zero, not valid.
    TDWGuid() noexcept;

    // Copies carry every field, Valid included.
    TDWGuid(const TDWGuid&) = default;
    TDWGuid& operator=(const TDWGuid&) = default;

    // Zero, then Set over NUL-terminated text (a null text is empty).
    TDWGuid(const char* in_text, bool in_throwOnError);
    // Zero, then Set over the text in the application's narrow encoding.
    TDWGuid(const tavro_wstring& in_text, bool in_throwOnError);

    // Reads "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in either case, optionally
    // in braces, with blanks around it. Bad text raises "InvalidGuidValue"
    // (the text without its outer blanks as parameter) or, without
    // throwOnError, leaves Valid false (data fields may then hold part of the
    // text).
    void Set(const char* in_text, size_t in_length, bool in_throwOnError);
    void Set(const tavro_wstring& in_text, bool in_throwOnError);

    bool IsValid() const noexcept { return Valid; }

    // The 36 characters in upper case, and a NUL after them when asked.
    void ToCharArray(char* out_buffer, bool in_terminate) const;
    std::string ToString() const;

    // Equality covers the data and Valid; the order covers the data only,
    // with <= and >= true for equal values (Valid included) or by the order.
    bool operator==(const TDWGuid& in_other) const;
    bool operator!=(const TDWGuid& in_other) const { return !(*this == in_other); }
    bool operator<(const TDWGuid& in_other) const { return CompareData(in_other) < 0; }
    bool operator>(const TDWGuid& in_other) const { return CompareData(in_other) > 0; }
    bool operator<=(const TDWGuid& in_other) const { return (*this == in_other) || (*this < in_other); }
    bool operator>=(const TDWGuid& in_other) const { return (*this == in_other) || (*this > in_other); }

    // MurmurHashUtility::Hash of the 16 data bytes of the stored GUID at
    // in_data; this value plays no part.
    uint64_t Hash(const unsigned char* in_data, unsigned int in_seed) const;

private:
    int CompareData(const TDWGuid& in_other) const;
    bool Parse(const char* in_text, size_t in_length);
};

// Hexadecimal text (either case) of in_sourceLength characters, an even
// number, to in_sourceLength / 2 bytes written to in_target. With in_reverse the character pairs are read from the
// last to the first while the bytes are written in order, so that a
// big-endian number lands in little-endian bytes. False at the first
// character that is no hexadecimal digit (the bytes before it are written).
bool FromBinaryHex(const char* in_source, size_t in_sourceLength, unsigned char* in_target, bool in_reverse);

// Two upper-case hexadecimal digits per byte, no NUL; with in_reverse the
// bytes are taken from the last to the first.
void ToBinaryHex(const unsigned char* in_source, size_t in_sourceLength, char* in_target, bool in_reverse);

} // namespace Support
} // namespace Tavro
