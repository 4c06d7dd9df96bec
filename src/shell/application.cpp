#include "shell/application.h"
#include "shell/unit_main.h"

#include "widgets/app_setup.h"
#include "widgets/translation.h"
#include "core/dialogs.h"
#include "core/termination.h"

#include <QScreen>

int Run_Corvane(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    // SIGTERM and SIGINT end the program as its exit command does: every
    // message loop ends (a modal window's too), then the main window is
    // destroyed below, which rolls back and closes the database.
    Install_Termination_Signals([](int) {
        if (form_main) form_main->Close_On_Signal();
        QCoreApplication::exit(0);
    });
    // Qt's own texts (the buttons of a message box, the file chooser) in
    // Chinese from the first box on.
    Load_Po_Translations();
    QString error;
    if (!Prepare_Program_Folder(&error)) {
        Show_Message(error, QStringLiteral("错误"), DialogIcon::Error);
        return 1;
    }
    // Only the main window exists from the start; its creation shows the
    // login. A login left without success ends the program here, and the
    // window's destruction runs the shut-down steps.
    auto* main = new Tform_main;
    if (!main->FormCreate() || Termination_Requested()) {
        delete main;
        return 0;
    }
    // Maximised; the screen's size first, for desktops without a window manager.
    if (QScreen* screen = main->screen()) main->setGeometry(screen->availableGeometry());
    main->showMaximized();
    const int rc = Termination_Requested() ? 0 : app.exec();
    delete main;
    return rc;
}
