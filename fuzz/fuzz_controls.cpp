// Any bytes as a control file (--controls) and a patients' header: the file
// read as the batch command reads it, its sample, and the header's columns
// for the variables chosen.
//
// Layout: the first byte chooses the decimal mark (automatic, point, comma),
// how many of the sample's variables are tasks (1 or 2) and covariates (0 to
// 3); the bytes up to the first NUL are the control file, those after it the
// patients' header line (and, beyond a second NUL, the patient's values).
//
// Properties:
// - never a crash (the sanitizers watch), LoadControls included;
// - a refusal names a line the file has (the header's, a row's, or the one
//   after the last for a missing row) and a field within that line (or 0),
//   and its text starts with "riga L" and, with a field, ", campo F";
// - a sample read has names that are distinct and not empty, n >= 3, SDs
//   >= 0 (> 0 in a summary), correlations in [-1, 1], symmetric, 1 on the
//   diagonal;
// - a raw file's figures written as a summary (each number in its shortest
//   exact form, either decimal mark) read back as the same sample, or are
//   refused only for a constant variable (its SD, or a correlation with it,
//   which is not a number) or a singular correlation matrix;
//   and the covariate tests on both give the same bits (the interval limits,
//   one deterministic function of the figures compared, are left out: they
//   cost a millisecond an input);
// - the patients' header maps each name chosen to the one field of that name,
//   or is refused for a name it lacks or holds twice, as the fields say.

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command/csv_reader.h"
#include "batch/control_sample_input.h"
#include "fuzz_check.h"
#include "normative/control_sample.h"
#include "normative/covariate_test.h"
#include "normative/patient_columns.h"
#include "support/memory_io.h"

#include "fuzz_targets.h"


namespace {

using normative::ControlError;
using normative::ControlSample;
using normative::TextRow;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

bool SameName(const std::string& a, const std::string& b)
{
    const auto trim = [](std::string s) {
        while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32)
            s.erase(0, 1);
        while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
            s.pop_back();
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    return trim(a) == trim(b);
}

std::vector<TextRow> ReadRows(const std::string& file)
{
    command::CsvReader reader;
    std::vector<TextRow> rows(1);
    const command::CsvReader::Sink keep = [&rows](const command::InputRow& c) { rows.push_back({c.line, c.fields}); };
    reader.Feed(file, keep);
    reader.Finish(keep);
    if (reader.Header().empty())
        return {};
    rows[0] = {reader.HeaderLine(), reader.Header()};
    return rows;
}

void CheckRefusal(const std::string& input, const std::vector<TextRow>& rows, const ControlError& error)
{
    const TextRow* row = nullptr;
    for (const TextRow& r : rows)
        if (r.line == error.line)
            row = &r;
    const bool afterLast = error.problem == normative::ControlProblem::MissingRow && error.line == rows.back().line + 1;
    FUZZ_REQUIRE(row || afterLast, input);
    FUZZ_REQUIRE(error.field >= 0, input);
    if (row)
        FUZZ_REQUIRE(static_cast<std::size_t>(error.field) <= row->fields.size() + 1, input);
    std::string where = "riga " + std::to_string(error.line);
    if (error.field > 0)
        where += ", campo " + std::to_string(error.field);
    FUZZ_REQUIRE(normative::ErrorText(error).rfind(where + ": ", 0) == 0, input);
}

void CheckSample(const std::string& input, const ControlSample& s)
{
    const std::size_t p = s.Variables();
    FUZZ_REQUIRE(p > 0 && s.n >= 3 && s.means.size() == p && s.sds.size() == p && s.correlations.size() == p * p,
                 input);
    for (std::size_t i = 0; i < p; ++i) {
        FUZZ_REQUIRE(!s.names[i].empty() && s.Find(s.names[i]) == i, input);
        FUZZ_REQUIRE(std::isfinite(s.means[i]) && s.sds[i] >= 0, input);
        if (s.shape == normative::SampleShape::Summary)
            FUZZ_REQUIRE(s.sds[i] > 0, input);
        for (std::size_t j = 0; j < p; ++j) {
            const double r = s.Correlation(i, j);
            FUZZ_REQUIRE(SameBits(r, s.Correlation(j, i)), input);
            if (s.sds[i] > 0 && s.sds[j] > 0)
                FUZZ_REQUIRE(i == j ? r == 1 : (r >= -1 && r <= 1), input);
        }
    }
}

// The tests on two samples with the same figures give the same bits.
void CheckSameTests(const std::string& input, const ControlSample& a, const ControlSample& b, int tasks,
                    int covariates, const std::vector<double>& values)
{
    const std::size_t p = a.Variables();
    if (static_cast<std::size_t>(tasks) > p)
        return;
    normative::VariableChoice choice;
    for (int t = 0; t < tasks; ++t)
        choice.tasks.push_back(a.names[static_cast<std::size_t>(t)]);
    for (std::size_t c = static_cast<std::size_t>(tasks); c < p && choice.covariates.size() < static_cast<std::size_t>(covariates); ++c)
        choice.covariates.push_back(a.names[c]);
    const auto ma = normative::CovariateModel::Make(a, choice);
    const auto mb = normative::CovariateModel::Make(b, choice);
    FUZZ_REQUIRE(ma.index() == mb.index(), input);
    if (ma.index() != 0)
        return;
    const auto& modelA = std::get<normative::CovariateModel>(ma);
    const auto& modelB = std::get<normative::CovariateModel>(mb);
    FUZZ_REQUIRE(modelA.SampleProblem() == modelB.SampleProblem(), input);
    std::vector<double> cov(choice.covariates.size());
    for (std::size_t i = 0; i < cov.size(); ++i)
        cov[i] = i + 2 < values.size() ? values[i + 2] : a.means[static_cast<std::size_t>(tasks) + i] + 1;
    const double x = values.size() > 0 ? values[0] : a.means[0] - a.sds[0];
    const double y = values.size() > 1 ? values[1] : a.means[tasks - 1];
    // Level 0: the interval limits are skipped at their first check.
    const normative::CovariateCase ca = modelA.Test(cov, x, y, 0);
    const normative::CovariateCase cb = modelB.Test(cov, x, y, 0);
    FUZZ_REQUIRE(ca.problem == cb.problem && ca.df == cb.df, input);
    for (const auto& [ta, tb] : {std::pair{&ca.x, &cb.x}, std::pair{&ca.y, &cb.y}}) {
        FUZZ_REQUIRE(SameBits(ta->predicted, tb->predicted), input);
        FUZZ_REQUIRE(SameBits(ta->estimates.zCc, tb->estimates.zCc) && SameBits(ta->estimates.t, tb->estimates.t)
                         && SameBits(ta->estimates.pOneTailed, tb->estimates.pOneTailed)
                         && SameBits(ta->estimates.percentBelow, tb->estimates.percentBelow),
                     input);
    }
    FUZZ_REQUIRE(SameBits(ca.zDcc, cb.zDcc) && SameBits(ca.conditional.h, cb.conditional.h)
                     && SameBits(ca.conditional.sscpXY, cb.conditional.sscpXY)
                     && ca.conditional.dfBase == cb.conditional.dfBase,
                 input);
}

void CheckReadBack(const std::string& input, const ControlSample& raw, char mark, int tasks, int covariates,
                   const std::vector<double>& values)
{
    const auto back = normative::ReadControlSample(normative::SummaryTable(raw, mark), mark);
    if (const auto* error = std::get_if<ControlError>(&back)) {
        bool constant = false;
        for (const double sd : raw.sds)
            constant = constant || !(sd > 0);
        // A constant variable: its SD of 0, or a correlation with it (not a
        // number) before its own row.
        FUZZ_REQUIRE(error->problem == normative::ControlProblem::NotPositiveDefinite
                         || (constant && (error->problem == normative::ControlProblem::SdNotPositive
                                          || error->problem == normative::ControlProblem::NotANumber)),
                     input);
        return;
    }
    const ControlSample& s = std::get<ControlSample>(back);
    FUZZ_REQUIRE(s.shape == normative::SampleShape::Summary && s.names == raw.names && s.n == raw.n, input);
    for (std::size_t i = 0; i < raw.Variables(); ++i)
        FUZZ_REQUIRE(SameBits(s.means[i], raw.means[i]) && SameBits(s.sds[i], raw.sds[i]), input);
    for (std::size_t i = 0; i < raw.correlations.size(); ++i)
        FUZZ_REQUIRE(SameBits(s.correlations[i], raw.correlations[i]), input);
    CheckSameTests(input, raw, s, tasks, covariates, values);
}

void CheckHeaderMapping(const std::string& input, const std::string& line, const std::vector<std::string>& names,
                        int tasks, int covariates)
{
    std::vector<std::string> header;
    command::SplitFields(line, command::DetectSeparator(line), header);
    std::vector<std::string> taskNames;
    std::vector<std::string> covariateNames;
    for (std::size_t i = 0; i < names.size(); ++i)
        (i < static_cast<std::size_t>(tasks) ? taskNames : covariateNames).push_back(names[i]);
    if (covariateNames.size() > static_cast<std::size_t>(covariates))
        covariateNames.resize(static_cast<std::size_t>(covariates));
    const std::string id = header.empty() ? std::string() : header.back();
    const auto mapped = normative::MapPatientColumns(header, taskNames, covariateNames, id);
    const auto count = [&header](const std::string& name) {
        std::size_t n = 0;
        for (const std::string& field : header)
            n += SameName(field, name);
        return n;
    };
    if (const auto* error = std::get_if<normative::ColumnError>(&mapped)) {
        FUZZ_REQUIRE(!normative::ErrorText(*error).empty(), input);
        if (error->problem == normative::ColumnProblem::NoHeader)
            FUZZ_REQUIRE(header.empty(), input);
        else if (error->problem == normative::ColumnProblem::Missing)
            FUZZ_REQUIRE(count(error->name) == 0, input);
        else
            FUZZ_REQUIRE(count(error->name) >= 2 && error->field >= 2
                             && SameName(header[static_cast<std::size_t>(error->field - 1)], error->name),
                         input);
        return;
    }
    const normative::PatientColumns& c = std::get<normative::PatientColumns>(mapped);
    const auto check = [&](std::size_t index, const std::string& name) {
        FUZZ_REQUIRE(index < header.size() && SameName(header[index], name) && count(name) == 1, input);
    };
    for (std::size_t i = 0; i < taskNames.size(); ++i)
        check(c.tasks[i], taskNames[i]);
    for (std::size_t i = 0; i < covariateNames.size(); ++i)
        check(c.covariates[i], covariateNames[i]);
    if (!id.empty())
        check(c.id, id);
}

} // namespace

void FuzzControls(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const unsigned choice = data[0];
    const char marks[] = {'\0', '.', ',', '\0'};
    const char mark = marks[choice & 3];
    const int tasks = 1 + ((choice >> 2) & 1);
    const int covariates = static_cast<int>((choice >> 3) & 3);
    const std::string rest = input.substr(1);
    const std::size_t nul = rest.find('\0');
    const std::string file = rest.substr(0, nul);
    const std::string after = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
    const std::size_t nul2 = after.find('\0');
    const std::string headerLine = after.substr(0, nul2);
    std::vector<double> values;
    if (nul2 != std::string::npos)
        for (std::size_t i = nul2 + 1; i + 8 <= after.size() && values.size() < 6; i += 8) {
            double v = 0;
            std::memcpy(&v, after.data() + i, 8);
            if (std::isfinite(v))
                values.push_back(v);
        }

    // The command's own loading: a message, never a crash.
    {
        batch::Options options;
        options.decimal = mark;
        options.tasks = {"a"};
        command::MemorySource source(file, 1 + choice % 13);
        const auto loaded = batch::LoadControls(source, "'c'", options);
        if (const auto* message = std::get_if<std::string>(&loaded))
            FUZZ_REQUIRE(message->rfind("il file dei controlli 'c'", 0) == 0, input);
    }

    const std::vector<TextRow> rows = ReadRows(file);
    std::vector<std::string> names;
    if (!rows.empty()) {
        const auto read = normative::ReadControlSample(rows, mark);
        if (const auto* error = std::get_if<ControlError>(&read)) {
            CheckRefusal(input, rows, *error);
        } else {
            const ControlSample& s = std::get<ControlSample>(read);
            CheckSample(input, s);
            names = s.names;
            if (s.shape == normative::SampleShape::Raw)
                CheckReadBack(input, s, (choice & 0x20) ? ',' : '.', tasks, covariates, values);
        }
    }
    if (names.empty())
        names = {"x", "y", "age"};
    CheckHeaderMapping(input, headerLine, names, tasks, covariates);
}

NALF_FUZZ_TARGET(FuzzControls)
