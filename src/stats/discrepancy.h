#pragma once
// The discrepancy test between a patient's standardized scores on two tasks.

namespace stats {

struct DiscrepancyInputs {
    double controlMeanX = 0;
    double controlSdX = 0;
    double controlMeanY = 0;
    double controlSdY = 0;
    double correlation = 0;
    double sampleSize = 0;
    double patientScoreX = 0;
    double patientScoreY = 0;
};

struct DiscrepancyResult {
    double zX = 0;
    double zY = 0;
    double t = 0;
    int df = 0;
    double pTwoTailed = 0;
    double pOneTailed = 0;
    double percentLarger = 0;
};

// Requires controlSdX > 0, controlSdY > 0, -1 < correlation < 1 and a whole
// sampleSize from 3 to 2^31 - 1 (what the entry checks guarantee).
DiscrepancyResult ComputeDiscrepancy(const DiscrepancyInputs& inputs);

} // namespace stats
