// The ALL nodes over the value classes.
#include "ETQuantifiedComparisonInstances.h"

ET_VALUE_CLASS_TYPES(ET_DEFINE_ALL_INSTANCES)
