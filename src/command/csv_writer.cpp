#include "command/csv_writer.h"

#include <charconv>
#include <cmath>

#include "text/number_format.h"

namespace command {

namespace {

// The characters of a number, its point turned into decimal.
void AppendNumberText(std::string& out, const char* begin, const char* end, char decimal)
{
    const std::size_t start = out.size();
    out.append(begin, end);
    if (decimal != '.')
        for (std::size_t i = start; i < out.size(); ++i)
            if (out[i] == '.')
                out[i] = decimal;
}

} // namespace

void AppendShortest(std::string& out, double value, char decimal)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;  // 32 characters hold every double
    AppendNumberText(out, buffer, end, decimal);
}

namespace {

// A number written from start on in the Italian style is quoted when it holds
// a decimal comma, so that a reader splitting at commas keeps it whole.
void QuoteDecimalComma(std::string& out, std::size_t start, const CsvStyle& style)
{
    if (style.decimal == ',' && out.find(',', start) != std::string::npos) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), '"');
        out += '"';
    }
}

} // namespace

void AppendCsvNumber(std::string& out, double value, const CsvStyle& style)
{
    const std::size_t start = out.size();
    AppendShortest(out, value, style.decimal);
    QuoteDecimalComma(out, start, style);
}

void AppendCsvField(std::string& out, std::string_view text)
{
    if (text.find_first_of(",;\t\"\r\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void CsvFields::Number(double value)
{
    out_ += style_.separator;
    ++count_;
    if (std::isfinite(value))
        AppendCsvNumber(out_, value, style_);
}

void CsvFields::Significant(double value, int digits)
{
    out_ += style_.separator;
    ++count_;
    if (!std::isfinite(value))
        return;
    char buffer[40];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    (void)ec;  // 40 characters hold up to 17 digits, a sign, a point and an exponent
    const std::size_t start = out_.size();
    AppendNumberText(out_, buffer, end, style_.decimal);
    QuoteDecimalComma(out_, start, style_);
}

void CsvFields::Whole(long long value)
{
    out_ += style_.separator;
    ++count_;
    out_ += text::FormatInteger(value);
}

void CsvFields::Text(std::string_view text)
{
    out_ += style_.separator;
    ++count_;
    AppendCsvField(out_, text);
}

void CsvFields::Empty(std::size_t count)
{
    out_.append(count, style_.separator);
    count_ += count;
}

} // namespace command
