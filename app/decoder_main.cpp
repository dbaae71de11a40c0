// The program's helper: decodes one picture handed over on its standard input and answers on its standard
// output (the decoders that may crash, hang or run out of memory on a hostile file, under limits the
// program sets), or with --scan runs the scanners for the program (a device or its backend can hang the
// process it runs in; the program ends the helper instead). Nothing it does can bring the program down.
#include "platform/imaging/imaging_codec.h"
#include "platform/system/scanner.h"

#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--scan") == 0) return kv::scanner::serveScanner(0, 1);
    return kv::imaging::serveDecoderRequest(argc, argv);
}
