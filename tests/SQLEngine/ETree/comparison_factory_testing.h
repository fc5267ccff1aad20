// What the comparison factories' tests share: the binary collation with a
// count of the collators it makes (or told to make none), and metadata for
// any type code, the codes no metadata exists for included.
#pragma once

#include "DSI/DSIBinaryCollation.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "etree_testing.h"

#include <sqlext.h>

#include <cstddef>
#include <cstdint>

namespace ETreeTesting {

class CountingCollation : public Tavro::DSI::DSIBinaryCollation
{
public:
    Tavro::Support::AutoPtr<Tavro::DSI::ICollator>
    CreateCollator(Tavro::Support::EncodingType in_encoding) const override
    {
        ++m_collators;
        return m_makesNone ? Tavro::Support::AutoPtr<Tavro::DSI::ICollator>()
                           : DSIBinaryCollation::CreateCollator(in_encoding);
    }

    mutable size_t m_collators = 0;
    bool m_makesNone = false;
};

// A metadata of the code and flag; codes the metadata factory does not know
// are set on an INTEGER metadata (the factories read only the code).
inline Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> TypeOfCode(int16_t in_sqlType, bool in_isUnsigned)
{
    try
    {
        return MetadataOf(in_sqlType, in_isUnsigned);
    }
    catch (const Tavro::Support::ErrorException&)
    {
        Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> type = MetadataOf(SQL_INTEGER, in_isUnsigned);
        type->SetSqlType(in_sqlType);
        return type;
    }
}

} // namespace ETreeTesting
