#include "rules/program_strings.h"

#include "platform/user_interface.h"

std::string ProgramTitle;
std::string DataFileName;

void SetProgramStrings()
{
    ProgramTitle = "NALF_it.EXE: Vorpel";
    DataFileName = "nalf_it.txt";
}

void ConfirmExit()
{
    const auto answer = platform::ShowMessageDialog("Uscita dal programma?",
                                                    platform::DialogType::Confirmation,
                                                    platform::DialogButtons::YesNo);
    if (answer == platform::DialogButton::Yes)
        platform::Current().RequestTerminate();
}
