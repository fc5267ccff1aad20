#pragma once

#include "Support/AutoPtr.h"
#include "Support/IBlockEncryption.h"

namespace Tavro {
namespace Support {

class ILogger;

// Creates the block cipher of encrypted swap files.
class BlockEncryptionFactory
{
public:
    // A new OpenSslAes256BlockEncryption (AES-256-CBC with a random key of its
    // own, through the crypto library loaded at run time) for the logger,
    // which is kept but not owned. Errors of its construction pass through
    // unchanged: "LibsLoadErr" when no crypto library loads,
    // "SwapFileEncryptErr" when no key can be made. Called once per encrypted
    // swap file.
    //
    // Defined together with the cipher, in the swap-file encryption.
    static AutoPtr<IBlockEncryption> CreateDefaultBlockEncryption(ILogger* in_log);
};

} // namespace Support
} // namespace Tavro
