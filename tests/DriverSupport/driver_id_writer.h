// Writes driver-ID files as their producer does: the document encrypted with
// AES-256-CBC under the key and IV derived from the build's salt and
// passphrase (the generated header the driver reads them with).
#pragma once

#include "DriverIDKey.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <string>

namespace FerrowTest {

// The encrypted bytes of the document, PKCS#7 padded.
inline std::string EncryptDriverID(const std::string& in_document)
{
    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char iv[EVP_MAX_IV_LENGTH];
    EXPECT_EQ(32, EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), Tavro::DriverSupport::DRIVER_ID_SALT,
                                 Tavro::DriverSupport::DRIVER_ID_PASSPHRASE,
                                 sizeof(Tavro::DriverSupport::DRIVER_ID_PASSPHRASE), 5, key, iv));
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EXPECT_EQ(1, EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv));
    std::string out(in_document.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    int written = 0;
    int last = 0;
    unsigned char* buffer = reinterpret_cast<unsigned char*>(&out[0]);
    EXPECT_EQ(1, EVP_EncryptUpdate(context, buffer, &written,
                                   reinterpret_cast<const unsigned char*>(in_document.data()),
                                   static_cast<int>(in_document.size())));
    EXPECT_EQ(1, EVP_EncryptFinal_ex(context, buffer + written, &last));
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<size_t>(written + last));
    return out;
}

inline void WriteFile(const std::string& in_path, const std::string& in_bytes)
{
    std::ofstream(in_path, std::ios::binary | std::ios::trunc) << in_bytes;
}

inline void WriteDriverIDFile(const std::string& in_path, const std::string& in_document)
{
    WriteFile(in_path, EncryptDriverID(in_document));
}

} // namespace FerrowTest
