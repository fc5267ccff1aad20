#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/ICU/RightTrimmer.h"
#include "Support/IHasher.h"

namespace Tavro {
namespace DSI {

// MurmurHash3 of the raw bytes with the seed (0 until Seed is called).
class DSIBinaryHasher : public Support::IHasher
{
public:
    DSIBinaryHasher() : m_seed(0) {}
    ~DSIBinaryHasher() override;

    uint64_t Hash(const unsigned char* in_data, unsigned int in_length) override;
    void Seed(unsigned int in_seed) override { m_seed = in_seed; }

protected:
    unsigned int GetSeed() const { return m_seed; }

private:
    unsigned int m_seed;
};

// The hash of a character value without its trailing blanks and tabs, so
// that values the binary collator finds equal hash alike.
class DSIBinaryHasherWithRightTrimmer : public DSIBinaryHasher
{
public:
    // The encoding must be a real one.
    explicit DSIBinaryHasherWithRightTrimmer(Support::EncodingType in_encoding);
    ~DSIBinaryHasherWithRightTrimmer() override;

    uint64_t Hash(const unsigned char* in_data, unsigned int in_length) override;

private:
    Support::AutoPtr<Support::RightTrimmer> m_trimmer;
};

} // namespace DSI
} // namespace Tavro
