/*
 * Maps the patients' header to the field index of each chosen task, covariate and optional
 * identifier, and reads one patient value, turning each failure into a single Italian sentence.
 * MapPatientColumns checks tasks first, then covariates, then the identifier, and returns the
 * first name that is missing or appears twice. ReadPatientValue always reads with the point as the
 * decimal mark.
 */
#include "normative/patient_columns.h"

#include <optional>

#include "normative/names.h"
#include "text/number_format.h"

namespace normative {
std::string ErrorText(const ColumnError& error)
{
    switch (error.problem) {
    case ColumnProblem::NoHeader:
        return "Il file dei pazienti deve iniziare con un'intestazione che nomini le colonne.";
    case ColumnProblem::Missing:
        return "L'intestazione del file dei pazienti non ha la colonna \"" + error.name + "\".";
    case ColumnProblem::Twice:
        return "L'intestazione del file dei pazienti ha due volte la colonna \"" + error.name + "\" (campo "
               + text::FormatInteger(error.field) + ").";
    }
    return {};
}

std::variant<PatientColumns, ColumnError> MapPatientColumns(const std::vector<std::string>& header,
                                                            const std::vector<std::string>& tasks,
                                                            const std::vector<std::string>& covariates,
                                                            const std::string& idColumn)
{
    if (header.empty())
        return ColumnError{ColumnProblem::NoHeader, {}, 0};
    // find scans the whole header rather than stopping at the first match, so a duplicate is
    // caught. Names compare without ASCII case or surrounding blanks: with header "Age, x, age"
    // and name "AGE", it returns Twice with field 3, the 1-based index of the second match.
    const auto find = [&](const std::string& name, std::size_t& index) -> std::optional<ColumnError> {
        index = PatientColumns::NoColumn;
        for (std::size_t j = 0; j < header.size(); ++j) {
            if (!SameName(header[j], name))
                continue;
            if (index != PatientColumns::NoColumn)
                return ColumnError{ColumnProblem::Twice, Trim(name), static_cast<int>(j + 1)};
            index = j;
        }
        if (index == PatientColumns::NoColumn)
            return ColumnError{ColumnProblem::Missing, Trim(name), 0};
        return std::nullopt;
    };
    PatientColumns columns;
    columns.tasks.resize(tasks.size());
    columns.covariates.resize(covariates.size());
    for (std::size_t i = 0; i < tasks.size(); ++i)
        if (auto error = find(tasks[i], columns.tasks[i]))
            return *error;
    for (std::size_t i = 0; i < covariates.size(); ++i)
        if (auto error = find(covariates[i], columns.covariates[i]))
            return *error;
    // With an empty idColumn, id stays at NoColumn and no identifier is looked for.
    if (!idColumn.empty())
        if (auto error = find(idColumn, columns.id))
            return *error;
    return columns;
}

std::variant<double, std::string> ReadPatientValue(const std::string& field, const std::string& column)
{
    const NumberReading reading = ReadNumber(field, '.');
    switch (reading.problem) {
    case NumberProblem::None:
        return reading.value;
    case NumberProblem::Empty:
        return "Valore mancante nella colonna \"" + Trim(column) + "\".";
    case NumberProblem::OutOfRange:
        return "Il valore \"" + Trim(field) + "\" della colonna \"" + Trim(column)
               + "\" è fuori dall'intervallo dei numeri rappresentabili.";
    // A figure written with a comma, such as "1,5", is refused in the same words as text, because
    // patient values read only the point.
    case NumberProblem::OtherMark:
    case NumberProblem::NotANumber:
        break;
    }
    return "Il valore \"" + Trim(field) + "\" della colonna \"" + Trim(column) + "\" non è un numero.";
}

} // namespace normative
