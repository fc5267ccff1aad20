#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class AERowCountStatement;
class ETMaterializer;
class ETStatement;

// Builds the execution statements of INSERT, DELETE, UPDATE and UPSERT,
// plain or returning the modified rows. Their trees come with the
// materialization of DML: until then every statement is refused with
// SE_ERR_OPT_FEAT_NOT_IMPL.
class ETDmlMaterializer : public AENodeVisitor
{
public:
    // A null materializer raises the invalid-argument error.
    explicit ETDmlMaterializer(ETMaterializer* in_materializer);
    ~ETDmlMaterializer() override;

    Support::AutoPtr<ETStatement> Materialize(AERowCountStatement* in_statement);
    Support::AutoPtr<ETStatement> Materialize(AEModifiedRows* in_statement);

private:
    ETMaterializer* m_materializer;
};

} // namespace SQLEngine
} // namespace Tavro
