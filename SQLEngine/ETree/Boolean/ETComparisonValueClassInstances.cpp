// The typed comparison and IN nodes over the value classes.
#include "ETComparisonInstances.h"

ET_VALUE_CLASS_TYPES(ET_DEFINE_TYPED_COMPARISON_INSTANCES)
