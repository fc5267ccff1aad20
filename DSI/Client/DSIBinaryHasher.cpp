/*
 * Hashes bytes with MurmurHashUtility and a seed, either as they are or after trimming the end, so
 * that values differing only in trailing blanks get the same hash.
 */
#include "DSI/DSIBinaryHasher.h"

#include "Support/MurmurHashUtility.h"
#include "Support/Tavro.h"

namespace Tavro {
namespace DSI {

using Support::ENC_INVALID;
using Support::MurmurHashUtility;

DSIBinaryHasher::~DSIBinaryHasher() = default;

uint64_t DSIBinaryHasher::Hash(const unsigned char* in_data, unsigned int in_length)
{
    return MurmurHashUtility::Hash(in_data, in_length, m_seed);
}

namespace {

Support::AutoPtr<Support::RightTrimmer> MakeTrimmer(Support::EncodingType in_encoding)
{
    // Called from the member initialiser, so the encoding is checked before a trimmer is made for
    // it.
    TAVRO_ASSERT(in_encoding != ENC_INVALID);
    return Support::RightTrimmer::CreateRightTrimmer(in_encoding);
}

} // namespace

DSIBinaryHasherWithRightTrimmer::DSIBinaryHasherWithRightTrimmer(Support::EncodingType in_encoding)
    : m_trimmer(MakeTrimmer(in_encoding))
{
}

DSIBinaryHasherWithRightTrimmer::~DSIBinaryHasherWithRightTrimmer() = default;

uint64_t DSIBinaryHasherWithRightTrimmer::Hash(const unsigned char* in_data, unsigned int in_length)
{
    const Support::RightTrimResult trimmed = m_trimmer->RightTrim(in_data, in_length);
    // Must trim as DSIBinaryCollator::Compare does: it finds "ab" and "ab " equal, so their hashes
    // have to agree under the same seed.
    return MurmurHashUtility::Hash(trimmed.m_data, trimmed.m_byteLength, GetSeed());
}

} // namespace DSI
} // namespace Tavro
