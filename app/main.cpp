// ob_cmd: post-processes the measurement sessions of an environmental noise logger.
#include "app/program.h"

int main(int argc, char** argv)
{
    return runProgram(argc, argv);
}
