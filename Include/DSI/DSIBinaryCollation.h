#pragma once

#include "DSI/ICollation.h"

namespace Tavro {
namespace DSI {

// The built-in collation "BINARY": character values compare by their bytes
// with trailing blanks ignored; the default collation of every column.
class DSIBinaryCollation : public ICollation
{
public:
    DSIBinaryCollation() = default;
    ~DSIBinaryCollation() override;

    // True for any collation of the same type id.
    bool IsEqual(const ICollation& in_other) const override;
    // "BINARY".
    const Support::tavro_wstring& GetCollationName() const override;
    // 2AD49772-9E07-4671-8B5E-957A00EA36C7.
    const Support::TDWGuid& GetTypeID() const override;
    // A DSIBinaryCollator.
    Support::AutoPtr<ICollator> CreateCollator(Support::EncodingType in_encoding) const override;
    // A DSIBinaryLikeMatcher: byte-wise literals, "_" one code unit.
    Support::AutoPtr<ILikeMatcher> CreateLikeMatcher(const unsigned char* in_pattern, uint32_t in_patternLength,
                                                     const unsigned char* in_escape, uint32_t in_escapeLength,
                                                     Support::EncodingType in_encoding) const override;
    // A DSIBinaryHasherWithRightTrimmer.
    Support::AutoPtr<Support::IHasher> CreateHasher(Support::EncodingType in_encoding) const override;
};

} // namespace DSI
} // namespace Tavro
