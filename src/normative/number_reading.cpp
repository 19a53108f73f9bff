#include "normative/number_reading.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "text/characters.h"

namespace normative {
namespace {

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text::IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && text::IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text is [sign] digits [mark digits] [e [sign] digits] with a digit
// before or after the mark, for the mark given; `marks` counts the points and
// commas met, whichever `mark` is.
bool HasNumberShape(std::string_view text, char mark, int& marks)
{
    std::size_t i = 0;
    marks = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool digits = false;
    bool shape = true;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (IsDigit(text[i])) {
            digits = true;
        } else if (text[i] == '.' || text[i] == ',') {
            ++marks;
            shape = shape && text[i] == mark && marks == 1;
        } else {
            return false;
        }
    }
    if (!digits)
        return false;
    if (i < text.size()) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (i == text.size())
            return false;
        for (; i < text.size(); ++i)
            if (!IsDigit(text[i]))
                return false;
    }
    return shape;
}

} // namespace

NumberReading ReadNumber(std::string_view text, char mark)
{
    NumberReading out;
    text = Trimmed(text);
    if (text.empty()) {
        out.problem = NumberProblem::Empty;
        return out;
    }
    int marks = 0;
    if (!HasNumberShape(text, mark, marks)) {
        // A figure that would be a number with the other mark, or one with
        // both (a thousands separator), says so rather than "text".
        int otherMarks = 0;
        const bool other = marks > 0 && (HasNumberShape(text, mark == '.' ? ',' : '.', otherMarks) || marks > 1);
        out.problem = other ? NumberProblem::OtherMark : NumberProblem::NotANumber;
        return out;
    }
    // from_chars reads the C locale's form: the mark as a point, no '+'.
    std::string plain(text.substr(text.front() == '+' ? 1 : 0));
    for (char& c : plain)
        if (c == ',')
            c = '.';
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec == std::errc::result_out_of_range) {
        out.problem = NumberProblem::OutOfRange;
        return out;
    }
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) {
        out.problem = NumberProblem::NotANumber;
        return out;
    }
    out.value = value;
    return out;
}

char MarkShown(std::string_view text)
{
    for (const char mark : {'.', ','}) {
        int marks = 0;
        if (HasNumberShape(Trimmed(text), mark, marks) && marks == 1)
            return mark;
    }
    return '\0';
}

} // namespace normative
