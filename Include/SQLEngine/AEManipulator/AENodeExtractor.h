#pragma once

#include "Support/AutoPtr.h"

namespace Tavro {
namespace SQLEngine {

class AEAnd;
class AEBooleanExpr;
class AERelationalExpr;

// Takes a filter out of the condition that holds it and mends the condition
// so that it stays well formed.
class AENodeExtractor
{
public:
    // The filter taken out of the AND that holds it (the AND's other operand
    // takes the AND's place), or nothing for an OR or a NOT, which are left
    // as they are. Another holder, or an AND whose own parent cannot take its
    // place, raises before anything is taken out.
    static Support::AutoPtr<AEBooleanExpr> ExtractFilterFromBooleanExpr(AEBooleanExpr* in_nodeToExtractFrom,
                                                                        AEBooleanExpr* in_filterToExtract);

    // Puts the AND's remaining operand in the AND's place, which destroys the
    // AND. in_isLeftTaken says which operand was taken out.
    static void ExtractAnd(AEAnd* in_andNode, bool in_isLeftTaken);

    // The whole condition of a select or join, which gets TRUE (marked
    // optimized) instead.
    static Support::AutoPtr<AEBooleanExpr> ExtractFilterFromRelationalExpr(AERelationalExpr* in_nodeToExtractFrom);

private:
    AENodeExtractor() = delete;
};

} // namespace SQLEngine
} // namespace Tavro
