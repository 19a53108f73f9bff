/*
 * Reads nalf_it-power's arguments into Options. --help or -h sets the help flag. Each option
 * listed in Names stores its value in options.fields under its CSV column name, and any other
 * argument is the single FILE. A value follows either '=' or the option as the next argument. The
 * first problem ends parsing and returns an Italian message, and an empty return means success. A
 * scenario given by options together with a FILE is refused, so a run reads one of the two, never
 * both. UsageText hands out the help text kept here.
 */
#include "power/power_options.h"

#include "command/command_io.h"

namespace power {
namespace {

// --option -> column
struct Name {
    std::string_view option;
    const char* column;
};
// Options map to the input's column names, so a scenario from the command line reaches
// ReadQuestion with the same keys as a CSV row.
constexpr Name Names[] = {{"--test", "test"},   {"--effect-x", "effect_x"},         {"--effect-y", "effect_y"},
                          {"--r", "r"},         {"--n", "n"},                       {"--target-power", "target_power"},
                          {"--alpha", "alpha"}, {"--tails", "tails"},               {"--case", "case"}};

// The help text, in Italian, is returned as it stands by UsageText.
constexpr std::string_view Usage =
    "Uso: nalf_it-power [FILE]\n"
    "     nalf_it-power --test T --effect-x D1 [--effect-y D2 --r R]\n"
    "                   (--n N | --target-power P) [--alpha A] [--tails 1|2]\n"
    "                   [--case random|fixed]\n"
    "\n"
    "Pianifica uno studio di un singolo caso confrontato con n controlli: quanto e'\n"
    "probabile che il test riconosca un deficit o una dissociazione di una data\n"
    "grandezza (la potenza), e quanti controlli servono per una potenza voluta.\n"
    "Ogni risposta e' calcolata esattamente (nessuna simulazione): la stessa a ogni\n"
    "esecuzione.\n"
    "\n"
    "Il modello: i controlli sono n estrazioni da una popolazione normale (per due\n"
    "test, normale bivariata con correlazione r); l'effetto del caso su ciascun test\n"
    "e' dato in deviazioni standard della popolazione (effect_x per X, effect_y per\n"
    "Y; negativo per un deficit). Due modelli del caso:\n"
    "  random (predefinito): il caso e' una persona qualunque della popolazione,\n"
    "    spostata dell'effetto: i suoi punteggi variano come quelli dei controlli.\n"
    "    Anche con infiniti controlli la potenza resta sotto 1.\n"
    "  fixed: i punteggi del caso sono esattamente le medie spostate dell'effetto.\n"
    "    Con molti controlli il test diventa una certezza: potenza verso 1 se\n"
    "    l'effetto supera il valore critico, verso 0 se resta sotto.\n"
    "\n"
    "I test:\n"
    "  deficit: il caso contro i controlli su un test, t = (x - media) /\n"
    "    (s * sqrt((n+1)/n)) con n-1 gradi di liberta' (come --estimates di\n"
    "    nalf_it-batch). Una coda (predefinita): dalla parte dell'effetto, la coda\n"
    "    bassa per un deficit.\n"
    "  difference: il test della discrepanza del foglio di lavoro tra i punteggi\n"
    "    standardizzati di X e Y (lo stesso t, la stessa p). Due code (predefinite);\n"
    "    una coda: dalla parte di effect_x - effect_y, la bassa quando sono uguali.\n"
    "\n"
    "Per ogni scenario: la potenza a n controlli (--n), oppure il piu' piccolo n da\n"
    "3 a 100000 la cui potenza arriva a --target-power; e sempre il limite della\n"
    "potenza al crescere di n, la potenza con infiniti controlli. Se nessun n\n"
    "raggiunge l'obiettivo, n e power restano vuoti e error dice perche' (e' una\n"
    "risposta, non un rifiuto): il modello del caso, il limite e, per il caso\n"
    "random, il n con cui il caso fixed raggiunge l'obiettivo, se lo raggiunge.\n"
    "\n"
    "Ingresso (FILE, o lo standard input se FILE manca o e' '-'): un CSV con una\n"
    "riga di intestazione che nomina le colonne, in qualsiasi ordine, ciascuna una\n"
    "volta:\n"
    "  test, effect_x, effect_y, r, n, target_power, alpha (0.05), tails,\n"
    "  case (random)\n"
    "Separatori e separatore decimale come li legge nalf_it-batch (virgola, punto e\n"
    "virgola o tabulazione; punto o virgola decimale, uno per file). Una cella vuota\n"
    "vale come la colonna assente: il valore predefinito. Una colonna sconosciuta o\n"
    "ripetuta nell'intestazione fa rifiutare ogni riga, con un messaggio che la\n"
    "nomina. Un numero dato a un'opzione puo' avere il punto o la virgola: --r 0,6.\n"
    "\n"
    "Uscita: un CSV con l'intestazione\n"
    "  line,test,effect_x,effect_y,r,alpha,tails,case,n,power,limit,error\n"
    "numeri nella forma esatta piu' breve, col punto; alla maniera italiana (punto e\n"
    "virgola, virgola decimale) quando l'ingresso e' scritto cosi'. Una riga che non\n"
    "si puo' calcolare e' rifiutata con un messaggio che nomina il campo; le altre\n"
    "sono calcolate lo stesso. Quando lo standard error e' un terminale e l'ingresso\n"
    "e l'uscita non lo sono, un file che richiede piu' di due secondi mostra il suo\n"
    "avanzamento: gli scenari elaborati, su circa quanti, e il tempo residuo.\n"
    "\n"
    "Stato d'uscita: 0 tutto calcolato, 1 qualche riga rifiutata, 2 errore d'uso o\n"
    "di lettura o scrittura.\n";

// The match is exact: "--r" matches, but "--R" and "--rho" do not. On a match column points at a
// string literal, so the pointer stays valid after the call.
bool TakesValue(std::string_view option, const char*& column)
{
    for (const Name& name : Names)
        if (name.option == option) {
            column = name.column;
            return true;
        }
    return false;
}

}  // namespace

std::string ParseOptions(const std::vector<std::string_view>& args, Options& options)
{
    bool fileGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        // Only arguments longer than two characters that begin with "--" are options. "-"
        // (standard input), "--" and any single-dash argument other than -h are taken as FILE.
        if (arg.size() > 2 && arg.substr(0, 2) == "--") {
            // Without '=', equals is npos and substr keeps the whole argument as the option's
            // name. "--n=20" gives option "--n" and value "20"; "--n=" gives an empty value.
            const std::size_t equals = arg.find('=');
            const std::string_view option = arg.substr(0, equals);
            const char* column = nullptr;
            if (!TakesValue(option, column))
                return "opzione sconosciuta " + command::Quoted(option) + " (vedi --help)";
            std::string_view value;
            if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
            } else {
                if (i + 1 >= args.size())
                    return "all'opzione " + command::Quoted(option) + " manca il valore (vedi --help)";
                // The next argument is taken as the value even when it begins with '-', so
                // "--effect-x -1.5" works.
                value = args[++i];
            }
            // Fields are keyed by column, so the same option given twice is refused, whether
            // written with '=' or not.
            if (options.fields.count(column))
                return "opzione " + command::Quoted(option) + " data due volte";
            // The value is copied because the string_view points into the caller's arguments.
            options.fields[column] = std::string(value);
            continue;
        }
        // A second FILE is refused at once, before any later option is read.
        if (fileGiven)
            return "argomento in piu' " + command::Quoted(arg) + ": al massimo un FILE (vedi --help)";
        fileGiven = true;
        options.file = std::string(arg);
    }
    // This is checked after the loop, so the order in which FILE and the options appear does not
    // matter.
    if (fileGiven && !options.fields.empty())
        return "uno scenario dalle opzioni oppure un FILE, non entrambi (vedi --help)";
    // --help does not stop parsing: "--help --bogus" still returns the error for "--bogus".
    return {};
}

std::string_view UsageText() { return Usage; }

}  // namespace power
