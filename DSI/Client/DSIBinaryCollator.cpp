/*
 * Orders two strings by their bytes after trimming the end of each; when one is the start of the
 * other, the shorter comes first.
 */
#include "DSI/DSIBinaryCollator.h"

#include "Support/Tavro.h"

#include <cstring>

namespace Tavro {
namespace DSI {

DSIBinaryCollator::DSIBinaryCollator(Support::EncodingType in_encoding)
    : m_encoding(in_encoding),
      m_leftTrimmer(Support::RightTrimmer::CreateRightTrimmer(in_encoding)),
      m_rightTrimmer(Support::RightTrimmer::CreateRightTrimmer(in_encoding))
{
}

DSIBinaryCollator::~DSIBinaryCollator() = default;

int32_t DSIBinaryCollator::Compare(const unsigned char* in_string1, uint32_t in_length1,
                                   const unsigned char* in_string2, uint32_t in_length2) const
{
    TAVRO_ASSERT(in_string1);
    TAVRO_ASSERT(in_string2);
    // Both results are read after the second call; with a trimmer for each side, neither call goes
    // through the trimmer behind the other result.
    const Support::RightTrimResult left = m_leftTrimmer->RightTrim(in_string1, in_length1);
    const Support::RightTrimResult right = m_rightTrimmer->RightTrim(in_string2, in_length2);

    const uint32_t common = (left.m_byteLength < right.m_byteLength) ? left.m_byteLength : right.m_byteLength;
    // memcmp must not get a null pointer even for zero bytes, so an empty side skips it.
    const int order = (0 == common) ? 0 : std::memcmp(left.m_data, right.m_data, common);
    if ((0 != order) || (left.m_byteLength == right.m_byteLength))
    {
        return order;
    }
    // The common part is equal here, so length decides: "ab" against "abc" gives -1.
    return (left.m_byteLength > right.m_byteLength) ? 1 : -1;
}

} // namespace DSI
} // namespace Tavro
