#include "optimizer_testing.h"
