#pragma once

#include "Support/IBlockEncryption.h"
#include "Support/Security/OpenSslWrapper.h"
#include "Support/SharedObject.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class ILogger;

// The block cipher of encrypted swap files: AES-256 in CBC mode without
// padding, through the crypto library loaded at run time. Every instance makes
// its own random key, which is never stored, logged or shared and is wiped on
// destruction, so only the instance that encrypted a block can decrypt it.
// Each block is encrypted on its own with an initialisation vector made from
// its position (bytes 0-7 the position in little-endian order, 8-15 zero).
//
// Calls keep no state besides the key; each makes and frees its own cipher
// context. Lengths go to the library as 32-bit integers.
class OpenSslAes256BlockEncryption : public IBlockEncryption
{
public:
    // Raises "LibsLoadErr" when no crypto library loads, "SwapFileEncryptErr"
    // when no key can be made.
    explicit OpenSslAes256BlockEncryption(ILogger* in_logger);

    ~OpenSslAes256BlockEncryption() override;

    OpenSslAes256BlockEncryption(const OpenSslAes256BlockEncryption&) = delete;
    OpenSslAes256BlockEncryption& operator=(const OpenSslAes256BlockEncryption&) = delete;

    // The length rounded up to a whole number of 16-byte cipher blocks.
    uint64_t ComputeEncryptedSize(uint64_t in_inputLength) override;

    // The input length must be a multiple of 16 (no padding).
    uint64_t EncryptBlock(int64_t in_position, const void* in_input, uint64_t in_inputLength, void* out_output,
                          uint64_t in_outputLength) override;

    uint64_t DecryptBlock(int64_t in_position, const void* in_input, uint64_t in_inputLength, void* out_output,
                          uint64_t in_outputLength) override;

    // The key of one instance.
    class Aes256Key
    {
    public:
        static const size_t KEY_SIZE = 32;

        // A fresh random key; raises "SwapFileEncryptErr" when the library
        // cannot make one.
        explicit Aes256Key(const OpenSslWrapper& in_openSsl, ILogger* in_logger = nullptr);

        // Wipes the key, whatever else fails.
        ~Aes256Key();

        Aes256Key(const Aes256Key&) = delete;
        Aes256Key& operator=(const Aes256Key&) = delete;

        const unsigned char* Get() const { return m_value; }

    private:
        const OpenSslWrapper& m_openSsl;
        unsigned char m_value[KEY_SIZE];
        ILogger* m_logger;
    };

private:
    SharedPtr<const OpenSslWrapper> m_openSsl;
    Aes256Key m_key;
    ILogger* m_logger;
};

} // namespace Support
} // namespace Tavro
