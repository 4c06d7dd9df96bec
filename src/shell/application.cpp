#include "shell/application.h"
#include "foundation/app_setup.h"
#include "foundation/program_paths.h"
#include "foundation/dialogs.h"

#include <QApplication>
#include <QLabel>

int Run_Corvane(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    QString error;
    if (!Prepare_Program_Folder(&error)) {
        Show_Message(error, QStringLiteral("错误"), DialogIcon::Error);
        return 1;
    }
    QLabel w(QStringLiteral("收银系统"));
    w.setObjectName(QStringLiteral("form_main"));
    w.resize(800, 600);
    w.show();
    return app.exec();
}
