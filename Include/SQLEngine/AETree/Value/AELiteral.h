#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AELiteralMetadataPool.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Parser/PSTypes.h"

#include <cstdint>
#include <utility>

namespace Tavro {
namespace SQLEngine {

// A constant of the statement (a number, a character or binary string, a
// date, a time, a timestamp or a GUID), typed from its text when made. Made
// during a tree build, it shares its type and column metadata with the
// build's other literals alike (AELiteralMetadataPool).
class AELiteral : public AETerminalExprT<AEValueExpr>
{
public:
    // The text as the parser read it: one pair of enclosing quotes is
    // dropped, and the two-character prefix of a binary string. in_isWide
    // types a character string as WCHAR (a Unicode driver); in_isUnsigned
    // tells the literal was written without a sign. A text that does not
    // read as its kind raises the reader's error; a binary string of an odd
    // length raises SE_ERR_ODD_NUM_HEXDIGITS, a number beyond 134 digits
    // SE_ERR_MAX_PRECISION_EXCEEDED.
    AELiteral(PSLiteralType in_literalType, const Support::tavro_wstring& in_value, bool in_isWide,
              bool in_isUnsigned);
    AELiteral(const AELiteral&) = default;

    AE_DECLARE_NODE_OPERATIONS();
    AE_VALUE_DOWNCAST_TO_SELF(AELiteral, GetAsLiteral)

    // Another literal with IsEqualComprehensive.
    bool IsEqual(const AENode* in_another) const override;
    // Same kind and the same text: exactly for character strings, dates,
    // times, timestamps and exact numbers, in any letter case for approximate
    // numbers, binary strings and GUIDs; literals of other kinds are never
    // equal.
    bool IsEqualComprehensive(const AELiteral* in_another) const;

    PSLiteralType GetLiteralType() const { return m_literalType; }
    const Support::tavro_wstring& GetLiteralValue() const { return m_value; }
    bool IsUnsignedLiteral() const { return m_isUnsigned; }

    // Retypes the literal toward the type it meets, without checking its
    // text against it; its own type changes nothing. The column metadata
    // stays. Other literals sharing the former type keep it.
    void UpdateSqlType(int16_t in_sqlType);
    // Types the literal with the given scale and precision: lengths of
    // character, binary, time and timestamp types follow from the text and
    // the precision, and the kind follows the type where it has one.
    void UpdateSqlType(int16_t in_sqlType, int16_t in_scale, int16_t in_precision);

protected:
    // Literals take no part in collation coercion; a character or binary
    // literal's column has the length of its text as made. Final: shared
    // column metadata is made the same way.
    void InitializeColumnMetadata(DSI::DSIColumnMetadata& io_columnMetadata) final;
    const Support::SqlTypeMetadata* GetSharedMetadata() const override;
    const DSI::DSIColumnMetadata* GetSharedColumnMetadata() const override;

private:
    // Whether the type sets the literal's kind, and to which.
    using KindChange = std::pair<bool, PSLiteralType>;

    // Applies the scale, precision and the lengths following from the text
    // to a type fresh from the factory for in_sqlType.
    KindChange AdjustType(Support::SqlTypeMetadata& io_type, int16_t in_sqlType, int16_t in_scale,
                          int16_t in_precision) const;
    // The length AdjustType derives from the text for the type, 0 where it
    // derives none.
    uint64_t TextLength(const Support::SqlTypeMetadata& in_type) const;
    void ShareType(AELiteralMetadataPool& io_pool, int16_t in_sqlType, int16_t in_scale, int16_t in_precision);

    PSLiteralType m_literalType;
    Support::tavro_wstring m_value;
    int16_t m_sqlType;
    bool m_isUnsigned;
    uint32_t m_columnLength;
    // Null unless made during a build.
    Support::SharedPtr<const AELiteralMetadataPool::SharedType> m_sharedType;
    Support::SharedPtr<const AELiteralMetadataPool::SharedColumnMetadata> m_sharedColumnMetadata;
};

} // namespace SQLEngine
} // namespace Tavro
