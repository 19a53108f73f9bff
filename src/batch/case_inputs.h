#pragma once
// What a batch case brings, by name: its identifier and the worksheet's
// eight figures, as written and, once the entry rules accepted them, as
// values. An analysis with other inputs (a control sample from a file,
// covariates) adds its own member here and the reading of its columns; the
// analyses that read the figures are not touched.

#include <iterator>
#include <string>
#include <vector>

#include "stats/discrepancy.h"

namespace batch {

// The worksheet's eight figures as the case's columns write them.
struct SummaryFigures {
    std::string controlMeanX;
    std::string controlSdX;
    std::string controlMeanY;
    std::string controlSdY;
    std::string correlation;
    std::string sampleSize;
    std::string scoreX;
    std::string scoreY;
};

// Which worksheet entry reads a figure (its number, from 1: its caption,
// its check, its place in the report). The figures' columns come in this
// order.
struct SummaryField {
    int entry;
    std::string SummaryFigures::*text;
};
inline constexpr SummaryField SummaryFields[] = {
    {1, &SummaryFigures::controlMeanX}, {2, &SummaryFigures::controlSdX},
    {3, &SummaryFigures::controlMeanY}, {4, &SummaryFigures::controlSdY},
    {5, &SummaryFigures::correlation},  {6, &SummaryFigures::sampleSize},
    {7, &SummaryFigures::scoreX},       {8, &SummaryFigures::scoreY},
};
inline constexpr std::size_t SummaryFieldCount = std::size(SummaryFields);

// A patient's values read by the names of a control sample's variables
// (--controls; batch/control_case.h).
struct PatientValues {
    double x = 0;
    double y = 0;
    std::vector<double> covariates;  // in the order of --covariate
};

struct CaseInputs {
    std::string id;                     // the identifier column's text
    SummaryFigures figures;             // as written
    stats::DiscrepancyInputs summary;   // their values, when the entry rules accepted them
    PatientValues patient;              // with a control sample
};

} // namespace batch
