#pragma once

#include "SQLEngine/AETree/AENodeVisitor.h"

#include <map>

namespace Tavro {
namespace SQLEngine {

class AERelationalExpr;

// Repairs a freshly copied statement tree: the copied column references still
// point at the relations of the source, and the validator walks the copy to
// re-point them at the copied relations, each found through the source it was
// copied from. It refuses every node kind it has no handling for with the
// visitor's DefaultVisit (SEInvalidOperationException "DefaultVisit"). One
// validator serves one Validate call.
//
// The handling of each node kind is still to come; until then every kind is
// refused, so that no statement clone ever keeps a link into its source.
class AECloneValidator : public AENodeVisitor
{
public:
    AECloneValidator() = default;
    ~AECloneValidator() override;

    AECloneValidator(const AECloneValidator&) = delete;
    AECloneValidator& operator=(const AECloneValidator&) = delete;

    // Walks the subtree of the node, which must not be null.
    void Validate(AENode* io_node);

    // Registers a copied relation under the source it was copied from (its
    // origin). A relation without origin raises the invalid-argument error; a
    // source registered twice is a broken walk (assertion).
    void CacheClone(AERelationalExpr* in_clone);

    // The copy registered for a source relation. A source not registered in
    // this walk (outside the copied tree, or not yet reached) raises
    // SELogicErrorException.
    AERelationalExpr* GetClone(const AERelationalExpr* in_source) const;

private:
    // Source to copy; neither side is owned.
    std::map<const AERelationalExpr*, AERelationalExpr*> m_cloneMap;
};

} // namespace SQLEngine
} // namespace Tavro
