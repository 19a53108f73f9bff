#pragma once
// A running mean of simulated draws and its standard error, for the tests
// that check a computed probability against a seeded simulation.

#include <algorithm>
#include <cmath>

namespace support {

struct RunningMean {
    double sum = 0;
    double sumSquares = 0;
    long long count = 0;
    void Add(double x)
    {
        sum += x;
        sumSquares += x * x;
        ++count;
    }
    double Value() const { return sum / count; }
    double Error() const
    {
        const double mean = Value();
        return std::sqrt(std::max(0.0, sumSquares / count - mean * mean) / (count - 1));
    }
};

}  // namespace support
