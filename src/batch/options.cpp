/*
 * Reads the batch command's arguments into Options and assembles the --help text. ParseOptions
 * walks the arguments once: words that are not options become the single FILE, flags set booleans,
 * analysis options add to the analysis set, and value options (the ValueOptions table, then the
 * analyses' SettingOptions) parse their values and record their names in options.given. Once every
 * argument is read, and unless --help was asked for, ResolveControls and then CheckCombination
 * refuse options that do not go together. The usage text is built once from fixed pieces and the
 * analyses' table, with the CSV header line put in place of a marker.
 */
#include "batch/options.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "batch/analyses.h"
#include "batch/batch_output.h"
#include "batch/control_options.h"
#include "command/command_io.h"
#include "text/number_format.h"

namespace batch {
namespace {

// BuildUsage replaces the @HEADER@ marker below with the CSV header line of the test alone, so the
// marker must stay in this text.
constexpr std::string_view UsageStart =
    "Uso: nalf_it-batch [--report] [--jobs N] [--decimal M] [--id-column C]\n"
    "                   [--output-decimal M] [FILE]\n"
    "     nalf_it-batch [--estimates] [--bayes [--prior P]] [--level L]\n"
    "                   [--verdict [--alpha A] [--higher-worse T]] [FILE]\n"
    "     nalf_it-batch --controls CONTROLLI --task X [--task Y] [--covariate C]...\n"
    "                   [--id-column NOME] [altre opzioni] [FILE]\n"
    "Calcola il test della discrepanza del foglio di lavoro su ogni caso di FILE,\n"
    "o dello standard input se FILE manca o e' '-'; con --controls confronta ogni\n"
    "paziente di FILE con il campione di controllo di CONTROLLI (sotto).\n"
    "\n"
    "Ingresso: un caso per riga, otto numeri nell'ordine del foglio di lavoro:\n"
    "media del campione di controllo al test X, sua deviazione standard, media al\n"
    "test Y, sua deviazione standard, correlazione tra X e Y nel campione di\n"
    "controllo, numerosita' del campione, punteggio del soggetto al test X,\n"
    "punteggio al test Y. I campi sono separati da virgole, punti e virgola o\n"
    "tabulazioni (decide il primo di essi nella prima riga) e possono stare tra\n"
    "virgolette doppie: il CSV di un foglio di calcolo salvato con le impostazioni\n"
    "inglesi o italiane. La prima riga e' un'intestazione quando nessuno dei suoi\n"
    "campi e' un numero e uno contiene una lettera. Le righe finiscono con LF, CR LF\n"
    "o CR da solo. Le righe vuote, e quelle di soli separatori e spazi (righe vuote\n"
    "del foglio), sono saltate; i campi vuoti dopo l'ultima colonna sono ignorati.\n"
    "Ogni riga e' letta come UTF-8 se e' UTF-8 valido, altrimenti come\n"
    "Windows-1252; un file che comincia con il segno d'ordine dei byte UTF-16 e'\n"
    "letto come UTF-16. Il file di un foglio di calcolo (.xlsx, .ods, .xls) e'\n"
    "rifiutato: salvare prima il foglio come CSV.\n"
    "\n"
    "Separatore decimale: un numero puo' essere scritto con il punto o con la\n"
    "virgola (45.3 o 45,3; in un file separato da virgole la virgola solo tra\n"
    "virgolette, \"45,3\"). Il primo numero che ne mostra uno lo fissa per tutto il\n"
    "file, e un numero successivo con l'altro, o con entrambi (1.250,5), e'\n"
    "rifiutato con un avviso che dice quale separatore usa il file: il separatore\n"
    "delle migliaia non e' mai indovinato, e \"1.250\" in un file con la virgola e'\n"
    "rifiutato, non letto come 1,25.\n"
    "\n"
    "Uscita: un CSV con l'intestazione\n"
    "  @HEADER@\n"
    "dove line e' la riga d'ingresso e i numeri sono nella loro forma esatta piu'\n"
    "breve; un caso rifiutato non ha numeri ma l'avviso del foglio di lavoro, o un\n"
    "avviso che un risultato non sarebbe un numero finito (numeri troppo grandi,\n"
    "deviazioni standard troppo piccole). Quando l'ingresso e' scritto alla\n"
    "maniera italiana (punti e virgola tra i campi, o virgole decimali, come si\n"
    "vede dal primo caso), lo e' anche il CSV: punti e virgola e virgole decimali,\n"
    "ogni numero con decimali tra virgolette doppie (\"2,125\"; \"1,5e-05\"), che\n"
    "l'importazione di Calc con i separatori predefiniti (virgola, punto e virgola\n"
    "e tabulazione), Excel con le impostazioni italiane e read.csv2 di R leggono\n"
    "come numeri; altrimenti virgole e punti, per read.csv di R, Python e le\n"
    "impostazioni inglesi. In entrambi i casi un campo che contiene una virgola,\n"
    "un punto e virgola o una tabulazione sta tra virgolette. Il CSV e i messaggi\n"
    "sono in UTF-8.\n"
    "\n"
    "  --report     scrive invece i referti della finestra dei risultati\n"
    "               (Windows-1252, CR LF, il separatore decimale delle impostazioni\n"
    "               internazionali), uno per caso nell'ordine d'ingresso: il blocco\n"
    "               di un caso rifiutato ne nomina la riga e riporta l'avviso, che\n"
    "               va anche sullo standard error con il numero di riga\n"
    "  --decimal M  il separatore decimale dell'ingresso fin dall'inizio, '.' o\n"
    "               ',': per un file i cui primi numeri sono interi, o per essere\n"
    "               rigorosi\n"
    "  --output-decimal M\n"
    "               la convenzione del CSV qualunque sia quella dell'ingresso: ','\n"
    "               per punti e virgola e virgole decimali, '.' per virgole e\n"
    "               punti; non con --report\n"
    "  --id-column C\n"
    "               la colonna C (da 1 a 9) contiene l'identificativo del caso, gli\n"
    "               otto numeri sono le altre colonne in ordine; il CSV lo copia\n"
    "               dopo line, con il nome del campo d'intestazione (o id);\n"
    "               --report lo mostra come nota\n";

// The general options after the analyses' and their settings'.
constexpr std::string_view UsageGeneral =
    "  --jobs N     calcola i casi su N thread (predefinito: uno per processore);\n"
    "               l'uscita e' la stessa per ogni N\n"
    "  --help       mostra questo testo\n"
    "Il valore di un'opzione puo' anche seguire un segno di uguale: --decimal=,\n"
    "Un numero dato a un'opzione puo' avere il punto o la virgola: --level 0,9.\n"
    "\n";

// Placed after the general options and before the analyses' column descriptions.
constexpr std::string_view UsageCalc =
    "Da Calc con le impostazioni italiane: salvare il foglio come \"Testo CSV\"\n"
    "(qualsiasi separatore di campo, UTF-8 o Windows-1252; una colonna mostrata con\n"
    "i separatori delle migliaia e' salvata con essi, a meno di togliere la spunta\n"
    "a \"Salva il contenuto della cella come mostrato\"), eseguire\n"
    "  nalf_it-batch casi.csv > risultati.csv\n"
    "e aprire risultati.csv in Calc: la sua finestra di importazione, cosi' come si\n"
    "presenta, legge ogni numero come numero.\n"
    "\n";

// Closes the text, after the analyses' column descriptions.
constexpr std::string_view UsageEnd =
    "Quando lo standard error e' un terminale e l'ingresso e l'uscita non lo sono,\n"
    "un'esecuzione che dura piu' di due secondi mostra il suo avanzamento sullo\n"
    "standard error: i casi elaborati, su circa quanti (stimati dai byte letti,\n"
    "quando FILE o lo standard input rediretto e' un file regolare), i casi al\n"
    "secondo e il tempo residuo. NALF_BATCH_PROGRESS_AFTER_MS, se impostata,\n"
    "sostituisce i due secondi.\n"
    "\n"
    "Stato d'uscita: 0 quando ogni caso e' stato calcolato, 1 quando qualche caso\n"
    "e' stato rifiutato, 2 per un errore d'uso, un ingresso illeggibile, il file\n"
    "di un foglio di calcolo o un file dei controlli rifiutato.\n";

// The value of a whole-number option: from 1 to `most`; `what` names it in
// the message (e.g. "un numero intero").
template <typename Whole>
std::string ParseWhole(std::string_view option, std::string_view text, Whole most, const char* what,
                       Whole& result)
{
    // from_chars must take the whole text: "12x" stops at 'x' and is refused, and a value too
    // large for Whole gives an error code. With MaxJobs, "--jobs 300" fails the range check and
    // the message reads "un numero intero da 1 a 256".
    Whole value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > most)
        return "valore di " + std::string(option) + " non valido " + command::Quoted(text) + ": " + what
               + " da 1 a " + text::FormatInteger(most) + " (vedi --help)";
    // result is written only on success, so a refused value leaves the field as it was.
    result = value;
    return {};
}

// The value of --decimal and --output-decimal: a point or a comma.
std::string ParseMark(std::string_view option, std::string_view text, char& mark)
{
    // Exactly one character: "..", "dot" or an empty value are refused, which also makes front()
    // below read a real character.
    if (text != "." && text != ",")
        return "valore di " + std::string(option) + " non valido " + command::Quoted(text)
               + ": '.' (il punto) o ',' (la virgola) (vedi --help)";
    mark = text.front();
    return {};
}

// Usage errors that lie in how options go together.
std::string CheckCombination(const Options& options)
{
    // With --report, the first analysis in table order that was asked for but has no report form
    // is refused, and its option is named.
    for (const Analysis& analysis : Analyses())
        if (options.report && !analysis.inReport && options.analyses.Has(analysis.id))
            return "l'opzione '" + std::string(analysis.option) + "' va con il CSV, non con '--report' (vedi --help)";
    // An option that sets no analysis asked for would be ignored without a word.
    for (const std::string_view given : options.given) {
        // takers collects the options of every analysis whose settings list this value option. A
        // general option such as --jobs is listed by no analysis, so takers stays empty and it
        // passes. For example, a setting listed only by the --bayes analysis, given without
        // --bayes, is refused with "richiede '--bayes'".
        std::string takers;
        bool taken = false;
        for (const Analysis& analysis : Analyses()) {
            if (std::find(analysis.settings.begin(), analysis.settings.end(), given) == analysis.settings.end())
                continue;
            taken = taken || options.analyses.Has(analysis.id);
            // An analysis without an option still counts towards taken but cannot be named in the
            // message.
            if (!analysis.option.empty())
                takers += (takers.empty() ? "'" : " o '") + std::string(analysis.option) + "'";
        }
        if (!takers.empty() && !taken)
            return "l'opzione '" + std::string(given) + "' richiede " + takers + " (vedi --help)";
    }
    // '\0' means --output-decimal was not given.
    if (options.outputDecimal != '\0' && options.report)
        return "l'opzione '--output-decimal' va con il CSV, non con '--report' (vedi --help)";
    return {};
}

// An option that takes a value, written "--name VALUE" or "--name=VALUE".
struct ValueOption {
    // Matched exactly or as the prefix of "name=".
    std::string_view name;  // with its dashes
    // Writes into Options and returns the usage error, or an empty string.
    std::string (*parse)(std::string_view value, Options& options);
};

// Each name is matched whole or followed by '=', so "--decimal" never matches "--output-decimal".
const ValueOption ValueOptions[] = {
    {"--jobs",
     [](std::string_view v, Options& o) { return ParseWhole("--jobs", v, MaxJobs, "un numero intero", o.jobs); }},
    {"--decimal", [](std::string_view v, Options& o) { return ParseMark("--decimal", v, o.decimal); }},
    {"--output-decimal",
     [](std::string_view v, Options& o) { return ParseMark("--output-decimal", v, o.outputDecimal); }},
    // A column number, or with --controls a name of the header's.
    {"--id-column",
     [](std::string_view v, Options& o) {
         // --id-column itself never refuses: the text and the reason it is not a column number are
         // both kept. With --controls the value may be a header name instead, and ResolveControls,
         // which runs after every argument is read, settles which applies.
         o.idColumnName = v;
         o.idColumnError = ParseWhole("--id-column", v, MaxIdColumn, "un numero di colonna", o.idColumn);
         return std::string();
     }},
    {"--controls", [](std::string_view v, Options& o) { o.controls = v; return std::string(); }},
    {"--task", [](std::string_view v, Options& o) { o.tasks.emplace_back(v); return std::string(); }},
    {"--covariate", [](std::string_view v, Options& o) { o.covariates.emplace_back(v); return std::string(); }},
};

// When args[i] is the value option `name`, its value (moving i past a
// separate one), or nothing with `missing` set when none follows.
std::optional<std::string_view> ValueOf(const std::vector<std::string_view>& args, std::size_t& i,
                                        std::string_view name, bool& missing)
{
    // With "--jobs=4" the value is "4". "--jobs=" gives an empty value, which the parser then
    // refuses. "--jobsx" matches neither form and falls through as an unknown option.
    const std::string_view arg = args[i];
    missing = false;
    if (arg == name) {
        if (i + 1 < args.size())
            return args[++i];
        // Only when the name is the last argument.
        missing = true;
        return std::nullopt;
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=')
        return arg.substr(name.size() + 1);
    return std::nullopt;
}

// When args[i] is one of the value options (the general ones, or those that
// set the analyses), reads its value and sets `error` to the usage error, if
// any; false when it is none of them.
bool TakeValueOption(const std::vector<std::string_view>& args, std::size_t& i, Options& options,
                     std::string& error)
{
    // take returns false when the name does not match. Otherwise it sets error to the
    // missing-value message or to the parser's result. It records the table's own name (a view of
    // a literal, not of the argument) in given, so a repeated option appears there twice.
    const auto take = [&](std::string_view name, const auto& parse) {
        bool missing = false;
        const std::optional<std::string_view> value = ValueOf(args, i, name, missing);
        if (!value && !missing)
            return false;
        error = missing ? "all'opzione '" + std::string(name) + "' manca il valore (vedi --help)" : parse(*value);
        options.given.push_back(name);
        return true;
    };
    // The general value options are tried before the analyses' settings; the first match wins.
    for (const ValueOption& option : ValueOptions)
        if (take(option.name, [&](std::string_view v) { return option.parse(v, options); }))
            return true;
    for (const SettingOption& option : SettingOptions())
        if (take(option.name, [&](std::string_view v) { return option.parse(v, options.settings); }))
            return true;
    return false;
}

// When arg is an analysis's option, asks for that analysis.
bool TakeAnalysisOption(std::string_view arg, Options& options)
{
    for (const Analysis& analysis : Analyses()) {
        // Entries with an empty option never match an argument.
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
    // The pieces go in this order: the start, each analysis's option help, each setting's help,
    // the general options, the Calc note, each non-empty column description followed by a newline,
    // and the end.
    std::string usage(UsageStart);
    const std::string marker = "@HEADER@";
    command::CsvStyle plain;
    // The header of a plain CSV style with only the test, so --help shows the same columns
    // whatever options are given.
    std::string header = CsvHeaderLine(plain, {AnalysisId::Test});
    // Drops the header line's last character before it is put inside the text.
    header.pop_back();
    usage.replace(usage.find(marker), marker.size(), header);
    for (const Analysis& analysis : Analyses())
        usage += analysis.optionHelp;
    for (const SettingOption& option : SettingOptions())
        usage += option.help;
    usage += UsageGeneral;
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
        // A word that does not start with '-', or a lone "-" (standard input), is FILE. After "--"
        // every word is, so "-- -x" names a file called -x.
        if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
            if (haveFile)
                return "argomento in piu' " + command::Quoted(arg) + ": al massimo un FILE (vedi --help)";
            options.file = arg;
            haveFile = true;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Also reached as -h.
            options.help = true;
        } else if (arg == "--report") {
            options.report = true;
        } else if (TakeAnalysisOption(arg, options)) {
        } else if (TakeValueOption(args, i, options, error)) {
            // Parsing stops at the first value option whose value is refused.
            if (!error.empty())
                return error;
        } else {
            return "opzione sconosciuta " + command::Quoted(arg) + " (vedi --help)";
        }
    }
    // --help skips the checks that follow, so contradictory options still show the help. Errors
    // met during the walk, such as an unknown option, are still returned first.
    if (options.help)
        return {};
    // The controls are resolved before the combinations are checked, and the first error found is
    // the one reported.
    if (std::string error = ResolveControls(options); !error.empty())
        return error;
    return CheckCombination(options);
}

std::string_view UsageText()
{
    // Built on the first call and kept for the program's life; C++11 makes this initialisation
    // happen once even with concurrent callers.
    static const std::string usage = BuildUsage();
    return usage;
}

} // namespace batch
