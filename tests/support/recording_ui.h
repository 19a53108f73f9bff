#pragma once
// A UserInterface double for tests: records every dialog, beep, error box and
// termination request in one ordered log, answers dialogs from a script, and
// reports the decimal separator the test chose. Installs itself for its
// lifetime, so no test ever blocks on a modal dialog.

#include <deque>
#include <string>
#include <vector>

#include "ui/user_interface.h"

class RecordingUi final : public ui::UserInterface {
public:
    enum class Kind { Message, Beep, ErrorBox, Terminate };
    struct Event {
        Kind kind;
        std::string text;
        ui::DialogType type = ui::DialogType::Warning;
        ui::DialogButtons buttons = ui::DialogButtons::Ok;
        bool operator==(const Event&) const = default;
    };

    explicit RecordingUi(char separator = '.') : separator(separator) { ui::Install(this); }
    ~RecordingUi() override { ui::Install(nullptr); }
    RecordingUi(const RecordingUi&) = delete;
    RecordingUi& operator=(const RecordingUi&) = delete;

    ui::DialogButton ShowMessageDialog(const std::string& text, ui::DialogType type,
                                       ui::DialogButtons buttons) override
    {
        log.push_back({Kind::Message, text, type, buttons});
        if (!answers.empty()) {
            const auto answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return buttons == ui::DialogButtons::Ok ? ui::DialogButton::Ok : ui::DialogButton::Yes;
    }
    void Beep() override { log.push_back({Kind::Beep, {}}); }
    char DecimalSeparator() override { return separator; }
    void ShowErrorBox(const std::string& message) override { log.push_back({Kind::ErrorBox, message}); }
    void RequestTerminate() override { log.push_back({Kind::Terminate, {}}); }

    // The texts of the message dialogs shown, in order.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const auto& e : log)
            if (e.kind == Kind::Message)
                out.push_back(e.text);
        return out;
    }
    std::vector<std::string> ErrorBoxes() const
    {
        std::vector<std::string> out;
        for (const auto& e : log)
            if (e.kind == Kind::ErrorBox)
                out.push_back(e.text);
        return out;
    }
    void Clear() { log.clear(); answers.clear(); }

    char separator;
    std::deque<ui::DialogButton> answers;  // consumed in order; then the default button
    std::vector<Event> log;
};
