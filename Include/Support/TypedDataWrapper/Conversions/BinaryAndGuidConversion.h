// Values whose result is a byte copy or the hexadecimal text of bytes, and
// the GUID values: SQL binary and character values into binary buffers,
// SQL binary values as hexadecimal text, SQL GUIDs into GUID, binary and
// text buffers, and application GUIDs into SQL GUIDs and SQL text.
//
// Results cut to fit (binary, hexadecimal text) warn with 01004 and report
// the full length; GUID text and the GUID image are never cut: a buffer or
// column too short for them gets 22003 and nothing written.
#pragma once

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/IConversionListener.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class TDWGuid;

class VariableTypesConversion
{
public:
    VariableTypesConversion() = delete;

    /// The bytes as they are: as many as the buffer holds (the length word
    /// on entry), 01004 when not all; no terminator. The length word becomes
    /// the full length. A null target only reports the length.
    static void ConvertSqlToCIdent(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                                   IConversionListener& in_listener);
};

class BinaryTypesConversion
{
public:
    BinaryTypesConversion() = delete;

    /// Two upper-case digits per byte and a terminator; cut to whole bytes
    /// with 01004. The length word (the buffer's length on entry) becomes the
    /// full text's length.
    static void ConvertToChar(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                              IConversionListener& in_listener);

    /// The same in a wide encoding, lengths in bytes.
    static void ConvertToWChar(const void* in_source, int64_t in_sourceLength, void* in_target, int64_t& io_length,
                               EncodingType in_encoding, IConversionListener& in_listener);
};

class GuidTypesConversion
{
public:
    GuidTypesConversion() = delete;

    /// The 16 bytes of the application's SQLGUID; the length word becomes 16.
    static void ConvertGuidToCGuid(const TDWGuid& in_guid, void* in_target, int64_t& io_length);

    /// The 20-byte image of the value (its validity byte and three zero
    /// bytes after the 16 data bytes) into a binary buffer of at least 20
    /// bytes (the length word on entry).
    static void ConvertGuidToBinary(const TDWGuid& in_guid, void* in_target, int64_t& io_length,
                                    IConversionListener& in_listener);

    /// The 36 characters and a terminator into a buffer of at least 37 bytes.
    static void ConvertGuidToChar(const TDWGuid& in_guid, void* in_target, int64_t& io_length,
                                  IConversionListener& in_listener);

    /// The 36 characters and a terminator in a wide encoding, into a buffer
    /// of at least 37 code units; the length word becomes 36 code units.
    static void ConvertGuidToWChar(const TDWGuid& in_guid, void* in_target, int64_t& io_length,
                                   EncodingType in_encoding, IConversionListener& in_listener);

    /// A parameter: the application's SQLGUID into the SQL value, valid; the
    /// length word becomes the value's size.
    static void ConvertCGuidToSqlGuid(const void* in_source, void* in_target, int64_t& io_length);

    /// A parameter into narrow SQL text: the 36 characters without a
    /// terminator, when the capacity (the length word on entry) holds them.
    static void ConvertGuidToSqlChar(const void* in_source, void* in_target, int64_t& io_length,
                                     IConversionListener& in_listener);

    /// The same in a wide encoding.
    static void ConvertGuidToSqlWChar(const void* in_source, void* in_target, int64_t& io_length,
                                      EncodingType in_encoding, IConversionListener& in_listener);
};

} // namespace Support
} // namespace Tavro
