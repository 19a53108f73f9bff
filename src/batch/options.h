#pragma once
// The batch command's command line: the options, how they are read and the
// text of --help. Reading them touches nothing but the Options it fills, so
// tests call it in the same process.

#include <string>
#include <string_view>
#include <vector>

#include "batch/analyses.h"

namespace batch {

// The most worker threads --jobs accepts.
inline constexpr unsigned MaxJobs = 256;
// The highest column --id-column accepts: the identifier beside the eight
// figures.
inline constexpr int MaxIdColumn = 9;

struct Options {
    bool help = false;
    bool report = false;
    AnalysisSet analyses = {AnalysisId::Test};  // asked for by their options; the test always
    AnalysisSettings settings;
    std::vector<std::string_view> given;  // the value options given, by name
    unsigned jobs = 0;         // 0: one per processor
    char decimal = '\0';       // the input's decimal mark; '\0': the first figure with one decides
    char outputDecimal = '\0'; // the CSV's convention; '\0': the input's convention decides
    int idColumn = 0;          // the identifier's column, from 1; 0: none
    std::string file = "-";    // '-': standard input
    // With a control sample (batch/control_options.h): its file, the tasks
    // (X, then Y) and covariates chosen by name, the identifier's column by
    // its header's name.
    std::string controls;
    std::vector<std::string> tasks;
    std::vector<std::string> covariates;
    std::string idColumnName;
    std::string idColumnError;  // why --id-column's value is no column number
};

// Reads the arguments after the program's name into options. Returns the
// usage error's message (without the program's name), or an empty string.
std::string ParseOptions(const std::vector<std::string_view>& args, Options& options);

// The text --help shows.
std::string_view UsageText();

} // namespace batch
