#pragma once
// The logged-in main window of a benchmark: the login window filled as
// "admin" with its password and OK clicked inside its modal loop, then the
// main window shown at the size given (the program folder set before).
#include "shell/unit_login.h"
#include "shell/unit_main.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QTimer>

inline Tform_main* Bench_Log_In(QSize size = QSize(1280, 900))
{
    QTimer::singleShot(0, [] {
        if (!form_login) return;
        form_login->ComboBox_Login_Name->setEditText(QStringLiteral("admin"));
        form_login->Edit_Login_Password->setText(QStringLiteral("907"));
        form_login->BitBtn_OK->click();
    });
    auto* main = new Tform_main;
    if (!main->FormCreate()) qFatal("the login failed");
    main->resize(size);
    main->show();
    QCoreApplication::processEvents();
    return main;
}
