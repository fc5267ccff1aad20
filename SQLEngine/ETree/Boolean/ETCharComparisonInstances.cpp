// The character comparison and IN nodes over both empty-string choices.
#include "ETComparisonInstances.h"

ET_CHAR_COMPARISON_INSTANCES(, false)
ET_CHAR_COMPARISON_INSTANCES(, true)
