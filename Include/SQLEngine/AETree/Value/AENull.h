#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETerminalExprT.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"

namespace Tavro {
namespace SQLEngine {

// The NULL value. It has no type of its own: asked for one, it answers a
// WCHAR of length 1, made at the first request.
class AENull : public AETerminalExprT<AEValueExpr>
{
public:
    AENull();
    // The copy makes its own type when asked.
    AENull(const AENull& in_other);

    AE_DECLARE_NODE_OPERATIONS();

    Support::SqlTypeMetadata* GetMetadata() override;

protected:
    // Takes no part in collation coercion.
    void InitializeColumnMetadata(DSI::DSIColumnMetadata& io_columnMetadata) override;

private:
    Support::AutoPtr<Support::SqlTypeMetadata> m_nullTypeMetadata;
};

} // namespace SQLEngine
} // namespace Tavro
