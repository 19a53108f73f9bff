#pragma once
// The decimal mark of a command's input, a point or a comma, one for the whole
// file. It is never guessed figure by figure, since "1.250" is 1.25 to one
// sheet and 1250 to another: the first figure that shows a mark fixes it
// (or --decimal does, from the start), and a later figure with the other
// mark, or with both, is refused with a warning that says which mark the
// file uses.
//
// A figure is read as the entry rules read a number once its mark is turned
// into the point; its warnings show it as it was written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace command {

class DecimalMark {
public:
    // fixed: '.' or ',' to fix the mark from the start; '\0' to let the
    // first figure with one decide.
    explicit DecimalMark(char fixed = '\0') : mark_(fixed) {}

    // The file's mark; '\0' while no figure has shown one.
    char Mark() const { return mark_; }

    // Fixes the mark, while it is undecided, from the first of the figures
    // (a line's, in order) that reads as a number with a point or a comma.
    void Observe(const std::vector<const std::string*>& figures);

    // The figure's text with the point as its mark, into pointText; or the
    // reason (Italian, to follow a warning's caption and text) why the figure
    // is refused: it holds the mark the file does not use, or both.
    // Returns true when the figure may go to the entry rules.
    bool ToPoint(const std::string& figure, std::string& pointText, std::string& refusal) const;

private:
    char mark_;
};

// A number given on the command line (an option's value), read whatever the
// locale: each value may have the point or the comma as its mark, as every
// command accepts, but not both. None when the text is no such number.
std::optional<double> ReadOptionNumber(std::string_view text);

} // namespace command
