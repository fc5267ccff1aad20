#pragma once

#include "DSI/ICollator.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/ICU/RightTrimmer.h"

namespace Tavro {
namespace DSI {

// Byte-wise order of two values of one encoding after their trailing blanks
// and tabs are removed; with equal common bytes the longer value is greater.
// A trimmer may convert into a buffer of its own, so each operand has one and
// an instance serves one thread at a time.
class DSIBinaryCollator : public ICollator
{
public:
    explicit DSIBinaryCollator(Support::EncodingType in_encoding);
    ~DSIBinaryCollator() override;

    // Both values must be present.
    int32_t Compare(const unsigned char* in_string1, uint32_t in_length1, const unsigned char* in_string2,
                    uint32_t in_length2) const override;

    Support::EncodingType GetEncoding() const { return m_encoding; }

private:
    Support::EncodingType m_encoding;
    Support::AutoPtr<Support::RightTrimmer> m_leftTrimmer;
    Support::AutoPtr<Support::RightTrimmer> m_rightTrimmer;
};

} // namespace DSI
} // namespace Tavro
