#pragma once

// The least, middle and greatest of a set of measurements, as the benchmarks
// print them.
#include <algorithm>
#include <vector>

struct MinMedianMax
{
    double min = 0;
    double median = 0;
    double max = 0;
};

// values must not be empty; with an even count the median is the upper one
// of the middle two.
inline MinMedianMax Summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}
