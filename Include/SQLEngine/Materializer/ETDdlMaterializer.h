#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class AERowCountStatement;
class ETMaterializer;
class ETStatement;

// Builds the execution statements of CREATE and DROP of tables and indexes
// and of CREATE TABLE AS SELECT. Their trees come with the materialization
// of DDL: until then every statement is refused with
// SE_ERR_OPT_FEAT_NOT_IMPL.
class ETDdlMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises the invalid-argument error.
    explicit ETDdlMaterializer(ETMaterializer* in_materializer);
    ~ETDdlMaterializer() override;

    Support::AutoPtr<ETStatement> Materialize(AERowCountStatement* in_statement);

private:
    ETMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Tavro
