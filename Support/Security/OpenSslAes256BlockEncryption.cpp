#include "Support/Security/OpenSslAes256BlockEncryption.h"

#include "Support/AutoPtr.h"
#include "Support/BlockEncryptionFactory.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/LocalizableString.h"
#include "Support/Tavro.h"
#include "Tools/trace.h"

#include <limits>
#include <string>
#include <vector>

namespace Tavro {
namespace Support {

namespace {

const uint64_t AES_BLOCK_SIZE = 16;
const size_t IV_SIZE = 16;
const size_t ERROR_TEXT_SIZE = 256;

[[noreturn]] void RaiseEncryptError(const std::string& in_step, const std::string& in_reason)
{
    TAVROTHROW(SupportException(SupportError(QI_ERR_SWAP_ENCRYPT),
                                std::vector<LocalizableString>{LocalizableString(tavro_wstring(in_step)),
                                                               LocalizableString(tavro_wstring(in_reason))}));
}

// The text of the first error the failed call queued (the queue was cleared
// just before the call).
std::string LibraryErrorText(const OpenSslWrapper& in_openSsl)
{
    char text[ERROR_TEXT_SIZE] = {};
    in_openSsl.ERR_error_string_n(in_openSsl.ERR_get_error(), text, sizeof(text));
    return std::string(text);
}

// Raises with the call text and the library's error text unless the call
// returned 1.
void Check(const OpenSslWrapper& in_openSsl, int in_result, const char* in_callText)
{
    if (1 != in_result)
    {
        RaiseEncryptError(in_callText, LibraryErrorText(in_openSsl));
    }
}

// One cipher context, freed on every path.
class AutoEVP_CIPHER_CTX
{
public:
    explicit AutoEVP_CIPHER_CTX(const OpenSslWrapper& in_openSsl) : m_openSsl(in_openSsl), m_context(nullptr)
    {
        m_openSsl.ERR_clear_error();
        m_context = m_openSsl.EVP_CIPHER_CTX_new();
        if (nullptr == m_context)
        {
            RaiseEncryptError("EVP_CIPHER_CTX_new", LibraryErrorText(m_openSsl));
        }
    }

    ~AutoEVP_CIPHER_CTX() { m_openSsl.EVP_CIPHER_CTX_free(m_context); }

    AutoEVP_CIPHER_CTX(const AutoEVP_CIPHER_CTX&) = delete;
    AutoEVP_CIPHER_CTX& operator=(const AutoEVP_CIPHER_CTX&) = delete;

    evp_cipher_ctx_st* Get() const { return m_context; }

private:
    const OpenSslWrapper& m_openSsl;
    evp_cipher_ctx_st* m_context;
};

// The initialisation vector of a block: its position, little-endian, then zeros.
class BlockIV
{
public:
    explicit BlockIV(int64_t in_position) : m_value()
    {
        uint64_t position = static_cast<uint64_t>(in_position);
        for (size_t i = 0; i < 8; ++i)
        {
            m_value[i] = static_cast<unsigned char>(position & 0xFF);
            position >>= 8;
        }
    }

    const unsigned char* Get() const { return m_value; }

private:
    unsigned char m_value[IV_SIZE];
};

int LibraryLength(uint64_t in_length)
{
    if (in_length > static_cast<uint64_t>(std::numeric_limits<int>::max()))
    {
        RaiseEncryptError("OpenSslAes256BlockEncryption", "Block too large for one call");
    }
    return static_cast<int>(in_length);
}

} // namespace

// The key -------------------------------------------------------------------------------------------

OpenSslAes256BlockEncryption::Aes256Key::Aes256Key(const OpenSslWrapper& in_openSsl, ILogger* in_logger)
    : m_openSsl(in_openSsl), m_value(), m_logger(in_logger)
{
    m_openSsl.ERR_clear_error();
    if (1 != m_openSsl.RAND_bytes(m_value, static_cast<int>(sizeof(m_value))))
    {
        const std::string reason = LibraryErrorText(m_openSsl);
        m_openSsl.OPENSSL_cleanse(m_value, sizeof(m_value));
        RaiseEncryptError("RAND_bytes(m_value, sizeof(m_value))", reason);
    }
}

OpenSslAes256BlockEncryption::Aes256Key::~Aes256Key()
{
    // A plain wipe that cannot fail: the key must not survive its object.
    m_openSsl.OPENSSL_cleanse(m_value, sizeof(m_value));
}

// The cipher ----------------------------------------------------------------------------------------

OpenSslAes256BlockEncryption::OpenSslAes256BlockEncryption(ILogger* in_logger)
    : m_openSsl(OpenSslWrapper::GetInstance(in_logger)), m_key(*m_openSsl), m_logger(in_logger)
{
}

OpenSslAes256BlockEncryption::~OpenSslAes256BlockEncryption() = default;

uint64_t OpenSslAes256BlockEncryption::ComputeEncryptedSize(uint64_t in_inputLength)
{
    const uint64_t remainder = in_inputLength % AES_BLOCK_SIZE;
    return 0 == remainder ? in_inputLength : in_inputLength + (AES_BLOCK_SIZE - remainder);
}

uint64_t OpenSslAes256BlockEncryption::EncryptBlock(int64_t in_position, const void* in_input, uint64_t in_inputLength,
                                                    void* out_output, uint64_t in_outputLength)
{
    if (ComputeEncryptedSize(in_inputLength) > in_outputLength)
    {
        RaiseEncryptError("OpenSslAes256BlockEncryption::EncryptBlock", "Output buffer too short");
    }
    const OpenSslWrapper& ssl = *m_openSsl;
    const int inputLength = LibraryLength(in_inputLength);
    AutoEVP_CIPHER_CTX context(ssl);
    const BlockIV iv(in_position);
    unsigned char* outputPtr = static_cast<unsigned char*>(out_output);
    int operationLength = 0;
    int finalLength = 0;

    ssl.ERR_clear_error();
    Check(ssl, ssl.EVP_EncryptInit_ex(context.Get(), ssl.EVP_aes_256_cbc(), nullptr, m_key.Get(), iv.Get()),
          "EVP_EncryptInit_ex( context.Get(), m_openSsl->EVP_aes_256_cbc(), NULL, m_key.Get(), iv.Get())");
    ssl.ERR_clear_error();
    Check(ssl, ssl.EVP_CIPHER_CTX_set_padding(context.Get(), 0), "EVP_CIPHER_CTX_set_padding(context.Get(), 0)");
    ssl.ERR_clear_error();
    Check(ssl,
          ssl.EVP_EncryptUpdate(context.Get(), outputPtr, &operationLength, static_cast<const unsigned char*>(in_input),
                                inputLength),
          "EVP_EncryptUpdate( context.Get(), outputPtr, &operationLength, static_cast<const tavro_byte*>(in_input), "
          "static_cast<int>(in_inputLength))");
    ssl.ERR_clear_error();
    Check(ssl, ssl.EVP_EncryptFinal_ex(context.Get(), outputPtr + operationLength, &finalLength),
          "EVP_EncryptFinal_ex(context.Get(), outputPtr, &operationLength)");
    const uint64_t total = static_cast<uint64_t>(operationLength) + static_cast<uint64_t>(finalLength);
    if (operationLength < 0 || finalLength < 0 || total > in_outputLength)
    {
        RaiseEncryptError("OpenSslAes256BlockEncryption::EncryptBlock", "Encrypted data overflow");
    }
    return total;
}

uint64_t OpenSslAes256BlockEncryption::DecryptBlock(int64_t in_position, const void* in_input, uint64_t in_inputLength,
                                                    void* out_output, uint64_t in_outputLength)
{
    if (0 == in_inputLength || 0 != in_inputLength % AES_BLOCK_SIZE || in_inputLength > in_outputLength)
    {
        RaiseEncryptError("OpenSslAes256BlockEncryption::DecryptBlock",
                          "Invalid input buffer length or output buffer too short");
    }
    const OpenSslWrapper& ssl = *m_openSsl;
    const int inputLength = LibraryLength(in_inputLength);
    AutoEVP_CIPHER_CTX context(ssl);
    const BlockIV iv(in_position);
    unsigned char* outputPtr = static_cast<unsigned char*>(out_output);
    int decryptLength = 0;
    int finalizeLength = 0;

    ssl.ERR_clear_error();
    Check(ssl, ssl.EVP_DecryptInit_ex(context.Get(), ssl.EVP_aes_256_cbc(), nullptr, m_key.Get(), iv.Get()),
          "EVP_DecryptInit_ex( context.Get(), m_openSsl->EVP_aes_256_cbc(), NULL, m_key.Get(), iv.Get())");
    ssl.ERR_clear_error();
    Check(ssl, ssl.EVP_CIPHER_CTX_set_padding(context.Get(), 0), "EVP_CIPHER_CTX_set_padding(context.Get(), 0)");
    ssl.ERR_clear_error();
    Check(ssl,
          ssl.EVP_DecryptUpdate(context.Get(), outputPtr, &decryptLength, static_cast<const unsigned char*>(in_input),
                                inputLength),
          "EVP_DecryptUpdate( context.Get(), outputPtr, &decryptLength, static_cast<const tavro_byte*>(in_input), "
          "static_cast<int>(in_inputLength))");
    ssl.ERR_clear_error();
    Check(ssl, ssl.EVP_DecryptFinal_ex(context.Get(), outputPtr + decryptLength, &finalizeLength),
          "EVP_DecryptFinal_ex( context.Get(), outputPtr, &finalizeLength)");
    const uint64_t total = static_cast<uint64_t>(decryptLength) + static_cast<uint64_t>(finalizeLength);
    if (decryptLength < 0 || finalizeLength < 0 || total > in_inputLength || total > in_outputLength)
    {
        RaiseEncryptError("OpenSslAes256BlockEncryption::DecryptBlock", "Decrypted data overflow");
    }
    return total;
}

// The factory ---------------------------------------------------------------------------------------

AutoPtr<IBlockEncryption> BlockEncryptionFactory::CreateDefaultBlockEncryption(ILogger* in_log)
{
    return AutoPtr<IBlockEncryption>(new OpenSslAes256BlockEncryption(in_log));
}

} // namespace Support
} // namespace Tavro
