#pragma once

// Every condition class of the algebraic tree.
#include "SQLEngine/AETree/Boolean/AEAnd.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
