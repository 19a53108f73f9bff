/*
 * Keeps one decimal mark for a whole input: Observe fixes it from the first figure that reads as a
 * number with one kind of mark only. ToPoint then checks each figure against that mark and turns
 * its commas into points. ReadOptionNumber uses an undecided mark, so an option value may use
 * either mark, but not both.
 */
#include "command/decimal_mark.h"

#include <charconv>

#include "command/csv_reader.h"

namespace command {
namespace {

const char* MarkName(char mark) { return mark == ',' ? "la virgola" : "il punto"; }

} // namespace

void DecimalMark::Observe(const std::vector<const std::string*>& figures)
{
    // Once set, by the constructor or by an earlier line, the mark never changes.
    if (mark_ != '\0')
        return;
    for (const std::string* figure : figures) {
        const bool point = figure->find('.') != std::string::npos;
        const bool comma = figure->find(',') != std::string::npos;
        // A figure with both, or text that is no number, decides nothing.
        if (point != comma && ReadsAsEntryNumber(*figure)) {
            mark_ = point ? '.' : ',';
            return;
        }
    }
}

bool DecimalMark::ToPoint(const std::string& figure, std::string& pointText, std::string& refusal) const
{
    const bool point = figure.find('.') != std::string::npos;
    const bool comma = figure.find(',') != std::string::npos;
    refusal.clear();
    // Both marks together are refused even while the mark is undecided, since a thousands
    // separator is not accepted.
    if (point && comma) {
        refusal = "Il numero contiene sia il punto sia la virgola: ";
        refusal += mark_ == '\0' ? std::string("il separatore delle migliaia non va scritto.")
                                 : std::string("in questo file il separatore decimale \xC3\xA8 ") + MarkName(mark_)
                                       + " e il separatore delle migliaia non va scritto.";
        return false;
    }
    const char other = mark_ == ',' ? '.' : ',';
    // With the mark fixed to ',', "1.5" is refused; while the mark is undecided, a single mark of
    // either kind passes.
    if (mark_ != '\0' && (point || comma) && (point ? '.' : ',') == other) {
        refusal = std::string("In questo file il separatore decimale \xC3\xA8 ") + MarkName(mark_) + ", non "
                  + MarkName(other) + " (il separatore delle migliaia non va scritto).";
        return false;
    }
    pointText = figure;
    if (comma)
        for (char& c : pointText)
            if (c == ',')
                c = '.';
    return true;
}

std::optional<double> ReadOptionNumber(std::string_view text)
{
    std::string pointText, refusal;
    if (!DecimalMark().ToPoint(std::string(text), pointText, refusal))
        return std::nullopt;
    double value = 0;
    const char* end = pointText.data() + pointText.size();
    // from_chars ignores the locale and must consume the whole text: "1,5" gives 1.5, while "1,5x"
    // or an empty text gives none.
    const auto [at, ec] = std::from_chars(pointText.data(), end, value);
    if (ec != std::errc() || at != end)
        return std::nullopt;
    return value;
}

} // namespace command
