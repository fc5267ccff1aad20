#pragma once

// Node classes whose behaviour comes with later work, and the statement kinds
// that have a visitor operation but no node class. Each is declared with its
// kind base so the visitor can route it; none can be made (they are abstract).
// A class moves to its own header, in place, when it is built.

#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/AETree/Relational/AEAggregate.h"
#include "SQLEngine/AETree/Relational/AEDistinct.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AESelect.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Relational/AECrossJoin.h"
#include "SQLEngine/AETree/Relational/AEDummyTable.h"
#include "SQLEngine/AETree/Relational/AEInsertionTable.h"
#include "SQLEngine/AETree/Relational/AEJoin.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/AETree/Relational/AEPivot.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AEUnpivot.h"
#include "SQLEngine/AETree/Relational/AESubQuery.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"

#define AE_DECLARED_NODE_CLASSES(X)                  \
    X(AEAlterTable, AEStatement)                     \
    X(AECreateView, AEStatement)                     \
    X(AEDropView, AEStatement)                       \
    X(AEGrant, AEStatement)                          \
    X(AERevoke, AEStatement)                         \
    X(AESetCatalog, AEStatement)                     \
    X(AESetSchema, AEStatement)

namespace Tavro {
namespace SQLEngine {

#define AE_DECLARE_PENDING_NODE_CLASS(Class, KindBase) \
    class Class : public KindBase                      \
    {                                                  \
    protected:                                         \
        Class() = default;                             \
    };
AE_DECLARED_NODE_CLASSES(AE_DECLARE_PENDING_NODE_CLASS)
#undef AE_DECLARE_PENDING_NODE_CLASS

} // namespace SQLEngine
} // namespace Tavro
