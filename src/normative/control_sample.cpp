/*
 * Turns the rows of a control file into a ControlSample. ReadControlSample picks the reader from
 * the header with ShapeOf: ReadRaw treats each later row as one control and leaves the summary
 * figures to ComputeMoments, while ReadSummary reads the figures one variable per row and checks
 * them as it goes. Both readers check the header with ReadNames and refuse overlong rows with
 * CheckRowLength. Each uses one FigureReader for the whole file, so the first figure that shows a
 * decimal mark fixes it for every later figure. Every refusal is the first ControlError met, which
 * ErrorText renders in Italian, and SummaryTable writes a sample back as summary rows.
 */
#include "normative/control_sample.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <cmath>

#include "normative/sample_moments.h"
#include "normative/names.h"
#include "text/number_format.h"

namespace normative {
namespace {

using Extended = long double;

bool IsBlank(const std::string& field) { return Trim(field).empty(); }

// The number of fields a row really has: trailing empty ones left out.
std::size_t UsedFields(const std::vector<std::string>& fields)
{
    // Only blanks at the end are dropped, so blanks inside the row are kept. For example {"1", "",
    // " "} gives 1, {"", "2"} gives 2, and a row of nothing but blanks gives 0.
    std::size_t used = fields.size();
    while (used > 0 && IsBlank(fields[used - 1]))
        --used;
    return used;
}

ControlError Error(ControlProblem problem, long long line, int field, std::string detail = {})
{
    return ControlError{problem, line, field, std::move(detail)};
}

// Names the variable a figure belongs to.
std::string OfVariable(const std::string& name) { return name.empty() ? std::string() : " (" + name + ")"; }

// The figures of a file: the decimal mark fixed, or decided by the first
// figure that shows one.
class FigureReader {
public:
    // A mark of '\0' means no mark is decided yet; Read then asks MarkShown of each text until one
    // shows a mark.
    explicit FigureReader(char mark) : mark_(mark) {}

    // The figure at (line, field), or the error that refuses it.
    bool Read(const std::string& text, long long line, std::size_t field, const std::string& name, double& value,
              ControlError& error)
    {
        // Once mark_ is set it is never reset, so one reader must serve the whole file for the
        // rule "a later figure with the other mark is refused" to hold.
        if (mark_ == '\0')
            mark_ = MarkShown(text);
        // While no figure has shown a mark, texts are read with '.' as the mark.
        const NumberReading reading = ReadNumber(text, mark_ == '\0' ? '.' : mark_);
        // Errors name fields 1-based, while field is the 0-based index into the row.
        const int column = static_cast<int>(field + 1);
        switch (reading.problem) {
        case NumberProblem::None:
            value = reading.value;
            return true;
        case NumberProblem::Empty:
            error = Error(ControlProblem::EmptyCell, line, column, name);
            return false;
        case NumberProblem::OtherMark:
            error = Error(ControlProblem::OtherMark, line, column,
                          "\"" + Trim(text) + "\": il file usa " + (mark_ == ',' ? "la virgola" : "il punto")
                              + " come separatore decimale" + OfVariable(name));
            return false;
        case NumberProblem::OutOfRange:
            error = Error(ControlProblem::OutOfRange, line, column, "\"" + Trim(text) + "\"" + OfVariable(name));
            return false;
        case NumberProblem::NotANumber:
            // NotANumber leaves the switch and shares the final refusal with any reading the
            // switch does not name.
            break;
        }
        error = Error(ControlProblem::NotANumber, line, column, "\"" + Trim(text) + "\"" + OfVariable(name));
        return false;
    }

private:
    char mark_;
};

bool IsAnyOf(const std::string& field, std::initializer_list<const char*> words)
{
    // Each word is compared through SameName, so the header test ignores case as the names do.
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return SameName(field, word); });
}

constexpr std::size_t SummaryColumns = 4;  // variable, n, mean, sd

// Checks the header's names from `first` on (at least one, none empty, none
// twice) and keeps them.
std::optional<ControlError> ReadNames(const TextRow& header, std::size_t first, std::vector<std::string>& names)
{
    // Trailing blank fields are ignored, so a header padded by a spreadsheet does not raise
    // EmptyName for its padding.
    const std::size_t used = UsedFields(header.fields);
    // A summary header with only its four fixed fields, or a raw header with no fields, names no
    // variable; the error points at the whole line (field 0).
    if (used <= first)
        return Error(ControlProblem::NoVariables, header.line, 0);
    for (std::size_t j = first; j < used; ++j) {
        const std::string name = Trim(header.fields[j]);
        const int column = static_cast<int>(j + 1);
        if (name.empty())
            return Error(ControlProblem::EmptyName, header.line, column);
        // A name is checked against the names already kept, ignoring case, so "Age" after "age" is
        // a DuplicateName at the later column.
        for (std::size_t k = 0; k < names.size(); ++k)
            if (SameName(names[k], name))
                return Error(ControlProblem::DuplicateName, header.line, column, name);
        names.push_back(name);
    }
    return std::nullopt;
}

std::optional<ControlError> CheckRowLength(const TextRow& row, std::size_t length)
{
    // Only rows that are too long are refused here. A short row passes, and its missing fields
    // come back from FieldOrEmpty as empty and are refused as EmptyCell. With length 3,
    // {"1","2","3",""} passes, while {"1","2","3","4"} is an ExtraField at field 4.
    const std::size_t used = UsedFields(row.fields);
    if (used > length)
        return Error(ControlProblem::ExtraField, row.line, static_cast<int>(length + 1),
                     text::FormatInteger(static_cast<long long>(used)) + " campi, l'intestazione "
                         + text::FormatInteger(static_cast<long long>(length)));
    return std::nullopt;
}

const std::string& FieldOrEmpty(const TextRow& row, std::size_t j)
{
    // The static empty string lets a caller hold a reference to a missing field without any copy.
    static const std::string empty;
    return j < row.fields.size() ? row.fields[j] : empty;
}

// In a raw file the header names start at field 0, and rows[1..] are the controls. The figures are
// stored by column (columns[j][i-1]), the layout handed to ComputeMoments.
std::variant<ControlSample, ControlError> ReadRaw(const std::vector<TextRow>& rows, char mark)
{
    ControlSample sample;
    sample.shape = SampleShape::Raw;
    if (auto error = ReadNames(rows.front(), 0, sample.names))
        return *error;
    const std::size_t p = sample.names.size();
    // Only a header: the error names the header's line, since no data line exists.
    if (rows.size() == 1)
        return Error(ControlProblem::NoControls, rows.front().line, 0);
    std::vector<std::vector<double>> columns(p, std::vector<double>(rows.size() - 1));
    FigureReader figures(mark);
    ControlError error;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const TextRow& row = rows[i];
        if (auto tooLong = CheckRowLength(row, p))
            return *tooLong;
        for (std::size_t j = 0; j < p; ++j)
            if (!figures.Read(FieldOrEmpty(row, j), row.line, j, sample.names[j], columns[j][i - 1], error))
                return error;
    }
    // The count is checked only after every row has been read, so a bad figure is reported before
    // a too-small sample. The error names the last row's line, with the count of controls as
    // detail.
    if (rows.size() - 1 < 3)
        return Error(ControlProblem::FewerThanThree, rows.back().line, 0,
                     text::FormatInteger(static_cast<long long>(rows.size() - 1)));
    SampleMoments moments = ComputeMoments(columns);
    sample.n = moments.n;
    sample.means = std::move(moments.means);
    sample.sds = std::move(moments.sds);
    sample.correlations = std::move(moments.correlations);
    return sample;
}

// Whether the correlation matrix is positive definite: its Cholesky
// factorisation in extended precision meets no pivot at or below 1e-12 (of a
// diagonal of 1): a matrix that near to singular is not one of real scores
// either, only rounding's. Returns the variable whose pivot failed, or p.
std::size_t FirstNonPositivePivot(const std::vector<double>& r, std::size_t p)
{
    // The factor l is kept in long double, p x p by rows, with only its lower triangle used.
    std::vector<Extended> l(p * p, 0);
    for (std::size_t j = 0; j < p; ++j) {
        Extended pivot = r[j * p + j];
        for (std::size_t k = 0; k < j; ++k)
            pivot -= l[j * p + k] * l[j * p + k];
        // The test is written negated so that a NaN pivot also fails. For p = 2 and r12 = 0.6, l10
        // = 0.6 and the second pivot is 1 - 0.36 = 0.64, which passes. With r12 = 1 that pivot is
        // 0, so the function returns 1, the second variable.
        if (!(pivot > 1e-12L))
            return j;
        const Extended root = std::sqrt(pivot);
        l[j * p + j] = root;
        for (std::size_t i = j + 1; i < p; ++i) {
            Extended v = r[i * p + j];
            for (std::size_t k = 0; k < j; ++k)
                v -= l[i * p + k] * l[j * p + k];
            l[i * p + j] = v / root;
        }
    }
    return p;
}

// Row i + 1 must belong to header name i. All checks on one row are made field by field, left to
// right, so the first bad field is the one reported.
std::variant<ControlSample, ControlError> ReadSummary(const std::vector<TextRow>& rows, char mark)
{
    ControlSample sample;
    sample.shape = SampleShape::Summary;
    if (auto error = ReadNames(rows.front(), SummaryColumns, sample.names))
        return *error;
    const std::size_t p = sample.names.size();
    const std::size_t length = SummaryColumns + p;
    sample.means.resize(p);
    sample.sds.resize(p);
    sample.correlations.resize(p * p);
    FigureReader figures(mark);
    ControlError error;
    for (std::size_t i = 0; i < p; ++i) {
        // Fewer rows than variables: the error points one line past the last row, where the
        // missing row would be.
        if (i + 1 >= rows.size())
            return Error(ControlProblem::MissingRow, rows.back().line + 1, 0, sample.names[i]);
        const TextRow& row = rows[i + 1];
        if (auto tooLong = CheckRowLength(row, length))
            return *tooLong;
        const std::string name = Trim(FieldOrEmpty(row, 0));
        if (name.empty())
            return Error(ControlProblem::EmptyCell, row.line, 1, "variabile");
        if (!SameName(name, sample.names[i]))
            return Error(ControlProblem::NameMismatch, row.line, 1,
                         "la riga è della variabile \"" + name + "\", ma qui l'intestazione attende \""
                             + sample.names[i] + "\"");
        double n = 0;
        if (!figures.Read(FieldOrEmpty(row, 1), row.line, 1, "n", n, error))
            return error;
        // Whole-ness is tested before the bound, and the bound is tested before the cast to long
        // long. For example "20.5" is refused here, and "3e9" is refused as too large.
        if (n != std::floor(n))
            return Error(ControlProblem::SampleSizeNotWhole, row.line, 2, Trim(FieldOrEmpty(row, 1)));
        if (n > 2147483647.0)
            return Error(ControlProblem::SampleSizeTooLarge, row.line, 2, Trim(FieldOrEmpty(row, 1)));
        // The first row fixes n. Because that n is at least 3, a later row with n below 3
        // necessarily differs from it and is reported as SampleSizeDiffers.
        if (i == 0) {
            if (n < 3)
                return Error(ControlProblem::FewerThanThree, row.line, 2, Trim(FieldOrEmpty(row, 1)));
            sample.n = static_cast<long long>(n);
        } else if (static_cast<long long>(n) != sample.n || n < 3) {
            return Error(ControlProblem::SampleSizeDiffers, row.line, 2,
                         Trim(FieldOrEmpty(row, 1)) + ", nella prima riga " + text::FormatInteger(sample.n));
        }
        if (!figures.Read(FieldOrEmpty(row, 2), row.line, 2, sample.names[i], sample.means[i], error))
            return error;
        if (!figures.Read(FieldOrEmpty(row, 3), row.line, 3, sample.names[i], sample.sds[i], error))
            return error;
        // The negated comparison refuses 0, negative SDs and NaN alike.
        if (!(sample.sds[i] > 0))
            return Error(ControlProblem::SdNotPositive, row.line, 4, sample.names[i]);
        // Row i of the correlation matrix comes from fields 4..4+p-1 and is stored at
        // correlations[i*p + j].
        for (std::size_t j = 0; j < p; ++j) {
            const std::size_t field = SummaryColumns + j;
            const std::string pair = sample.names[i] + ", " + sample.names[j];
            double& r = sample.correlations[i * p + j];
            if (!figures.Read(FieldOrEmpty(row, field), row.line, field, "r(" + pair + ")", r, error))
                return error;
            const int column = static_cast<int>(field + 1);
            // The diagonal must be exactly 1, not merely close to it.
            if (i == j && r != 1)
                return Error(ControlProblem::DiagonalNotOne, row.line, column, sample.names[i]);
            // The negated range test refuses NaN as well as values outside [-1, 1].
            if (!(r >= -1 && r <= 1))
                return Error(ControlProblem::CorrelationOutOfRange, row.line, column, pair);
            // Symmetry is checked only against rows already read (j < i), and it compares the
            // doubles exactly. So "0.5" and "0.50" agree, but "0.5" and "0.5000001" do not; the
            // error also cites the line of the earlier row.
            if (j < i && r != sample.correlations[j * p + i])
                return Error(ControlProblem::NotSymmetric, row.line, column,
                             "r(" + pair + ") differisce da r(" + sample.names[j] + ", " + sample.names[i]
                                 + ") alla riga " + text::FormatInteger(rows[j + 1].line));
        }
    }
    // Any row beyond the p variable rows is refused, reported at the first such row.
    if (rows.size() > p + 1)
        return Error(ControlProblem::ExtraRow, rows[p + 1].line, 0, text::FormatInteger(static_cast<long long>(p)));
    // Definiteness is tested only once every entry has passed its own checks. The error names the
    // line of the first variable whose pivot fails.
    if (const std::size_t j = FirstNonPositivePivot(sample.correlations, p); j < p)
        return Error(ControlProblem::NotPositiveDefinite, rows[j + 1].line, 0, sample.names[j]);
    return sample;
}

std::string ShortestText(double value, char mark)
{
    std::array<char, 64> buffer{};
    // std::to_chars without a format gives the shortest text that reads back to the same double;
    // 64 characters hold any such text.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string out(buffer.data(), result.ptr);
    // The mark is swapped only after formatting, since to_chars always writes '.'.
    if (mark == ',')
        std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

} // namespace

std::size_t ControlSample::Find(const std::string& name) const
{
    // Lookup ignores case through SameName; when no name matches, the result is names.size().
    for (std::size_t j = 0; j < names.size(); ++j)
        if (SameName(names[j], name))
            return j;
    return names.size();
}

SampleShape ShapeOf(const std::vector<std::string>& header)
{
    // All four fixed fields must match, each in either language independently; fewer than four
    // header fields means Raw. For example "Variable,N,media,SD,a" is a Summary header.
    return header.size() >= SummaryColumns && IsAnyOf(header[0], {"variable", "variabile"})
                   && IsAnyOf(header[1], {"n"}) && IsAnyOf(header[2], {"mean", "media"})
                   && IsAnyOf(header[3], {"sd", "ds"})
               ? SampleShape::Summary
               : SampleShape::Raw;
}

std::variant<ControlSample, ControlError> ReadControlSample(const std::vector<TextRow>& rows, char decimalMark)
{
    if (rows.empty())
        return Error(ControlProblem::NoHeader, 1, 0);
    return ShapeOf(rows.front().fields) == SampleShape::Summary ? ReadSummary(rows, decimalMark)
                                                                 : ReadRaw(rows, decimalMark);
}

// The header's fixed fields are always written in English. Line numbers run from 1 for the header
// to p + 1 for the last variable, as if the table were a file.
std::vector<TextRow> SummaryTable(const ControlSample& sample, char mark)
{
    const std::size_t p = sample.Variables();
    std::vector<TextRow> rows(p + 1);
    rows[0].line = 1;
    rows[0].fields = {"variable", "n", "mean", "sd"};
    rows[0].fields.insert(rows[0].fields.end(), sample.names.begin(), sample.names.end());
    for (std::size_t i = 0; i < p; ++i) {
        TextRow& row = rows[i + 1];
        row.line = static_cast<long long>(i + 2);
        row.fields = {sample.names[i], text::FormatInteger(sample.n), ShortestText(sample.means[i], mark),
                      ShortestText(sample.sds[i], mark)};
        for (std::size_t j = 0; j < p; ++j)
            row.fields.push_back(ShortestText(sample.Correlation(i, j), mark));
    }
    return rows;
}

std::string ErrorText(const ControlError& error)
{
    // The position reads "riga L" when the error concerns the whole line (field 0), and "riga L,
    // campo F" otherwise.
    std::string where = "riga " + text::FormatInteger(error.line);
    if (error.field > 0)
        where += ", campo " + text::FormatInteger(error.field);
    const std::string& d = error.detail;
    std::string what;
    switch (error.problem) {
    case ControlProblem::NoHeader:
        what = "il file non contiene righe: servono un'intestazione con i nomi delle variabili e i dati dei controlli";
        break;
    case ControlProblem::NoVariables:
        what = "l'intestazione non nomina alcuna variabile";
        break;
    case ControlProblem::EmptyName:
        what = "un campo dell'intestazione è senza nome";
        break;
    case ControlProblem::DuplicateName:
        what = "il nome \"" + d + "\" compare due volte nell'intestazione";
        break;
    case ControlProblem::NoControls:
        what = "nessuna riga di dati dopo l'intestazione";
        break;
    case ControlProblem::FewerThanThree:
        what = "servono almeno 3 soggetti di controllo (il file ne ha " + d + ")";
        break;
    case ControlProblem::EmptyCell:
        what = "cella vuota" + OfVariable(d);
        break;
    case ControlProblem::NotANumber:
        what = d + " non è un numero";
        break;
    case ControlProblem::OtherMark:
        what = d;
        break;
    case ControlProblem::OutOfRange:
        what = d + " è fuori dall'intervallo dei numeri rappresentabili";
        break;
    case ControlProblem::ExtraField:
        what = "campo in più: la riga ha " + d;
        break;
    case ControlProblem::SampleSizeNotWhole:
        what = "n deve essere un numero intero (è \"" + d + "\")";
        break;
    case ControlProblem::SampleSizeTooLarge:
        what = "n è troppo grande (\"" + d + "\"; al più 2147483647)";
        break;
    case ControlProblem::SampleSizeDiffers:
        what = "n deve essere lo stesso in ogni riga (qui " + d + ")";
        break;
    case ControlProblem::SdNotPositive:
        what = "la deviazione standard di " + d + " deve essere maggiore di 0";
        break;
    case ControlProblem::NameMismatch:
        what = d + " (una riga per variabile, nell'ordine dell'intestazione)";
        break;
    case ControlProblem::MissingRow:
        what = "manca la riga della variabile " + d + " (una riga per variabile, nell'ordine dell'intestazione)";
        break;
    case ControlProblem::ExtraRow:
        what = "riga in più: il riepilogo ha una riga per ciascuna delle " + d + " variabili";
        break;
    case ControlProblem::DiagonalNotOne:
        what = "la correlazione di " + d + " con sé stessa deve essere 1";
        break;
    case ControlProblem::CorrelationOutOfRange:
        what = "la correlazione r(" + d + ") deve essere compresa tra -1 e 1";
        break;
    case ControlProblem::NotSymmetric:
        what = "la matrice di correlazione non è simmetrica: " + d;
        break;
    case ControlProblem::NotPositiveDefinite:
        what = "la matrice di correlazione non è definita positiva (o lo è appena, entro gli arrotondamenti): "
               "nessun campione di punteggi la darebbe; la riga di " + d
               + " dipende dalle precedenti";
        break;
    }
    return where + ": " + what + ".";
}

} // namespace normative
