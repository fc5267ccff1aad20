#pragma once

#include "SQLEngine/AETree/AEUnaryExprT.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// A named relation worked out from one relational operand (child 0) and the
// lists of its clause (the children after it): PIVOT and UNPIVOT. Its only
// name is its correlation name, and it delivers every column it has.
class AENamedUnaryRelationalExpr : public AEUnaryExprT<AENamedRelationalExpr, AERelationalExpr>
{
public:
    // The operand, then the lists; another index raises the invalid-argument
    // error.
    size_t GetChildCount() const override;
    AENode* GetChild(size_t in_index) override;
    const AENode* GetChild(size_t in_index) const override;
    void GetDirectDependencies(std::vector<AENode*>& out_dependencies) override;

    // Empty catalog and schema; the table is the correlation name.
    void GetCatalogName(Support::tavro_wstring& out_name) const override;
    void GetSchemaName(Support::tavro_wstring& out_name) const override;
    void GetTableName(Support::tavro_wstring& out_name) const override;
    void SetDataNeeded(uint16_t in_column, bool in_isNeeded) override;

protected:
    using AEUnaryExprT::AEUnaryExprT;

    // While the operand is taken out, AEInvalidAetException.
    AERelationalExpr& PresentOperand() const;

private:
    // The lists of the clause, child 1 onwards.
    virtual size_t GetListCount() const = 0;
    virtual AENode* GetList(size_t in_index) const = 0;
};

} // namespace SQLEngine
} // namespace Tavro
