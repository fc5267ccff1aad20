// Decryption of hex-encoded stored secrets (AES-256-CBC under a key the
// caller's passphrase and salt derive) and Base64.
#pragma once

#include "DriverSupport/DSSSLProperties.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <string>

namespace Tavro {
namespace DriverSupport {

class DSEncryptionUtils
{
public:
    // Hex text (two digits a byte) to the plain text. Text of odd length or
    // with a non-hex character raises "DSInvalidHexEncodedStringError",
    // which names in_key, the setting the text came from.
    // With m_isPrefixRequired, only text that begins with the marker is
    // decrypted; other text is only hex-decoded.
    static void DecryptFromHex(const std::string& in_encrypted, std::string& out_plain,
                               const DSEncryptionProperties& in_properties, const std::string& in_key);

    // Pads to a multiple of 4 and decodes; the output holds one trailing
    // zero byte beyond the decoded bytes. Length 1 modulo 4 raises
    // "DSInvalidBase64EncodedStringLenError".
    static void Base64PadAndDecode(const std::string& in_text, Support::AutoArrayPtr<unsigned char>& out_bytes);

    // The standard alphabet with "=" padding, on one line.
    static void Base64Encode(const unsigned char* in_data, uint32_t in_length, std::string& out_text);
};

} // namespace DriverSupport
} // namespace Tavro
