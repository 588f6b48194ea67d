/*
 * Starts the Qt application: it builds the clock, prompts and surroundings, hands them with the
 * arguments to the data module, shows the main window over that module and runs the event loop.
 * The module and the window are destroyed in their own scope before the database client is shut
 * down, and the loop's result becomes the exit code.
 */
#include "base/Clock.h"
#include "ui/QtUserPrompts.h"
#include "base/Surroundings.h"
#include "ui/SignalQuit.h"
#include "ui/TfrmPrincipal.h"
#include "data/FbClient.h"
#include "data/TDM.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("rerOVO"));
    application.setQuitOnLastWindowClosed(true);
    const SignalQuit signalQuit;

    SystemClock clock;
    QtUserPrompts prompts;
    const Surroundings surroundings = Surroundings::ofThisProcess(clock);

    TDM::Context context;
    // mid(1) drops the first argument, the program itself.
    context.arguments = application.arguments().mid(1);
    context.surroundings = surroundings;
    context.prompts = &prompts;
    // A failed start-up still creates and shows the window, then ends as soon as the loop runs.
    context.requestQuit = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    int result = 0;
    {
        TDM DM(std::move(context));
        TfrmPrincipal frmPrincipal(DM, prompts, surroundings);
        prompts.setParent(&frmPrincipal);
        frmPrincipal.show();
        result = application.exec();
    }
    FbClient::shutdown();
    return result;
}
