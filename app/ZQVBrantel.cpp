// ZQV Brantel: converts text files in place between the ANSI and OEM character sets.

#include "app/Program.h"

int main(int argc, char** argv)
{
    return RunProgram(argc, argv);
}
