#pragma once
// The main window of a window test that has none, as the module windows
// reach it (window_base/main_window_link.h): every right granted, every
// command doing nothing; a test overrides what it watches. Installed while
// it lives.
#include "window_base/main_window_link.h"

struct Main_Window_Stub : Main_Window_Link {
    Main_Window_Stub() { Set_Main_Window(this); }
    ~Main_Window_Stub() override
    {
        if (Main_Window() == this) Set_Main_Window(nullptr);
    }
    QWidget* Link_Widget() override { return nullptr; }
    QAction* Action(const QString&) const override { return nullptr; }
    QList<QPair<QAction*, QString>> Show_Window_Entries() const override { return {}; }
    QAction* Link_MenuItem_YOU_XIAO_QI() const override { return nullptr; }
    QMenu* Link_MenuItem_Taxes() const override { return nullptr; }
    bool Has_Module_Right(const QString&) override { return true; }
    bool Is_Administrator() override { return true; }
    void Refresh_Module_Forms() override {}
    void Lock_System() override {}
    void Relogin() override {}
    void Open_Home_Form() override {}
    void Open_Modify_Password_Form() override {}
    void Open_Backup_Form() override {}
    void Open_Properties_Form(const QString&) override {}
};
