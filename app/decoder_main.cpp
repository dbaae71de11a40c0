// The decoder helper: decodes one picture handed over on its standard input and answers on its standard
// output. The program starts it for the decoders that may crash, hang or run out of memory on a hostile
// file, under limits the program sets; nothing it does can bring the program down.
#include "platform/imaging_codec.h"

int main(int argc, char** argv) {
    return kv::imaging::serveDecoderRequest(argc, argv);
}
