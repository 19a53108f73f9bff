#pragma once
// The patients' file with a control sample: its header names the columns, in
// any order and case; every task and covariate chosen must be there once, the
// identifier column too when one is asked for, and other columns are ignored.

#include <string>
#include <variant>
#include <vector>

#include "normative/number_reading.h"

namespace normative {

struct PatientColumns {
    std::vector<std::size_t> tasks;       // field index (from 0) of each task, in the choice's order
    std::vector<std::size_t> covariates;  // likewise
    std::size_t id = NoColumn;            // the identifier's field, or NoColumn
    static constexpr std::size_t NoColumn = static_cast<std::size_t>(-1);
};

enum class ColumnProblem {
    NoHeader,  // the file has no header line
    Missing,   // a name the header lacks
    Twice,     // a name the header holds twice
};

struct ColumnError {
    ColumnProblem problem = ColumnProblem::Missing;
    std::string name;
    int field = 0;  // 1-based; the second occurrence for Twice
};

std::string ErrorText(const ColumnError& error);

// idColumn empty: no identifier.
std::variant<PatientColumns, ColumnError> MapPatientColumns(const std::vector<std::string>& header,
                                                            const std::vector<std::string>& tasks,
                                                            const std::vector<std::string>& covariates,
                                                            const std::string& idColumn);

// A patient's value from its field (the point as its mark), or the reason
// it is refused (Italian, one line, naming the column).
std::variant<double, std::string> ReadPatientValue(const std::string& field, const std::string& column);

} // namespace normative
