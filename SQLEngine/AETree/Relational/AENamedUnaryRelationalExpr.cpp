/*
 * Base for a relation with one operand, further child lists and a name of its own. The operand is
 * child 0 and the lists follow, so a derived class supplies only GetListCount and GetList. The
 * correlation name serves as table name, with catalog and schema empty.
 */
#include "SQLEngine/AETree/Relational/AENamedUnaryRelationalExpr.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

size_t AENamedUnaryRelationalExpr::GetChildCount() const
{
    return 1 + GetListCount();
}

AENode* AENamedUnaryRelationalExpr::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AENamedUnaryRelationalExpr*>(this)->GetChild(in_index));
}

const AENode* AENamedUnaryRelationalExpr::GetChild(size_t in_index) const
{
    if (0 == in_index)
    {
        return GetOperand();
    }
    // With three lists, children 1 to 3 are valid and 4 throws; GetList therefore receives 0 to 2.
    if (in_index > GetListCount())
    {
        SETHROW_INVALID_ARG_IN("AETree/Relational/AENamedUnaryRelationalExpr");
    }
    return GetList(in_index - 1);
}

void AENamedUnaryRelationalExpr::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    for (size_t i = 0; i < GetChildCount(); ++i)
    {
        out_dependencies.push_back(GetChild(i));
    }
}

void AENamedUnaryRelationalExpr::GetCatalogName(tavro_wstring& out_name) const
{
    out_name.Clear();
}

void AENamedUnaryRelationalExpr::GetSchemaName(tavro_wstring& out_name) const
{
    out_name.Clear();
}

void AENamedUnaryRelationalExpr::GetTableName(tavro_wstring& out_name) const
{
    out_name = GetCorName();
}

// Ignores the mark; a derived class that tracks needed columns has to override this.
void AENamedUnaryRelationalExpr::SetDataNeeded(uint16_t, bool) {}

// For use where an operand is required: a missing one is reported as an invalid tree instead of
// being dereferenced.
AERelationalExpr& AENamedUnaryRelationalExpr::PresentOperand() const
{
    AERelationalExpr* operand = GetOperand();
    if (nullptr == operand)
    {
        AETHROW_INVALID_AET();
    }
    return *operand;
}

} // namespace SQLEngine
} // namespace Tavro
