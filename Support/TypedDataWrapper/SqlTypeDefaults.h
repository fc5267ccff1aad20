// The standard defaults of every ODBC SQL type code, as data: one row per
// code that SQL type metadata can be made for.
#pragma once

#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TypeMetadata.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class SqlTypeDefaults
{
public:
    /// A size the row leaves as it was (0 on new metadata).
    static constexpr int64_t KEEP = -1;

    enum Sign : uint8_t
    {
        SIGN_UNSIGNED,
        SIGN_SIGNED,
        /// Integers: the variant the caller asks for.
        SIGN_FROM_ARGUMENT
    };

    /// What a reset to the type's defaults keeps of the metadata.
    enum KeptOverReset : uint8_t
    {
        KEEP_NOTHING = 0,
        KEEP_LENGTH = 1,
        KEEP_PRECISION = 2,
        KEEP_SCALE = 4,
        KEEP_ALL = KEEP_LENGTH | KEEP_PRECISION | KEEP_SCALE
    };

    struct Row
    {
        int16_t m_sqlType;
        /// The signed variant for integers.
        TDWType m_tdwType;
        /// Null stands for the empty text.
        const tavro_wstring* m_typeName;
        const tavro_wstring* m_localTypeName;
        const tavro_wstring* m_createParams;
        const tavro_wstring* m_literalPrefix;
        const tavro_wstring* m_literalSuffix;
        int64_t m_columnSize;
        int64_t m_displaySize;
        int64_t m_octetLength;
        int16_t m_precision;
        int16_t m_scale;
        uint64_t m_length;
        int32_t m_radix;
        Sign m_sign;
        uint16_t m_flags;
        /// Character and binary types take the caller's ownership; the
        /// others own their buffer.
        bool m_ownershipFromArgument;
        /// Date-time types take the verbose type from the SQL type utilities.
        bool m_verboseFromUtilities;
        uint8_t m_keptOverReset;

        bool IsWide() const { return 0 != (m_flags & TypeMetadata::TYPE_FLAG_WIDE_CHARACTER); }
    };

    /// The row of the code, null when the code has none.
    static const Row* Find(int16_t in_sqlType);

    /// Every row, for tests and tools that walk all standard types.
    static const Row* Begin();
    static const Row* End();
};

} // namespace Support
} // namespace Tavro
