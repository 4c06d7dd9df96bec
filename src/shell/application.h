#pragma once
// The program body: application object, shipped files, the delivered
// database on first start, then the main window and the message loop.
int Run_Corvane(int argc, char** argv);
