#include "app/program.h"

#include "platform/console.h"

int runProgram(int argc, char** argv)
{
    initialiseConsole();
    (void)argc;
    (void)argv;
    return -1;
}
