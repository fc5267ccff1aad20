#pragma once

#include <cstdint>

namespace Tavro {
namespace Support {

// A block cipher over whole blocks, each addressed by a 64-bit position (the
// byte offset of the block in its file), so that any block can be read or
// rewritten on its own. The encrypted swap files encrypt each block before
// it is written and decrypt it after it is read. Implementations keep no
// state between calls besides their key. Input and output must not overlap.
class IBlockEncryption
{
public:
    virtual ~IBlockEncryption() = default;

    // The size of the encrypted form of in_inputLength bytes.
    virtual uint64_t ComputeEncryptedSize(uint64_t in_inputLength) = 0;

    // Encrypts the input into the output; returns the bytes written.
    virtual uint64_t EncryptBlock(int64_t in_position,
                                  const void* in_input,
                                  uint64_t in_inputLength,
                                  void* out_output,
                                  uint64_t in_outputLength) = 0;

    // Decrypts what EncryptBlock wrote for the same position; returns the
    // bytes written.
    virtual uint64_t DecryptBlock(int64_t in_position,
                                  const void* in_input,
                                  uint64_t in_inputLength,
                                  void* out_output,
                                  uint64_t in_outputLength) = 0;
};

} // namespace Support
} // namespace Tavro
