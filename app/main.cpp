/*
 * Starts the program by handing the command line to one CWspApp and returning its result as the
 * exit code.
 */
#include "app/Wsp.h"

int main(int argc, char** argv)
{
    CWspApp application;
    return application.Run(argc, argv);
}
