/*
 * Process entry point; the exit code is whatever Run_Corvane returns.
 */
#include "shell/application.h"

int main(int argc, char** argv)
{
    return Run_Corvane(argc, argv);
}
