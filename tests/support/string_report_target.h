#pragma once
// The results text as a plain string (UTF-8), with the text area's semantics:
// a report target for tests and benchmarks.

#include <string>
#include <utility>

#include "rules/report.h"

class StringReportTarget final : public rules::ReportTarget {
public:
    explicit StringReportTarget(std::string text = {}) : text_(std::move(text)) {}
    bool IsEmpty() const override { return text_.empty(); }
    void AppendLine(const std::string& line) override
    {
        // Text typed by the user may stop without a line break (or half-way
        // through one): end that line before the report starts.
        if (!text_.empty() && text_.back() != '\n')
            text_ += text_.back() == '\r' ? "\n" : "\r\n";
        text_ += line;
        text_ += "\r\n";
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};
