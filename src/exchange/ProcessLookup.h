#pragma once
#include <QString>

class FormBoxes;
class TDM;
class UserPrompts;

// Loading the process the user works on: by the reference typed in edtProcesso, or picked in the
// search dialog.
class ProcessLookup {
public:
    ProcessLookup(TDM& DM, UserPrompts& prompts, FormBoxes& boxes) : DM_(DM), prompts_(prompts), boxes_(boxes) {}

    // The search dialog over the processes; a pick fills edtProcesso and loads the process.
    void spdProcessoPesqClick();
    // Opens the process tree on the reference in edtProcesso; "Processo não encontrado" when no
    // process has it. An empty box does nothing.
    void PesquisarProcesso();

private:
    TDM& DM_;
    UserPrompts& prompts_;
    FormBoxes& boxes_;
};
