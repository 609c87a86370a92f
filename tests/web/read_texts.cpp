// The desktop's reading of address texts, for the page's core to be held
// against: for each file named, its bytes read as an address text, one line
// each: the value, or "-" where the text is not an integer text.
//   read_texts FILE...
#include "integertext.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "read_texts: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (const auto value = switchbank::parseIntegerText(text))
            std::printf("%d\n", int(*value));
        else
            std::puts("-");
    }
    return 0;
}
