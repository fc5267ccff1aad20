// Helpers of the TLS-settings tests: the readers' sources (the connection
// string only) and ciphertexts made the way a stored secret is encrypted.
#pragma once

#include "DriverSupport/DSConnectionSettingProperties.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>

namespace FerrowTest {

inline Tavro::DriverSupport::DSConnectionSettingProperties ConnectionStringOnly()
{
    return Tavro::DriverSupport::DSConnectionSettingProperties(false, false, Tavro::DriverSupport::DSAliasKeyMap(),
                                                               false, false);
}

// The plain text under AES-256-CBC with the key and IV that 5 SHA-1 rounds
// derive from the 32-byte passphrase and 8-byte salt, in hex.
inline std::string EncryptToHex(const std::string& in_plain, const unsigned char* in_passphrase,
                                const unsigned char* in_salt)
{
    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char iv[EVP_MAX_IV_LENGTH];
    EXPECT_EQ(32, EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), in_salt, in_passphrase, 32, 5, key, iv));
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EXPECT_EQ(1, EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv));
    std::string out(in_plain.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    int written = 0;
    int last = 0;
    unsigned char* buffer = reinterpret_cast<unsigned char*>(&out[0]);
    EXPECT_EQ(1, EVP_EncryptUpdate(context, buffer, &written, reinterpret_cast<const unsigned char*>(in_plain.data()),
                                   static_cast<int>(in_plain.size())));
    EXPECT_EQ(1, EVP_EncryptFinal_ex(context, buffer + written, &last));
    EVP_CIPHER_CTX_free(context);
    std::string hex;
    for (int i = 0; i < written + last; ++i)
    {
        char digits[3];
        std::snprintf(digits, sizeof(digits), "%02x", static_cast<unsigned char>(out[static_cast<size_t>(i)]));
        hex += digits;
    }
    return hex;
}

} // namespace FerrowTest
