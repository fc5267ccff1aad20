// The nodes of the four interval classes with seconds.
#include "SQLEngine/ETree/Value/ArithmeticAlgorithms/ETIntervalArithmeticInstances.h"

#define ET_DEFINE_INTERVAL_SECOND_MULTIPLY(interval, number) \
    ET_INTERVAL_SECOND_NUMBER_INSTANCES(, interval, number)
#define ET_DEFINE_INTERVAL_SECOND_CLASS(interval) \
    ET_INTERVAL_SECOND_INSTANCES(, interval) ET_INTERVAL_NUMBERS(ET_DEFINE_INTERVAL_SECOND_MULTIPLY, interval)
ET_INTERVAL_SECOND_CLASSES(ET_DEFINE_INTERVAL_SECOND_CLASS)
