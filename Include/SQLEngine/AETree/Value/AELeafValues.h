#pragma once

// The terminal values of literals, NULL and DEFAULT.
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AENull.h"
