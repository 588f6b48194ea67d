#pragma once
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include "data/RecordSet.h"
#include "data/TDM.h"

#include <memory>

// A data module of its own on a database of its own, with scripted prompts and a stepping clock.
struct DataModuleFixture {
    explicit DataModuleFixture(TestDatabase::Content content = TestDatabase::Content::DemoData)
        : db(content) {}

    std::unique_ptr<TDM> makeDataModule(QStringList arguments) {
        TDM::Context context = TDM::Context::forDatabase({}, clock, prompts);
        context.arguments = std::move(arguments);
        context.surroundings.programFolder = db.folder().path();
        context.surroundings.workingFolder = db.folder().path();
        context.surroundings.hostIniPath = db.folder().file(u"QUELBRA.INI"_qs);
        context.requestQuit = [this] { ++quitRequests; };
        return std::make_unique<TDM>(std::move(context));
    }
    std::unique_ptr<TDM> makeDataModule() { return makeDataModule({db.path()}); }

    TestDatabase db;
    SteppingClock clock;
    ScriptedPrompts prompts;
    int quitRequests = 0;
};

// Loads the tree of one process, as the search does once a process is chosen.
inline void openProcess(TDM& dm, int code) {
    RecordSet& processo = dm.cdsProcesso();
    processo.close();
    processo.clearParams();
    processo.setParam(u"NUM_CODIGO"_qs, code);
    processo.open();
}
