#include "SQLEngine/Materializer/ETMaterializerUtils.h"

#include "SQLEngine/ETree/ETNode.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

bool ETMaterializerUtils::IsMetadataEqual(const Support::SqlTypeMetadata& in_first,
                                          const Support::SqlTypeMetadata& in_second, bool in_compareCharacterLengths)
{
    if ((in_first.GetUserDataType() != in_second.GetUserDataType()) ||
        (in_first.GetSqlType() != in_second.GetSqlType()))
    {
        return false;
    }
    const bool sameLength = in_first.GetLengthOrIntervalPrecision() == in_second.GetLengthOrIntervalPrecision();
    const bool samePrecision = in_first.GetPrecision() == in_second.GetPrecision();
    const bool sameScale = in_first.GetScale() == in_second.GetScale();
    if ((0 == in_first.GetUserDataType()) && in_first.IsAnyCharacterType() && in_second.IsAnyCharacterType())
    {
        return (in_first.GetEncoding() == in_second.GetEncoding()) && (!in_compareCharacterLengths || sameLength);
    }
    if (in_first.IsBinaryType() || in_first.IsAnyCharacterType())
    {
        return sameLength;
    }
    if (in_first.IsExactNumericType())
    {
        return sameScale && samePrecision;
    }
    if (in_first.IsIntervalType())
    {
        return sameLength && samePrecision;
    }
    return sameLength && sameScale && samePrecision && (in_first.IsUnsigned() == in_second.IsUnsigned());
}

bool ETMaterializerUtils::HasDirectLiteralChild(ETNode* in_operand)
{
    TAVRO_ASSERT(in_operand);
    if (ET_NT_VX_LITERAL == in_operand->GetNodeType())
    {
        return true;
    }
    return (ET_NT_VX_NEGATE == in_operand->GetNodeType()) && (0 < in_operand->GetChildCount()) &&
           (ET_NT_VX_LITERAL == in_operand->GetChild(0)->GetNodeType());
}

} // namespace SQLEngine
} // namespace Tavro
