#include "batch/options.h"

#include <algorithm>
#include <charconv>

#include "batch/analyses.h"
#include "batch/batch_output.h"
#include "batch/command_io.h"
#include "batch/control_options.h"
#include "text/number_format.h"

namespace batch {
namespace {

constexpr std::string_view UsageStart =
    "Usage: nalf_it-batch [--report] [--jobs N] [--decimal M] [--id-column C]\n"
    "                     [--output-decimal M] [FILE]\n"
    "       nalf_it-batch --estimates [--level L] [other options] [FILE]\n"
    "       nalf_it-batch [--estimates] [--bayes [--prior P]] [--level L]\n"
    "                     [--verdict [--alpha A] [--higher-worse T]] [FILE]\n"
    "       nalf_it-batch --controls CONTROLS --task X [--task Y] [--covariate C]...\n"
    "                     [--id-column NAME] [other options] [FILE]\n"
    "Runs the discrepancy test on every case of FILE, or of standard input when\n"
    "FILE is absent or '-'; with --controls, compares every patient of FILE with\n"
    "the control sample of CONTROLS (below).\n"
    "\n"
    "Input: one case per line, eight figures in the worksheet's order: control\n"
    "mean X, control SD X, control mean Y, control SD Y, correlation, sample size,\n"
    "patient's score X, patient's score Y. Fields are separated by commas,\n"
    "semicolons or tabs (the first of them in the first line decides) and may be\n"
    "quoted with double quotes: a spreadsheet's CSV as saved under English or\n"
    "Italian settings. A first line is a header when none of its fields is a\n"
    "number and one holds a letter. Lines end with LF, CR LF or CR alone. Empty\n"
    "lines, and lines of nothing but separators and blanks (empty sheet rows),\n"
    "are skipped; empty fields after the last column are ignored. Each line is\n"
    "read as UTF-8 when it is valid UTF-8, otherwise as Windows-1252; a file that\n"
    "starts with a UTF-16 byte-order mark is read as UTF-16. A spreadsheet's own\n"
    "file (.xlsx, .ods, .xls) is refused: save the sheet as CSV first.\n"
    "\n"
    "Decimal mark: a figure may be written with the point or the comma (45.3 or\n"
    "45,3; in a comma-separated file the comma only inside quotes, \"45,3\"). The\n"
    "first figure that shows one fixes it for the whole file, and a later figure\n"
    "with the other mark, or with both (1.250,5), is refused with a warning that\n"
    "says which mark the file uses: a thousands separator is never guessed, so\n"
    "\"1.250\" in a comma file is refused, not read as 1.25.\n"
    "\n"
    "Output: CSV with the header\n"
    "  @HEADER@\n"
    "where line is the input line, numbers are in their shortest exact form and a\n"
    "refused case has no numbers but the worksheet's warning, or a warning that a\n"
    "result would not be a finite number (figures too large, SDs too small). When\n"
    "the input is written the Italian way (semicolons between the fields, or\n"
    "decimal commas, as seen by its first case), the CSV is too: semicolons and\n"
    "decimal commas, each figure with decimals in double quotes (\"2,125\";\n"
    "\"1,5e-05\"), which Calc's import with its default separators (comma,\n"
    "semicolon and tab), Excel under Italian settings and R's read.csv2 read as\n"
    "numbers; otherwise commas and points, for R's read.csv, Python and English\n"
    "settings. Either way a field holding a comma, a semicolon or a tab is\n"
    "quoted. The CSV and the messages are UTF-8.\n"
    "\n"
    "  --report     write the results window's reports instead (Windows-1252,\n"
    "               CR LF, the decimal separator of the regional settings), one\n"
    "               block per case in input order: a refused case's block names\n"
    "               its line and gives the warning, which also goes to standard\n"
    "               error with the line number\n"
    "  --decimal M  the input's decimal mark from the start, '.' or ',': for a file\n"
    "               whose first figures are whole numbers, or to be strict\n"
    "  --output-decimal M\n"
    "               the CSV's convention whatever the input's: ',' for semicolons\n"
    "               and decimal commas, '.' for commas and points; not with\n"
    "               --report\n"
    "  --id-column C\n"
    "               column C (1 to 9) holds the case's identifier, the eight\n"
    "               figures are the other columns in order; the CSV copies it\n"
    "               after line, named by the header's field (or id); --report\n"
    "               shows it as the note\n";

// The options that set the analyses, then the general ones.
constexpr std::string_view UsageSettings =
    "  --prior P    its prior: calibrated (the default; at least 4 controls) or\n"
    "               standard; only with --bayes\n"
    "  --level L    the level of those intervals, a number with a point strictly\n"
    "               between 0 and 1 (default 0.95); only with --estimates or\n"
    "               --bayes\n"
    "  --alpha A    the verdict's significance level, a number with a point\n"
    "               strictly between 0 and 1 (default 0.05); only with --verdict\n"
    "  --higher-worse T\n"
    "               for the verdict, higher scores are the worse on task X, Y or\n"
    "               both (XY): tasks scored as errors or times (by default lower\n"
    "               scores are the worse); only with --verdict\n"
    "  --jobs N     evaluate the cases on N threads (default: one per processor);\n"
    "               the output is the same for every N\n"
    "  --help       show this text\n"
    "An option's value may also follow an equals sign: --decimal=,\n"
    "\n";

constexpr std::string_view UsageCalc =
    "From Calc under Italian settings: save the sheet as \"Testo CSV\" (any field\n"
    "separator, UTF-8 or Windows-1252; a column shown with thousands separators\n"
    "is saved with them unless \"Save cell content as shown\" is unticked), run\n"
    "  nalf_it-batch casi.csv > risultati.csv\n"
    "and open risultati.csv in Calc: its Text Import dialog as it comes reads\n"
    "every figure as a number.\n"
"\n";

constexpr std::string_view UsageEnd =
    "When standard error is a terminal and the input and output are not, a run\n"
    "that lasts more than two seconds shows its progress on standard error: cases\n"
    "done, of about how many (estimated from the bytes read, when FILE or the\n"
    "redirected standard input is a regular file), cases per second, time left.\n"
    "NALF_BATCH_PROGRESS_AFTER_MS, when set, replaces the two seconds.\n"
    "\n"
    "Exit status: 0 when every case was computed, 1 when some case was refused,\n"
    "2 for a usage error, an unreadable input or a spreadsheet file, or a refused\n"
    "control file.\n";

// The value of a whole-number option: from 1 to `most`; `what` names it in
// the message (e.g. "a whole number").
template <typename Whole>
std::string ParseWhole(std::string_view option, std::string_view text, Whole most, const char* what,
                       Whole& result)
{
    Whole value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > most)
        return "invalid " + std::string(option) + " value " + Quoted(text) + ": " + what + " from 1 to "
               + text::FormatInteger(most) + " (see --help)";
    result = value;
    return {};
}

// A number with a point strictly between 0 and 1, read whatever the locale:
// the value of --level and --alpha (`example` shows one in the message).
std::string ParseFraction(std::string_view option, std::string_view text, const char* example, double& value)
{
    double read = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (ec != std::errc() || end != text.data() + text.size() || !(read > 0 && read < 1))
        return "invalid " + std::string(option) + " value " + Quoted(text)
               + ": a number with a point strictly between 0 and 1, such as " + example + " (see --help)";
    value = read;
    return {};
}

// The value of --prior: calibrated or standard.
std::string ParsePrior(std::string_view text, Options& options)
{
    if (text == "calibrated")
        options.settings.prior = stats::BayesPrior::Calibrated;
    else if (text == "standard")
        options.settings.prior = stats::BayesPrior::Standard;
    else
        return "invalid --prior value " + Quoted(text) + ": calibrated or standard (see --help)";
    return {};
}

// The value of --higher-worse: X, Y or XY (either case).
std::string ParseHigherWorse(std::string_view text, Options& options)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (upper != "X" && upper != "Y" && upper != "XY" && upper != "YX")
        return "invalid --higher-worse value " + Quoted(text) + ": X, Y or XY (see --help)";
    options.settings.directions.xHigherIsWorse = upper.find('X') != std::string::npos;
    options.settings.directions.yHigherIsWorse = upper.find('Y') != std::string::npos;
    return {};
}

// The value of --decimal and --output-decimal: a point or a comma.
std::string ParseMark(std::string_view option, std::string_view text, char& mark)
{
    if (text != "." && text != ",")
        return "invalid " + std::string(option) + " value " + Quoted(text)
               + ": '.' (a point) or ',' (a comma) (see --help)";
    mark = text.front();
    return {};
}

// Usage errors that lie in how options go together.
std::string CheckCombination(const Options& options)
{
    for (const Analysis& analysis : Analyses())
        if (options.report && !analysis.inReport && options.analyses.Has(analysis.id))
            return "option '" + std::string(analysis.option) + "' goes with the CSV, not with '--report' (see --help)";
    // An option that sets no analysis asked for would be ignored without a word.
    for (const std::string_view given : options.given) {
        std::string takers;
        bool taken = false;
        for (const Analysis& analysis : Analyses()) {
            if (std::find(analysis.settings.begin(), analysis.settings.end(), given) == analysis.settings.end())
                continue;
            taken = taken || options.analyses.Has(analysis.id);
            if (!analysis.option.empty())
                takers += (takers.empty() ? "'" : " or '") + std::string(analysis.option) + "'";
        }
        if (!takers.empty() && !taken)
            return "option '" + std::string(given) + "' needs " + takers + " (see --help)";
    }
    if (options.outputDecimal != '\0' && options.report)
        return "option '--output-decimal' goes with the CSV, not with '--report' (see --help)";
    return {};
}

// An option that takes a value, written "--name VALUE" or "--name=VALUE".
struct ValueOption {
    std::string_view name;  // with its dashes
    std::string (*parse)(std::string_view value, Options& options);
};

const ValueOption ValueOptions[] = {
    {"--jobs",
     [](std::string_view v, Options& o) { return ParseWhole("--jobs", v, MaxJobs, "a whole number", o.jobs); }},
    {"--level",
     [](std::string_view v, Options& o) { return ParseFraction("--level", v, "0.95", o.settings.level); }},
    {"--prior", ParsePrior},
    {"--alpha",
     [](std::string_view v, Options& o) { return ParseFraction("--alpha", v, "0.05", o.settings.alpha); }},
    {"--higher-worse", ParseHigherWorse},
    {"--decimal", [](std::string_view v, Options& o) { return ParseMark("--decimal", v, o.decimal); }},
    {"--output-decimal",
     [](std::string_view v, Options& o) { return ParseMark("--output-decimal", v, o.outputDecimal); }},
    // A column number, or with --controls a name of the header's.
    {"--id-column",
     [](std::string_view v, Options& o) {
         o.idColumnName = v;
         o.idColumnError = ParseWhole("--id-column", v, MaxIdColumn, "a column number", o.idColumn);
         return std::string();
     }},
    {"--controls", [](std::string_view v, Options& o) { o.controls = v; return std::string(); }},
    {"--task", [](std::string_view v, Options& o) { o.tasks.emplace_back(v); return std::string(); }},
    {"--covariate", [](std::string_view v, Options& o) { o.covariates.emplace_back(v); return std::string(); }},
};

// When args[i] is one of the value options, reads its value (moving i past
// a separate one) and sets `error` to the usage error, if any; false when it
// is none of them.
bool TakeValueOption(const std::vector<std::string_view>& args, std::size_t& i, Options& options,
                     std::string& error)
{
    const std::string_view arg = args[i];
    for (const ValueOption& option : ValueOptions) {
        if (arg == option.name) {
            if (i + 1 == args.size())
                error = "option '" + std::string(option.name) + "' needs a value (see --help)";
            else
                error = option.parse(args[++i], options);
        } else if (arg.size() > option.name.size() && arg.substr(0, option.name.size()) == option.name
                   && arg[option.name.size()] == '=') {
            error = option.parse(arg.substr(option.name.size() + 1), options);
        } else {
            continue;
        }
        options.given.push_back(option.name);
        return true;
    }
    return false;
}

// When arg is an analysis's option, asks for that analysis.
bool TakeAnalysisOption(std::string_view arg, Options& options)
{
    for (const Analysis& analysis : Analyses()) {
        if (!analysis.option.empty() && arg == analysis.option) {
            options.analyses.Add(analysis.id);
            return true;
        }
    }
    return false;
}

// --help: the options of the analyses and the description of their columns
// from the table.
std::string BuildUsage()
{
    std::string usage(UsageStart);
    const std::string marker = "@HEADER@";
    CsvStyle plain;
    std::string header = CsvHeaderLine(plain, {AnalysisId::Test});
    header.pop_back();
    usage.replace(usage.find(marker), marker.size(), header);
    for (const Analysis& analysis : Analyses())
        usage += analysis.optionHelp;
    usage += UsageSettings;
    usage += UsageCalc;
    for (const Analysis& analysis : Analyses())
        if (!analysis.columnsHelp.empty())
            usage.append(analysis.columnsHelp).append("\n");
    usage += UsageEnd;
    return usage;
}

} // namespace

std::string ParseOptions(const std::vector<std::string_view>& args, Options& options)
{
    bool haveFile = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::string error;
        if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
            if (haveFile)
                return "unexpected argument " + Quoted(arg) + ": one FILE at most (see --help)";
            options.file = arg;
            haveFile = true;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--report") {
            options.report = true;
        } else if (TakeAnalysisOption(arg, options)) {
        } else if (TakeValueOption(args, i, options, error)) {
            if (!error.empty())
                return error;
        } else {
            return "unknown option " + Quoted(arg) + " (see --help)";
        }
    }
    if (options.help)
        return {};
    if (std::string error = ResolveControls(options); !error.empty())
        return error;
    return CheckCombination(options);
}

std::string_view UsageText()
{
    static const std::string usage = BuildUsage();
    return usage;
}

} // namespace batch
