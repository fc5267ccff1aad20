#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/SharedObject.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class IHasher;
} // namespace Support

namespace DSI {

class ICollator;
class ILikeMatcher;

// How character values of a column compare and hash. Shared between
// columns and threads; each create operation hands its object to the caller.
class ICollation : public Support::ThreadSafeSharedObject
{
public:
    ~ICollation() override;

    // Whether the other collation orders and compares text the same way.
    virtual bool IsEqual(const ICollation& in_other) const = 0;
    virtual const Support::tavro_wstring& GetCollationName() const = 0;
    // Identifies the kind of collation, whatever its name.
    virtual const Support::TDWGuid& GetTypeID() const = 0;
    virtual Support::AutoPtr<ICollator> CreateCollator(Support::EncodingType in_encoding) const = 0;
    // The pattern compiled for values of the encoding; pattern and escape are
    // bytes of that encoding, an empty escape meaning none. A misused escape
    // raises "InvalidEscapeChar" or "InvalidEscapeSequence".
    virtual Support::AutoPtr<ILikeMatcher> CreateLikeMatcher(const unsigned char* in_pattern,
                                                             uint32_t in_patternLength,
                                                             const unsigned char* in_escape, uint32_t in_escapeLength,
                                                             Support::EncodingType in_encoding) const = 0;
    // Values equal under the collator hash alike.
    virtual Support::AutoPtr<Support::IHasher> CreateHasher(Support::EncodingType in_encoding) const = 0;
};

} // namespace DSI
} // namespace Tavro
