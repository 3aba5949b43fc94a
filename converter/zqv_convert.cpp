/*
 * Passes the arguments and standard streams on; the result becomes the exit status.
 */
#include "converter/ConverterCommand.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    return RunConverter(argc, argv, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
