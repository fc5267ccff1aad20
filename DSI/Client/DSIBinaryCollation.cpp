/*
 * Makes the collator, LIKE matcher and hasher for strings compared byte by byte, with trailing
 * blanks left out of account. The three have to agree: strings that the collator finds equal must
 * get the same hash, so the hasher trims as the collator does. The encoding comes with each Create
 * call, not from the collation.
 */
#include "DSI/DSIBinaryCollation.h"

#include "DSI/DSIBinaryCollator.h"
#include "DSI/DSIBinaryHasher.h"
#include "DSI/DSIBinaryLikeMatcher.h"

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::EncodingType;

ICollation::~ICollation() = default;

DSIBinaryCollation::~DSIBinaryCollation() = default;

bool DSIBinaryCollation::IsEqual(const ICollation& in_other) const
{
    // Equality goes by type ID, not by object: two separately made binary collations are equal.
    return in_other.GetTypeID() == GetTypeID();
}

const Support::tavro_wstring& DSIBinaryCollation::GetCollationName() const
{
    static const Support::tavro_wstring name(L"BINARY");
    return name;
}

const Support::TDWGuid& DSIBinaryCollation::GetTypeID() const
{
    static const Support::TDWGuid typeId("2AD49772-9E07-4671-8B5E-957A00EA36C7", true);
    return typeId;
}

AutoPtr<ICollator> DSIBinaryCollation::CreateCollator(EncodingType in_encoding) const
{
    return AutoPtr<ICollator>(new DSIBinaryCollator(in_encoding));
}

AutoPtr<ILikeMatcher> DSIBinaryCollation::CreateLikeMatcher(const unsigned char* in_pattern, uint32_t in_patternLength,
                                                            const unsigned char* in_escape, uint32_t in_escapeLength,
                                                            EncodingType in_encoding) const
{
    std::string percent;
    std::string underscore;
    std::string blank;
    uint32_t codeUnitSize = 0;
    // The wildcard bytes and the code unit size must be set first, since the parser compares the
    // pattern against them.
    DSIBinaryLikeHelper::IntializeEncoding(in_encoding, percent, underscore, blank, codeUnitSize);
    std::vector<LikeWildCardGroup> groups;
    std::string pattern;
    DSIBinaryLikeHelper::ParsePatternAndEscapeStrings(in_encoding, in_pattern, in_patternLength, in_escape,
                                                      in_escapeLength, groups, pattern, percent, underscore,
                                                      codeUnitSize);
    // A bad escape has thrown by now, before a matcher exists. The groups hold offsets into the
    // escape-free pattern, so the two must be handed over together.
    return AutoPtr<ILikeMatcher>(
        new DSIBinaryLikeMatcher(in_encoding, std::move(pattern), groups, percent, underscore, blank, codeUnitSize));
}

AutoPtr<Support::IHasher> DSIBinaryCollation::CreateHasher(EncodingType in_encoding) const
{
    return AutoPtr<Support::IHasher>(new DSIBinaryHasherWithRightTrimmer(in_encoding));
}

} // namespace DSI
} // namespace Tavro
