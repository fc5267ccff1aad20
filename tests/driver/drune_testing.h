// Helpers of the driver tests: values encrypted as stored settings are, with
// the build's key material for them (the generated key header).
#pragma once

#include "DriverIDKey.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace FerrowTest {

// The hex text of the AES-256-CBC encryption of the plain text under the
// key and IV the build's encrypted-setting salt and passphrase derive.
inline std::string EncryptSettingToHex(const std::string& in_plain)
{
    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char iv[EVP_MAX_IV_LENGTH];
    EXPECT_EQ(32, EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), Tavro::DriverSupport::ENCRYPTED_SETTING_SALT,
                                 Tavro::DriverSupport::ENCRYPTED_SETTING_PASSPHRASE,
                                 sizeof(Tavro::DriverSupport::ENCRYPTED_SETTING_PASSPHRASE), 5, key, iv));
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EXPECT_EQ(1, EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv));
    std::string bytes(in_plain.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    int written = 0;
    int last = 0;
    unsigned char* buffer = reinterpret_cast<unsigned char*>(&bytes[0]);
    EXPECT_EQ(1, EVP_EncryptUpdate(context, buffer, &written, reinterpret_cast<const unsigned char*>(in_plain.data()),
                                   static_cast<int>(in_plain.size())));
    EXPECT_EQ(1, EVP_EncryptFinal_ex(context, buffer + written, &last));
    EVP_CIPHER_CTX_free(context);
    bytes.resize(static_cast<size_t>(written + last));
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char byte : bytes)
    {
        hex += digits[static_cast<unsigned char>(byte) >> 4];
        hex += digits[static_cast<unsigned char>(byte) & 0x0F];
    }
    return hex;
}

} // namespace FerrowTest
