#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Tavro {
namespace SQLEngine {

// Repairs a freshly copied statement tree: the copied column references still
// point at the relations of the source, and the validator walks the copy to
// re-point them at the copied relations. It refuses every node kind it has no
// handling for with the visitor's DefaultVisit (SEInvalidOperationException
// "DefaultVisit"). One validator serves one Validate call.
//
// The handling of each node kind comes with the relations' origin links; until
// then every kind is refused, so that no statement clone ever keeps a link
// into its source.
class AECloneValidator : public AENodeVisitor
{
public:
    AECloneValidator() = default;
    ~AECloneValidator() override;

    AECloneValidator(const AECloneValidator&) = delete;
    AECloneValidator& operator=(const AECloneValidator&) = delete;

    // Walks the subtree of the node, which must not be null.
    void Validate(AENode* io_node);
};

} // namespace SQLEngine
} // namespace Tavro
