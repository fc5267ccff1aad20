#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AEUnaryValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// A value with a name (an AS alias or a generated one); its operand is child
// 0. The name and label are kept in the node's own column metadata, whose
// other properties follow the operand's. The name is also held beside it, so
// that the metadata is made only when something other than the name is asked:
// a pivot renames each of its many generated columns, which are mostly only
// ever asked their names.
class AERename : public AEUnaryValueExpr
{
public:
    // An empty name raises the invalid-argument error.
    AERename(Support::SharedPtr<AEValueExpr> in_operand, const Support::tavro_wstring& in_name);
    // The copy refreshes its metadata from the operand when first asked.
    AERename(const AERename& in_other);

    AE_DECLARE_NODE_OPERATIONS();

    // The operand's column metadata under the rename's name.
    DSI::DSIColumnMetadata* GetColumnMetadata() override;

    void SetName(const Support::tavro_wstring& in_name);

    // Answered from the name held, without making the metadata.
    void GetName(Support::tavro_wstring& out_name) override;
    void GetLabel(Support::tavro_wstring& out_label) override;
    bool IsUnnamed() override;

protected:
    void InitializeColumnMetadata(DSI::DSIColumnMetadata& io_columnMetadata) override;

private:
    // Never null nor empty; the own metadata's name and label when made.
    Support::tavro_wstring m_name;

    // The operand's metadata as last copied: the own record always differs
    // from the operand's by its name, so a change of the operand is told by
    // this copy, with a single comparison.
    Support::AutoPtr<DSI::DSIColumnMetadata> m_operandSeen;
};

} // namespace SQLEngine
} // namespace Tavro
