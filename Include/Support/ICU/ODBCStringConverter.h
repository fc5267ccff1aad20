// The process's converter between strings and ODBC application buffers.
#pragma once

#include "Support/ICU/IODBCStringConverter.h"
#include "Support/ICU/IWStringConverter.h"
#include "Support/ICU/WideStringConverter.h"

namespace Tavro {
namespace Support {

/// Applies the ODBC buffer rules: lengths in bytes or code units, room for a
/// terminator, truncation reported by a flag, and output that never ends
/// inside a code point (a surrogate pair is written whole or not at all).
///
/// The Unicode forms (UTF-16 and UTF-32 in either byte order, which covers
/// both driver managers) are encoded directly; other wide encodings go
/// through ICU converters taken from a pool of this object's own, so that
/// application threads never queue behind one another's conversions. Decoding
/// goes through the wide-string converter.
class ODBCStringConverter : public IODBCStringConverter
{
public:
    /// Uses the driver manager's wide encoding in force now
    /// (tavro_wstring::s_driverManagerEncoding) for its whole life. The
    /// wide-string converter is borrowed and must outlive this object. Raises
    /// "ICUCreateUConverterErr" when the encoding has no ICU converter.
    explicit ODBCStringConverter(IWStringConverter& in_wideConverter);
    ODBCStringConverter(IWStringConverter& in_wideConverter, EncodingType in_encoding);
    ~ODBCStringConverter() override;

    ODBCStringConverter(const ODBCStringConverter&) = delete;
    ODBCStringConverter& operator=(const ODBCStringConverter&) = delete;

    using IODBCStringConverter::ConvertSQLCHARCharsToWString;

    int32_t ConvertWStringToSQLWCHARString(const tavro_wstring& in_text, uint8_t* in_buffer, int32_t in_bufferLength,
                                           bool in_lengthInBytes, bool& out_truncated) override;

    int32_t GetLengthAsSQLWCHARString(const tavro_wstring& in_text, bool in_lengthInBytes) override;

    void ConvertSQLWCHARCharsToWString(const uint8_t* in_buffer, int32_t in_length, bool in_lengthInBytes,
                                       tavro_wstring& out_string) override;

    void ConvertSQLCHARCharsToWString(const uint8_t* in_buffer, EncodingType in_encoding, int32_t in_length,
                                      bool in_lengthInBytes, tavro_wstring& out_string) override;

    int32_t ConvertSQLCHARToSQLWCHARString(const uint8_t* in_text, int32_t in_length, uint8_t* in_buffer,
                                           int32_t in_bufferLength, bool in_lengthInBytes,
                                           bool& out_truncated) override;

    int64_t GetSQLCHARToSQLWCHARMaxBufferLength(const uint8_t* in_buffer, int32_t in_length, bool in_lengthInBytes,
                                                bool in_addTerminator) override;

    /// Byte length of NUL-terminated wide text, the terminator excluded.
    int32_t GetSQLWCHARStringLength(const uint8_t* in_buffer);

    EncodingType GetEncoding() const { return m_encoding; }

private:
    /// How text is encoded: directly for the Unicode forms, else with ICU.
    enum class Form
    {
        ICU,
        UTF16_LE,
        UTF16_BE,
        UTF32_LE,
        UTF32_BE
    };

    static Form FormOf(EncodingType in_encoding);

    /// Whole code points of the text into [in_buffer, in_buffer + in_room);
    /// returns the bytes written.
    int64_t EncodeDirectly(const tavro_wstring& in_text, uint8_t* in_buffer, int64_t in_room, bool& out_truncated);
    int64_t EncodeWithICU(const tavro_wstring& in_text, uint8_t* in_buffer, int64_t in_capacity, bool& out_truncated);

    int64_t MeasureWithICU(const tavro_wstring& in_text);

    IWStringConverter& m_wideConverter;
    const EncodingType m_encoding;
    const Form m_form;
    const uint8_t m_codeUnitSize;
    const uint8_t m_maxCodeUnitsInCodePoint;
    const uint8_t m_maxBytesInCodePoint;
    WideStringConverter::ConverterPool m_converters;
};

} // namespace Support
} // namespace Tavro
