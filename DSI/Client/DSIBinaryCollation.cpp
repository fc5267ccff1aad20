#include "DSI/DSIBinaryCollation.h"

#include "DSI/DSIBinaryCollator.h"
#include "DSI/DSIBinaryHasher.h"

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::EncodingType;

ICollation::~ICollation() = default;

DSIBinaryCollation::~DSIBinaryCollation() = default;

bool DSIBinaryCollation::IsEqual(const ICollation& in_other) const
{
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

AutoPtr<Support::IHasher> DSIBinaryCollation::CreateHasher(EncodingType in_encoding) const
{
    return AutoPtr<Support::IHasher>(new DSIBinaryHasherWithRightTrimmer(in_encoding));
}

} // namespace DSI
} // namespace Tavro
