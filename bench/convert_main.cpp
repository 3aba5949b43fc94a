// zqv-convert: converts each named file in place, as the program's Convert button does, with the code
// pages of the environment's locale. Stops at the first failure, which it prints.
//
// Usage: zqv-convert --ansi-to-oem|--oem-to-ansi FILE...

#include "engine/FileConversion.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    const bool ansiToOem = argc > 1 && std::strcmp(argv[1], "--ansi-to-oem") == 0;
    const bool oemToAnsi = argc > 1 && std::strcmp(argv[1], "--oem-to-ansi") == 0;
    if (argc < 3 || (!ansiToOem && !oemToAnsi)) {
        std::cerr << "Usage: zqv-convert --ansi-to-oem|--oem-to-ansi FILE...\n";
        return 2;
    }
    try {
        TConversionBatch batch;
        for (int i = 2; i < argc; ++i)
            batch.ConvertFile(argv[i], ansiToOem);
    } catch (const Exception& e) {
        std::cerr << e.Message() << '\n';
        return 1;
    }
    return 0;
}
