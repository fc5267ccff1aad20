/*
 * Turns hex text into a plain secret, decrypting it with AES-256-CBC where needed, and converts
 * between bytes and Base64 through OpenSSL BIO chains. DecryptFromHex strips the marker, checks
 * and decodes the hex, and hands the bytes to Decrypt, which derives key and IV from the record's
 * passphrase and salt. The Base64 methods share Base64Over, which builds a chain that frees
 * itself. Failures are raised through ThrowDSError; those of the cipher steps first empty or read
 * OpenSSL's error queue, which belongs to the thread.
 */
#include "DriverSupport/DSEncryptionUtils.h"
#include "Support/NameCase.h"

#include "../Core/DSTextUtilities.h"

#include "DSI/DSITypeUtilities.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace Tavro {
namespace DriverSupport {

using Support::tavro_wstring;

namespace {

// The key derivation reads exactly this many bytes from m_passphrase and does not stop at a zero
// byte, so the passphrase must be at least this long. Changing this or the rounds makes values
// encrypted earlier undecryptable.
const int PASSPHRASE_LENGTH = 32;
const int SALT_LENGTH = 8;
const int KEY_DERIVATION_ROUNDS = 5;

// One OpenSSL cipher context.
class AutoEVP_CIPHER_CTX
{
public:
    AutoEVP_CIPHER_CTX() : m_context(EVP_CIPHER_CTX_new())
    {
        if (nullptr == m_context)
        {
            ThrowDSError("DSOpenSSLOutofMemory", {tavro_wstring("EVP_CIPHER_CTX")});
        }
    }
    ~AutoEVP_CIPHER_CTX() { EVP_CIPHER_CTX_free(m_context); }
    AutoEVP_CIPHER_CTX(const AutoEVP_CIPHER_CTX&) = delete;
    AutoEVP_CIPHER_CTX& operator=(const AutoEVP_CIPHER_CTX&) = delete;

    EVP_CIPHER_CTX* Get() const { return m_context; }

private:
    EVP_CIPHER_CTX* m_context;
};

struct BIOFree
{
    // Frees the whole chain from its head, so an AutoBIO must hold the filter and not the memory
    // BIO beneath it.
    void operator()(BIO* in_bio) const { BIO_free_all(in_bio); }
};
typedef std::unique_ptr<BIO, BIOFree> AutoBIO;

// A Base64 filter without line breaks over the memory BIO.
AutoBIO Base64Over(BIO* in_memory)
{
    BIO* base64 = BIO_new(BIO_f_base64());
    // Takes ownership of in_memory even on failure. Callers pass a new BIO straight in without
    // checking it, and BIO_free accepts null, so whichever of the two was made is released here.
    if (nullptr == base64 || nullptr == in_memory)
    {
        BIO_free(base64);
        BIO_free(in_memory);
        ThrowDSError("DSOpenSSLOutofMemory", {tavro_wstring("BIO")});
    }
    BIO_set_flags(base64, BIO_FLAGS_BASE64_NO_NL);
    return AutoBIO(BIO_push(base64, in_memory));
}

// Raises "DSOpenSSLError" for a failed step with the first queued error.
void CheckStep(int in_result, const char* in_step)
{
    if (1 == in_result)
    {
        return;
    }
    char text[256] = {0};
    // Takes the oldest entry of the queue. Callers clear the queue before the step, or an error
    // left by earlier work on this thread would be reported instead.
    ERR_error_string_n(ERR_get_error(), text, sizeof(text));
    ThrowDSError("DSOpenSSLError", {tavro_wstring(in_step), tavro_wstring(text)});
}

bool IsHexText(const std::string& in_text)
{
    if (0 != in_text.size() % 2)
    {
        return false;
    }
    for (const char character : in_text)
    {
        // The cast matters: isxdigit is undefined for the negative values that a plain char can
        // hold.
        if (!std::isxdigit(static_cast<unsigned char>(character)))
        {
            return false;
        }
    }
    return true;
}

bool StartsWithMarker(const std::string& in_text, const std::string& in_marker)
{
    return in_text.size() >= in_marker.size() && 0 == Support::AsciiCompareNoCaseN(in_text.c_str(), in_marker.c_str(), in_marker.size());
}

// Needs at least one byte of input. The result may contain zero bytes, as its length comes from
// the cipher and not from a terminator.
std::string Decrypt(const std::vector<unsigned char>& in_bytes, const DSEncryptionProperties& in_properties)
{
    if (nullptr == in_properties.m_passphrase)
    {
        ThrowDSError("DSOpenSSLDecryptKeyMissingErr", {});
    }
    if (nullptr == in_properties.m_salt)
    {
        ThrowDSError("DSOpenSSLDecryptSaltMissingErr", {});
    }
    unsigned char key[32];
    unsigned char iv[16];
    EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), in_properties.m_salt, in_properties.m_passphrase, PASSPHRASE_LENGTH,
                   KEY_DERIVATION_ROUNDS, key, iv);
    static_assert(SALT_LENGTH == PKCS5_SALT_LEN, "the key derivation takes an 8-byte salt");

    AutoEVP_CIPHER_CTX de;
    EVP_CIPHER_CTX_reset(de.Get());
    // Roomy enough for what the cipher may write, up to one 16-byte block beyond the input: 16
    // bytes in give a buffer of 33. Padding makes the real text shorter than the input.
    std::vector<unsigned char> decryptedText(in_bytes.size() * 2 + 1);
    int len = 0;
    int f_len = 0;
    // The steps are named in plain words: the message is read by users.
    ERR_clear_error();
    CheckStep(EVP_DecryptInit_ex(de.Get(), EVP_aes_256_cbc(), nullptr, key, iv), "the set-up of the AES decryption");
    ERR_clear_error();
    CheckStep(EVP_DecryptInit_ex(de.Get(), nullptr, nullptr, nullptr, nullptr), "the set-up of the AES decryption");
    // With the cipher set up, a failure means the bytes were not encrypted
    // with this key (the padding does not come out right); OpenSSL's own
    // "bad decrypt" would not tell the user that.
    const bool decrypted =
        1 == EVP_DecryptUpdate(de.Get(), &decryptedText[0], &len, in_bytes.data(), static_cast<int>(in_bytes.size())) &&
        1 == EVP_DecryptFinal_ex(de.Get(), &decryptedText[0] + len, &f_len);
    // Empties the queue on success and failure alike, so that a later OpenSSL call on this thread,
    // such as a TLS read, does not take a leftover entry for its own error.
    ERR_clear_error();
    if (!decrypted)
    {
        OPENSSL_cleanse(key, sizeof(key));
        OPENSSL_cleanse(iv, sizeof(iv));
        OPENSSL_cleanse(decryptedText.data(), decryptedText.size());
        ThrowDSError("DSDecryptionFailedError", {});
    }
    OPENSSL_cleanse(key, sizeof(key));
    OPENSSL_cleanse(iv, sizeof(iv));
    return std::string(reinterpret_cast<const char*>(decryptedText.data()), static_cast<size_t>(len + f_len));
}

} // namespace

// When a marker is required but absent, the text is taken as hex of the plain secret and is
// decoded without decryption. When none is required, the text is always decrypted.
void DSEncryptionUtils::DecryptFromHex(const std::string& in_encrypted, std::string& out_plain,
                                       const DSEncryptionProperties& in_properties, const std::string& in_key)
{
    if (in_encrypted.empty())
    {
        out_plain.clear();
        return;
    }
    std::string text = in_encrypted;
    bool decrypt = true;
    if (in_properties.m_isPrefixRequired)
    {
        decrypt = StartsWithMarker(text, in_properties.m_encryptedValuePrefix);
        if (decrypt)
        {
            text.erase(0, in_properties.m_encryptedValuePrefix.size());
        }
    }
    // Half-decoded text would pass for a secret.
    if (!IsHexText(text))
    {
        ThrowDSError("DSInvalidHexEncodedStringError", {tavro_wstring(in_key)});
    }
    // Two digits make one byte, so "4a4B" gives 2 bytes. A marker with nothing after it leaves no
    // bytes and yields an empty secret.
    std::vector<unsigned char> bytes(text.size() / 2);
    if (!bytes.empty())
    {
        DSI::DSITypeUtilities::HexStringToBinary(text.c_str(), text.size(), bytes.data());
    }
    if (!decrypt || bytes.empty())
    {
        out_plain.assign(bytes.begin(), bytes.end());
        return;
    }
    out_plain = Decrypt(bytes, in_properties);
}

void DSEncryptionUtils::Base64PadAndDecode(const std::string& in_text, Support::AutoArrayPtr<unsigned char>& out_bytes)
{
    std::string padded = in_text;
    switch (in_text.size() % 4)
    {
    case 1:
        ThrowDSError("DSInvalidBase64EncodedStringLenError", {tavro_wstring(std::to_string(in_text.size()))});
    case 2:
        padded += "==";
        break;
    case 3:
        padded += "=";
        break;
    default:
        break;
    }
    // Four characters stand for three bytes, less one for each "=". "QUI" is padded to "QUI=" and
    // gives 3 - 1 = 2 bytes; "QQ" becomes "QQ==" and gives 3 - 2 = 1.
    size_t length = padded.size() / 4 * 3;
    if (!padded.empty() && '=' == padded[padded.size() - 1])
    {
        length -= ('=' == padded[padded.size() - 2]) ? 2 : 1;
    }
    // The extra byte stays zero, so the result can also be read as a C string. Empty input still
    // gets this one-byte buffer.
    out_bytes.Resize(length + 1);
    std::memset(out_bytes.Get(), 0, length + 1);
    if (0 == length)
    {
        return;
    }
    // The memory BIO reads from padded without copying it, so padded must outlive the chain.
    AutoBIO chain = Base64Over(BIO_new_mem_buf(padded.data(), static_cast<int>(padded.size())));
    BIO_read(chain.get(), out_bytes.Get(), static_cast<int>(length));
}

void DSEncryptionUtils::Base64Encode(const unsigned char* in_data, uint32_t in_length, std::string& out_text)
{
    AutoBIO chain = Base64Over(BIO_new(BIO_s_mem()));
    if (in_length > 0)
    {
        BIO_write(chain.get(), in_data, static_cast<int>(in_length));
    }
    (void)BIO_flush(chain.get());
    // The pointer still belongs to the BIO, so the text is copied out before the chain is freed.
    // The flush must come first, as it writes the last incomplete group and its padding.
    BUF_MEM* memory = nullptr;
    BIO_get_mem_ptr(chain.get(), &memory);
    out_text.assign(memory->data, memory->length);
}

} // namespace DriverSupport
} // namespace Tavro
